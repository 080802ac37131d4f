// Where the Kyv core goes next: the flow class of each instruction word and the address at which
// the instruction at a given address hands control on, read from the halted core's registers and
// code. Stepping plants its temporary trap there, so a wrong answer lets the core run away; a
// register or code word the link cannot read therefore gives UnknownValue, never a guess.
#pragma once
#include "common/ChipClasses.h"
#include "common/UnknownValue.h"

#include <cstdint>
#include <span>

namespace qor {

class ITargetAccess;

struct KyvFlowRow {
    bool qorcOnly; // the row holds only on chips of the QORCxxx target group
    uint16_t mask;
    uint16_t value;
    int flowClass;
};

// The 36 rows in the order they are tried; the last one takes every opcode.
std::span<const KyvFlowRow> KyvFlowClassTable();
// The class of the first row that holds for the chip and the opcode.
int KyvFlowClass(uint16_t opcode, const CpuClass& chip);
// The instruction may change the flow: jumps, branches, returns; calls answer `callFlag`.
bool IsKyvFlowInstruction(uint16_t opcode, bool callFlag, const CpuClass& chip);

// What the program tells about its runtime routines (from the map file or the symbol
// directory); UnknownValue where it has none.
struct KyvRuntimeAddresses {
    uint32_t xcall = UnknownValue;
    uint32_t xret = UnknownValue;
    uint32_t ptrFunc = UnknownValue;
    // The trace driver's code: calls into it are stepped over.
    uint32_t excludedStart = UnknownValue;
    uint32_t excludedEnd = UnknownValue;
};

class KyvFlow {
public:
    // Calls and jumps into the first 0x400 words (the monitor and vectors) are never followed.
    static constexpr uint32_t LowestUserCode = 0x400;
    // Prefix words a jump stub may carry before its jump.
    static constexpr int MaxStubPrefixWords = 16;

    KyvFlow(ITargetAccess& target, const CpuClass& chip, const KyvRuntimeAddresses& runtime)
        : target_(target), chip_(chip), runtime_(runtime) {}

    // The address of the instruction that runs after the one at `address` (whose word is
    // `opcode`); with `over` a call continues behind it. UnknownValue when a word it needs
    // could not be read.
    uint32_t NextKyvAddress(uint16_t opcode, uint32_t address, bool over);
    // The final target of a jump through a stub at `target`, or `target` itself.
    uint32_t FollowJumpStub(uint32_t target);
    // The caller's return address when `target` is the far-return stub, else `target`.
    uint32_t FollowReturnStub(uint32_t target);

private:
    uint32_t R(int index);
    uint32_t Code(uint32_t address);
    uint32_t XtMem(uint32_t low, uint32_t high);
    uint32_t Iram(uint32_t address);
    uint32_t CallerReturnAddress();
    bool Qorc() const { return chip_.familyCode == FamilyCodeCxxx; }
    uint32_t Next(uint16_t opcode, uint32_t address, bool over);

    ITargetAccess& target_;
    const CpuClass& chip_;
    KyvRuntimeAddresses runtime_;
    bool failed_ = false;
};

} // namespace qor
