// Where the Kyv core goes next, computed from an instruction word, the registers and the code:
// one row per case, against a recording target that holds the registers and memories given.
#include "debug/session/KyvFlow.h"
#include "common/ChipClasses.h"
#include "debug/target/CoreRegisters.h"
#include "tests/debug/support/RecordingTargetAccess.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qor {
namespace {

using test::RecordingTargetAccess;

// Addresses given to KyvFlow as the runtime helpers. A row picks a helper by storing its address
// in the word after a call. With XCall at 0x601, for instance, the real target is read from 0x602
// and the call takes three words. All three lie above 0x400, so the rule that steps over calls to
// lower addresses does not catch them.
constexpr uint32_t XRet = 0x0900, XCall = 0x0910, PtrFunc = 0x0920;
// A far call to 0x7100 falls in this range and gives 0x602 even when stepping into. The rows do
// not test the two limits themselves.
constexpr uint32_t TraceStart = 0x7000, TraceEnd = 0x7400;

struct FlowCase {
    const char* name;
    const char* chip;
    // Handed straight to NextKyvAddress and not stored in the target, so a row's memory starts
    // with the operand word at address + 1.
    uint16_t opcode;
    // A word address with the bank above bit 15: 0x12345 is 0x2345 in bank 1.
    uint32_t address;
    bool over;
    // Only the registers that matter to the row; the test sets the others to zero.
    std::vector<std::pair<int, uint32_t>> registers;
    // Code words and the stack that far returns use. That stack is read at BP + 1 with XSPH as the
    // bank, so BP 0x40 and XSPH 1 lead to 0x10041. The __PTRFUNC row also supplies the word before
    // the call, at 0x5FF.
    std::vector<std::pair<uint32_t, uint16_t>> memory;
    // Kept apart from memory because near returns take their address from here, at SP itself: SP
    // 0x70 finds 0x456.
    std::vector<std::pair<uint16_t, uint16_t>> iram;
    uint32_t expected;
};

const std::vector<FlowCase>& Cases() {
    using namespace CoreRegister;
    // Relies on the R registers having consecutive indices from R0.
    constexpr int R1 = R0 + 1, R2 = R0 + 2, R3 = R0 + 3, R4 = R0 + 4, R5 = R0 + 5;
    // Displacements are signed and count from the word after the instruction. For 0x68FC at 0x510
    // the low byte is -4, so the loop goes to 0x511 - 4 = 0x50D. The long jump at 0x600 takes two
    // words, and its operand 0xFFF0 is -16, giving 0x602 - 16 = 0x5F2. The loop register is read
    // before its decrement: 5 still jumps, while 1 is the last round and falls through to 0x511.
    // Near targets keep the current bank, so operand 0x2000 at 0x12345 gives 0x12000.
    static const std::vector<FlowCase> cases = {
        {"one word", "QORB621", 0x0000, 0x500, false, {}, {}, {}, 0x501},
        {"two words", "QORB621", 0x7900, 0x500, false, {}, {}, {}, 0x502},
        {"short jump to itself", "QORB621", 0x78FF, 0x500, false, {}, {}, {}, 0x500},
        {"backward loop stepped over", "QORB621", 0x68FC, 0x510, true, {{R0, 5}}, {}, {}, 0x511},
        {"backward loop stepped into", "QORB621", 0x68FC, 0x510, false, {{R0, 5}}, {}, {}, 0x50D},
        {"backward loop on its last round", "QORB621", 0x68FC, 0x510, false, {{R0, 1}}, {}, {}, 0x511},
        {"jump when the register is zero", "QORB621", 0xB005, 0x500, false, {{R0, 0}}, {}, {}, 0x506},
        {"no jump when it is not", "QORB621", 0xB005, 0x500, false, {{R0, 3}}, {}, {}, 0x501},
        {"jump when not zero", "QORB621", 0xB9FE, 0x500, false, {{R1, 3}}, {}, {}, 0x4FF},
        {"call stepped over", "QORC242", 0xC24C, 0x12345, true, {}, {{0x12346, 0x2000}}, {}, 0x12347},
        {"call stepped into keeps the bank", "QORC242", 0xC24C, 0x12345, false, {}, {{0x12346, 0x2000}}, {}, 0x12000},
        {"long jump backwards", "QORB621", 0xC44E, 0x600, false, {}, {{0x601, 0xFFF0}}, {}, 0x5F2},
        {"jump through a register below 0x400", "QORB621", 0xC149, 0x600, false, {{R1, 0x300}}, {}, {}, 0x601},
        {"jump through a register", "QORC242", 0xC149, 0x10600, false, {{R1, 0x800}}, {}, {}, 0x10800},
        {"call through a register stepped over", "QORC242", 0xC24B, 0x600, true, {{R2, 0x800}}, {}, {}, 0x601},
        {"call through a register adds DP1H",
         "QORC242",
         0xC24B,
         0x600,
         false,
         {{R2, 0x800}, {DP1H, 2}},
         {},
         {},
         0x20800},
        {"call below 0x400 is stepped over", "QORB621", 0xD0CE, 0x600, false, {}, {{0x601, 0x200}}, {}, 0x602},
        {"call through __XRET returns to the caller",
         "QORB621",
         0xD0CE,
         0x600,
         false,
         {{BP, 0x40}, {XSPH, 1}},
         {{0x601, XRet}, {0x10041, 0x0777}},
         {},
         0x777},
        {"far call below 0x400 is stepped over", "QORB621", 0xD0CF, 0x600, false, {}, {{0x601, 0x300}}, {}, 0x602},
        {"far call into the trace driver", "QORB621", 0xD0CF, 0x600, false, {}, {{0x601, 0x7100}}, {}, 0x602},
        {"far call stepped into", "QORB621", 0xD0CF, 0x600, false, {}, {{0x601, 0x1234}}, {}, 0x1234},
        {"far call stepped over", "QORB621", 0xD0CF, 0x600, true, {}, {{0x601, 0x1234}}, {}, 0x602},
        {"__XCALL stepped over", "QORB621", 0xD0CF, 0x600, true, {}, {{0x601, XCall}, {0x602, 0x1500}}, {}, 0x603},
        {"__XCALL stepped into", "QORB621", 0xD0CF, 0x600, false, {}, {{0x601, XCall}, {0x602, 0x1500}}, {}, 0x1500},
        {"__PTRFUNC follows the stub in the register",
         "QORB621",
         0xD0CF,
         0x600,
         false,
         {{R3, 0x800}},
         {{0x5FF, 0x0300}, {0x601, PtrFunc}, {0x800, 0xD0CF}, {0x801, 0x1600}},
         {},
         0x1600},
        {"return", "QORB621", 0xD1CA, 0x600, false, {{SP, 0x70}}, {}, {{0x70, 0x456}}, 0x456},
        {"return into the far-return stub",
         "QORB621",
         0xD1CA,
         0x600,
         false,
         {{SP, 0x70}, {BP, 0x20}, {XSPH, 0}},
         {{0x456, 0x0701}, {0x457, 0xD0CE}, {0x458, XRet}, {0x21, 0x999}},
         {{0x70, 0x456}},
         0x999},
        {"far return with the bank bits",
         "QORC242",
         0xD5C8,
         0x600,
         false,
         {{BP, 0x20}, {XSPH, 1}},
         {{0x10021, 0x4444}, {0x10020, 0x4000}},
         {},
         0x24444},
        {"far call with bank", "QORC242", 0xD6CB, 0x600, false, {}, {{0x601, 0x1000}}, {}, 0x31000},
        {"a QORCxxx row on another chip does not hold", "QORB621", 0xD6CB, 0x600, false, {}, {}, {}, 0x601},
        {"QORCxxx return", "QORC242", 0xC24E, 0x600, false, {{SP, 0x80}}, {}, {{0x80, 0x4321}}, 0x4321},
        {"branch on carry taken", "QORB621", 0xE004, 0x600, false, {{Flags, 0x10}}, {}, {}, 0x605},
        {"branch on zero not taken", "QORB621", 0xE204, 0x600, false, {{Flags, 0x10}}, {}, {}, 0x601},
        {"branch always, stepped into", "QORB621", 0xE6FE, 0x600, false, {}, {}, {}, 0x5FF},
        {"relative call stepped over", "QORB621", 0xE610, 0x600, true, {}, {}, {}, 0x601},
        {"skip on a clear bit", "QORB621", 0xE823, 0x600, false, {{R4, 0x0}}, {}, {}, 0x605},
        {"no skip on a set bit", "QORB621", 0xE823, 0x600, false, {{R4, 0x4}}, {}, {}, 0x601},
        {"skip on an inverted high bit", "QORB621", 0xEBA1, 0x600, false, {{R5, 0x0400}}, {}, {}, 0x603},
        {"long branch on zero clear", "QORC242", 0xFEE7, 0x600, false, {{Flags, 0}}, {{0x601, 0x0100}}, {}, 0x702},
        {"long branch on zero set not taken",
         "QORC242",
         0xFFE7,
         0x600,
         false,
         {{Flags, 0}},
         {{0x601, 0x0100}},
         {},
         0x602},
        {"far call through a register", "QORC242", 0xF9C6, 0x600, false, {{R1, 0x1234}, {DP1H, 3}}, {}, {}, 0x31234},
        {"three words", "QORC242", 0xF8F1, 0x600, false, {}, {}, {}, 0x603},
    };
    return cases;
}

// Each row gets its own target and flow, so no register or memory word carries over from one case
// to the next.
TEST(KyvFlow, NextKyvAddressFollowsEachClass) {
    for (const FlowCase& c : Cases()) {
        RecordingTargetAccess target;
        target.SetRunState(ITargetAccess::RunStateHalted);
        // A register that was never set cannot be read and would turn the answer into
        // UnknownValue, so all are given a value before the row's own replace some of them.
        for (int r = 0; r < CoreRegister::Count; ++r)
            target.SetRegister(r, 0);
        for (const auto& [index, value] : c.registers)
            target.SetRegister(index, value);
        for (const auto& [address, value] : c.memory)
            target.SetMemory(address, value);
        for (const auto& [address, value] : c.iram)
            target.SetIram(address, value);
        const CpuClass* chip = FindChipClass(c.chip);
        // Stops the whole test, since the pointer is dereferenced next; a wrong address below only
        // fails its own row, and the remaining rows still run.
        ASSERT_NE(chip, nullptr) << c.chip;
        // The call helper comes before the return helper here, unlike in the declaration of the
        // constants. Both are plain numbers, so swapping them would still compile.
        KyvFlow flow(target, *chip, {XCall, XRet, PtrFunc, TraceStart, TraceEnd});
        EXPECT_EQ(flow.NextKyvAddress(c.opcode, c.address, c.over), c.expected) << c.name;
    }
}

// A next address that depends on an unreadable value must come back as UnknownValue, so that no
// caller takes a guess for a real address.
TEST(KyvFlow, AWordThatCannotBeReadGivesNoAddress) {
    RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    // The second word of the long jump at 0x600, which holds its displacement.
    target.FailMemoryAt(0x601);
    KyvFlow flow(target, *FindChipClass("QORB621"), {});
    EXPECT_EQ(flow.NextKyvAddress(0xC44E, 0x600, false), UnknownValue);
    // A register the cache cannot read (R0 was never set) is no guess either.
    EXPECT_EQ(flow.NextKyvAddress(0x68FC, 0x510, false), UnknownValue);
}

// The long jump at 0x10803 supplies only 0x2345; the bank comes from the stub's own address,
// giving 0x12345.
TEST(KyvFlow, JumpStubsAreFollowedToTheirTarget) {
    RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    // A prefix, two words of the kind that may follow it, then the long jump.
    for (auto [address, word] : std::vector<std::pair<uint32_t, uint16_t>>{
             {0x10800, 0x810D}, {0x10801, 0xC000}, {0x10802, 0xC123}, {0x10803, 0xD0CF}, {0x10804, 0x2345}})
        target.SetMemory(address, word);
    // A QORCxxx far jump with its bank.
    target.SetMemory(0x900, 0xD6CA);
    // The operand gives the low 16 bits and the low two bits of 0xD6CA the bank, 2, so the stub
    // leads to 0x20042.
    target.SetMemory(0x901, 0x0042);
    const CpuClass& qorc = *FindChipClass("QORC242");
    KyvFlow flow(target, qorc, {});
    EXPECT_EQ(flow.FollowJumpStub(0x10800), 0x12345u);
    EXPECT_EQ(flow.FollowJumpStub(0x900), 0x20042u);
    // Anything else is its own target.
    EXPECT_EQ(flow.FollowJumpStub(0x1000), 0x1000u);
    // Same memory, other chip: 0xD6CA is not a far jump here, so the address comes back unchanged.
    KyvFlow other(target, *FindChipClass("QORB621"), {});
    EXPECT_EQ(other.FollowJumpStub(0x900), 0x900u);
    // The return stub needs __XRET's address to be known.
    EXPECT_EQ(flow.FollowReturnStub(0x1000), 0x1000u);
}

TEST(KyvFlow, ClassTableAndFlowQuestion) {
    // Adding or removing a table row means changing this count. It is asserted first because
    // back() on an empty table is undefined.
    ASSERT_EQ(KyvFlowClassTable().size(), 36u);
    // A zero mask compares no opcode bits, so this row has to stay last.
    EXPECT_EQ(KyvFlowClassTable().back().mask, 0u);
    const CpuClass& b621 = *FindChipClass("QORB621");
    const CpuClass& c242 = *FindChipClass("QORC242");
    EXPECT_TRUE(IsKyvFlowInstruction(0x68FC, false, b621));  // decrement loop
    EXPECT_FALSE(IsKyvFlowInstruction(0x78FF, true, b621));  // plain jumps do not count
    EXPECT_FALSE(IsKyvFlowInstruction(0xC24C, false, b621)); // a call answers the flag
    // The same word as above with the flag set: for calls, the answer is the flag itself.
    EXPECT_TRUE(IsKyvFlowInstruction(0xC24C, true, b621));
    // The flag alone does not turn an ordinary word into a flow instruction.
    EXPECT_FALSE(IsKyvFlowInstruction(0x0000, true, b621));
    EXPECT_FALSE(IsKyvFlowInstruction(0xC24E, false, b621)); // the QORCxxx return elsewhere
    EXPECT_TRUE(IsKyvFlowInstruction(0xC24E, false, c242));
    // Class 0 keeps the trap word apart from its neighbours such as 0xE610, which the rows above
    // treat as a relative call.
    EXPECT_EQ(KyvFlowClass(0xE710, c242), 0); // the trap word itself
}

} // namespace
} // namespace qor
