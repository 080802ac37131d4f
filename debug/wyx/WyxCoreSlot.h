// One of the sixteen Wyx cores as the debugger tracks it: the program attached to it, its run
// state and a shadow of its registers read while it is halted at a break.
//
// Run states: -1 never examined, 0 no program in the core, 1 program just attached (run state not
// read yet), 2 stopped not at a break, 3 halted at a break (registers readable and writable), 4
// running, 5 a program that matches no known one. Only states 1 to 4 keep a program attached.
#pragma once
#include "common/UnknownValue.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {
class CStep;
class DebugInfo;
class ProgramSymbolDirectory;
class TargetAccess;
} // namespace qor

namespace qor::wyx {

class WyxProgram;

struct WyxRegisters {
    static constexpr int Count = 8;

    uint32_t pc = UnknownValue;
    // QORCxxx only (0 on other chips): status A from the break data (the Base register), status
    // B, the mode word, from core memory; bit 8 of status B selects the extended accumulators.
    uint32_t statusA = 0;
    uint32_t statusB = 0;
    uint32_t bank = UnknownValue;
    std::array<uint32_t, Count> x{};
    // 24 bits wide; R6 and R7 on QORCxxx chips 56 or 32 bits, sign-extended (WyxAccumulator.h).
    std::array<int64_t, Count> r{};
    // Where the program counter lies.
    int32_t listingLine = static_cast<int32_t>(UnknownValue);
    std::string sourceFile;
    int32_t sourceLine = static_cast<int32_t>(UnknownValue);

    WyxRegisters() { Invalidate(); }
    // Everything but status B and the file name becomes unknown; an R register's unknown form
    // is UnknownValue in its low word.
    void Invalidate();
};

// Where a program counter is looked up: the program symbol directory for programs without a
// source file of their own, else the debug information and the listing. Each may be missing.
struct WyxSourceLookup {
    const ProgramSymbolDirectory* symbols = nullptr;
    const DebugInfo* info = nullptr;
    const CStep* listing = nullptr;
};

class WyxCoreSlot {
public:
    enum State : int {
        Unexamined = -1,
        NoProgram = 0,
        Attached = 1,
        Stopped = 2,
        AtBreak = 3,
        Running = 4,
        UnknownProgram = 5,
    };

    explicit WyxCoreSlot(uint8_t core) : core_(core) {}

    uint8_t Core() const { return core_; }
    WyxProgram* Program() const { return program_; }
    int State() const { return state_; }

    // Before a session: registers unknown, no program, the step bookkeeping cleared; the state
    // stays.
    void Reset();
    // Forgets the last temporary break.
    void ClearLastBreak() { savedBreakWord = -1; }
    // State 0; the program stays attached.
    void ClearState() { state_ = NoProgram; }
    // Registers unknown first. None: detaches, state 0, and answers whether the old state was
    // above 1. A program: attaches it, state 1, and with a session target reads the saved word of
    // each of its breakpoints from this core and plants the break; true.
    bool AttachProgram(WyxProgram* program, TargetAccess* session);
    // State 0 or below, or 5: detaches and stores the state; true when a program was attached or
    // the state changed. State 1 changes nothing; 2 to 4 are stored only with a program attached.
    // Those answer false.
    bool SetState(int state);
    // The entry of the debug bar's program combo: program index + 2, else 1 when the state is not
    // 0, else 0 ("<unassigned>").
    int SelectionIndex() const;

    // Reads the halted core's registers into the shadow. False when the link failed a read:
    // then the shadow is unknown.
    bool ReadRegisters(TargetAccess& target);
    // The listing line, source file and source line of the program counter; nothing without a
    // program.
    void FindSourceLine(const WyxSourceLookup& lookup);

    WyxRegisters registers;
    // The word the last temporary break of a step replaced; -1 when there is none.
    int32_t savedBreakWord = -1;
    // A step into went on in the listing.
    bool listingStep = false;

private:
    uint8_t core_;
    WyxProgram* program_ = nullptr;
    int state_ = Unexamined;
};

} // namespace qor::wyx
