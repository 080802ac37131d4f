// The register fields: formats and reading as tables, the pair look of the even Kyv fields, the
// menus, the register writes each Kyv field commits (nothing for refused text), and a Wyx Base
// entry that does not read injecting nothing into a core of the simulated target.
#include "debugviews/RegisterFormat.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debugviews/RegisterCommit.h"
#include "debugviews/RegisterField.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/debug/support/RecordingWyxViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;
namespace F = RegisterFormatId;

// Fixed formats divide the signed value by a power of two. With 16 bits, 0x4000 / 0x8000 is 0.5.
// Format 5 has 23 fraction bits in 24 and 47 in 56, so 0x400000 and 1 << 46 both give 0.5; format
// 8 has eight, so 0x100 is 1.
TEST(RegisterFormat, FormatsTable) {
    struct Case {
        uint64_t value;
        // Hex is cut to the width, 14 digits for 56 bits. A width or format that is not known
        // yields a word in place of a number, not a failure.
        int format, width;
        const char* text;
    };
    const Case cases[] = {
        {0xFFFB, F::Hex, 16, "FFFB"},
        {0xFFFB, F::Decimal, 16, "-5"},
        {0x4000, F::FixedKyv, 16, "0.5000"},
        {0xC000, F::FixedKyv, 16, "-0.5000"},
        {0x40000000, F::FixedKyv, 32, "0.50000000"},
        {0x3F800000, F::Float, 32, "1.000000"},
        {0x400000, 5, 24, "0.500000"},
        {0x000100, 8, 24, "1.000"},
        {uint64_t{1} << 46, 5, 56, "0.5000000000"},
        {0xFFFFFFFFFFFFFFFFull, F::Hex, 56, "FFFFFFFFFFFFFF"},
        {0x123456, F::Hex, 24, "123456"},
        {0x12, F::Hex, 20, "width?"},
        {0x12, 9, 16, "undef"},
        {0x400000, F::FixedCurrent, 24, "0.500000"}, // the current format 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRegisterValue(c.value, c.format, c.width, 5), c.text) << c.text;
}

// Numbers beyond the range stop at its ends: 40000 becomes 32767 and -40000 becomes -32768 in 16
// bits. Hex text that is too long is refused instead, as it would lose digits. Empty decimal text
// reads as zero.
TEST(RegisterFormat, ParseTable) {
    struct Case {
        const char* text;
        int format, width;
        std::optional<int64_t> value; // none: refused
    };
    const Case cases[] = {
        {"FFFB", F::Hex, 16, -5},
        {"fffb", F::Hex, 16, -5},
        {"0x7FFF", F::Hex, 16, 32767},
        {"-5", F::Decimal, 16, -5},
        {"40000", F::Decimal, 16, 32767},
        {"-40000", F::Decimal, 16, -32768},
        {"3000000000", F::Decimal, 32, 2147483647},
        {"-3000000000", F::Decimal, 32, -2147483648LL},
        {"0.99999", F::FixedKyv, 16, 32767},
        {"1.5", F::FixedKyv, 16, 32767},
        {"-0.5", F::FixedKyv, 16, -16384},
        {"0.5", 5, 56, int64_t{1} << 46},
        {"", F::Decimal, 16, 0},
        {"zz", F::Hex, 16, std::nullopt},
        {"12345", F::Hex, 16, std::nullopt}, // more than the field's 16 bits
        {"zz", F::Decimal, 16, std::nullopt},
        {"12abc", F::Decimal, 16, std::nullopt},
        {"1e3", F::Decimal, 16, 1000},
    };
    for (const Case& c : cases) {
        // The 5 is the current fixed format, which matters only to a field that follows it.
        const std::optional<uint64_t> value = ParseRegisterValue(c.text, c.format, c.width, 5);
        if (!c.value) {
            EXPECT_FALSE(value.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(value.has_value()) << c.text;
        // The result is sign-extended to 64 bits, so FFFB in a 16-bit field compares equal to -5.
        EXPECT_EQ(static_cast<int64_t>(*value), *c.value) << c.text;
    }
    // Float text gives the bits of the single-precision number, not its value.
    EXPECT_EQ(ParseRegisterValue("1.0", F::Float, 32, 5), 0x3F800000u);
}

// A 16-bit Kyv R1 field showing FFFB.
struct KyvFieldRig {
    RegisterField r1{RegisterFieldKind::KyvR, 1, 10104};
    test::RecordingTargetAccess target;
    KyvFieldRig() {
        target.SetRunState(4);
        r1.SetValue(0xFFFB);
        // Display also keeps the text it shows as LastText, which a commit compares with the new
        // entry. It has to run before the first commit and again after a change of format.
        r1.Display(5);
    }
    // Runs an entry through both steps, working out the writes and then making them on the target.
    // It returns just the calls this entry added, so earlier commits on the same rig do not show
    // up. The field may be null for ids that need none.
    Lines Commit(const RegisterField* field, int id, const std::string& text, CommitOutcome* outcome = nullptr) {
        const size_t before = target.Calls().size();
        const CommitOutcome result = ApplyKyvCommit(KyvFieldWrites(id, field, text, 5), target);
        if (outcome)
            *outcome = result;
        return Lines(target.Calls().begin() + static_cast<std::ptrdiff_t>(before), target.Calls().end());
    }
};

TEST(RegisterFormat, KyvFieldWritesOnlyAChangedText) {
    KyvFieldRig rig;
    EXPECT_EQ(rig.r1.LastText(), "FFFB");
    EXPECT_TRUE(rig.Commit(&rig.r1, 10104, "FFFB").empty());
    // The comparison is by text and not by value: fffb means the same number but is still written.
    EXPECT_EQ(rig.Commit(&rig.r1, 10104, "fffb"), (Lines{"WriteCoreRegister 1 FFFB"}));
    rig.r1.SetFormat(F::Decimal);
    EXPECT_EQ(rig.r1.Display(5), "-5");
    // The entry stops at the largest 16-bit value, 7FFF, and the next one at the smallest, 8000.
    EXPECT_EQ(rig.Commit(&rig.r1, 10104, "40000"), (Lines{"WriteCoreRegister 1 7FFF"}));
    EXPECT_EQ(rig.Commit(&rig.r1, 10104, "-40000"), (Lines{"WriteCoreRegister 1 8000"}));
    CommitOutcome outcome{};
    EXPECT_TRUE(rig.Commit(&rig.r1, 10104, "zz", &outcome).empty());
    EXPECT_EQ(outcome, CommitOutcome::Refused);

    RegisterField dr4(RegisterFieldKind::KyvDR, 8, 10152);
    dr4.SetFormat(F::Decimal);
    dr4.Display(5);
    // A double register is one 32-bit write, and its range ends at 7FFFFFFF.
    EXPECT_EQ(rig.Commit(&dr4, 10152, "3000000000"), (Lines{"WriteCoreRegister 8 7FFFFFFF"}));
}

TEST(RegisterFormat, FixedKyvFieldReadsBack) {
    KyvFieldRig rig;
    rig.r1.SetFormat(F::FixedKyv);
    rig.r1.SetValue(0x4000);
    EXPECT_EQ(rig.r1.Display(5), "0.5000");
    // 0.99999 * 32768 is about 32767.67, and the largest 16-bit value is 32767, or 7FFF.
    EXPECT_EQ(rig.Commit(&rig.r1, 10104, "0.99999"), (Lines{"WriteCoreRegister 1 7FFF"}));
}

TEST(RegisterFormat, EvenKyvFieldInThePairLook) {
    KyvFieldRig rig;
    RegisterField r0(RegisterFieldKind::KyvReven, 0, 10103);
    r0.SetValue(0x5678);
    // The partner is the odd register R1, which forms the high half of the pair: 1234 and 5678 are
    // shown as 12345678.
    r0.SetPartnerValue(0x1234);
    EXPECT_EQ(r0.Label(), "R0");
    EXPECT_EQ(r0.Display(5), "5678");
    r0.SetFormat(F::DoubleRegister);
    EXPECT_TRUE(r0.Paired());
    EXPECT_EQ(r0.Label(), "DR0");
    EXPECT_EQ(r0.Display(5), "12345678");
    // The entry is split again: the high half goes to register 1 first, then the low half to
    // register 0.
    EXPECT_EQ(rig.Commit(&r0, 10103, "0xABCD0001"), (Lines{"WriteCoreRegister 1 ABCD", "WriteCoreRegister 0 1"}));

    // Float takes the pair look without the pair flag; "Double Register" is then checked and grayed.
    RegisterField r2(RegisterFieldKind::KyvReven, 2, 10105);
    r2.SetFormat(F::Float);
    EXPECT_FALSE(r2.Paired());
    EXPECT_TRUE(r2.PairLook());
    EXPECT_EQ(r2.Width(), 32);
    // Pairs are numbered by half the even register, so R2 belongs to DR1.
    EXPECT_EQ(r2.Label(), "DR1");
    const std::vector<RegisterMenuItem> menu = r2.FormatMenu(5);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[5].text, "Double Register");
    EXPECT_TRUE(menu[5].checked);
    EXPECT_TRUE(menu[5].grayed);
    EXPECT_TRUE(menu[3].checked); // Float
}

TEST(RegisterFormat, HighLowFieldsAndHexFields) {
    KyvFieldRig rig;
    // One field covers two registers. The part after the colon is the low one and is written
    // first, to 12; the part before it goes to 13.
    EXPECT_EQ(rig.Commit(nullptr, 10124, "12:34"), (Lines{"WriteCoreRegister 12 34", "WriteCoreRegister 13 12"}));
    CommitOutcome outcome{};
    // Neither a missing colon nor a bad digit in one half may write anything, not even the half
    // that reads well.
    for (const char* nothing : {"1234", "12:G4", "zz"}) {
        EXPECT_TRUE(rig.Commit(nullptr, 10124, nothing, &outcome).empty()) << nothing;
        // The test leaves open which outcome is reported, as long as it is not Written.
        EXPECT_NE(outcome, CommitOutcome::Written) << nothing;
    }
    EXPECT_EQ(rig.Commit(nullptr, 10126, "1:2"), (Lines{"WriteCoreRegister 16 2", "WriteCoreRegister 17 1"}));
    EXPECT_EQ(rig.Commit(nullptr, 10127, "1A0"), (Lines{"WriteCoreRegister 18 1A0"}));
    EXPECT_TRUE(rig.Commit(nullptr, 10127, "zz", &outcome).empty());
    EXPECT_EQ(outcome, CommitOutcome::Refused);
    // Here the colon does not part two registers: 3 and 0100 are joined to 30100 in a single
    // write.
    EXPECT_EQ(rig.Commit(nullptr, 10102, "3:0100"), (Lines{"WriteCoreRegister 19 30100"}));
    // Empty text is refused here, unlike an empty decimal entry, which reads as zero.
    EXPECT_TRUE(rig.Commit(nullptr, 10102, "", &outcome).empty());
    EXPECT_EQ(outcome, CommitOutcome::Refused);
    EXPECT_EQ(KyvFlagBit(10150), 3);
    // A field that is no flag gives -1, so callers must test for it before using the result as a
    // bit number.
    EXPECT_EQ(KyvFlagBit(10123), -1);
}

TEST(RegisterFormat, WyxFieldsAndMenus) {
    RegisterField r6(RegisterFieldKind::WyxR, 23, 10316);
    EXPECT_EQ(r6.Width(), 24);
    // The same field grows from 24 to 56 bits, so its hex text grows to 14 digits.
    r6.SetAccumulatorExtended(true);
    EXPECT_EQ(r6.Width(), 56);
    r6.SetValue(uint64_t{1} << 46);
    EXPECT_EQ(r6.Display(5).size(), 14u);
    r6.SetFormat(5);
    EXPECT_EQ(r6.Display(5), "0.5000000000");
    const std::vector<RegisterMenuItem> menu = r6.FormatMenu(6);
    ASSERT_EQ(menu.size(), 7u);
    // The 6 passed in names the current format in this item, while the check mark below follows
    // the field's own format 5.
    EXPECT_EQ(menu[2].text, "Fixed (current Fixed 1.10.45)");
    EXPECT_EQ(menu[3].text, "Fixed 1.8.47");
    EXPECT_TRUE(menu[3].checked);
    RegisterField x0(RegisterFieldKind::WyxX, 25, 10302);
    EXPECT_EQ(x0.FormatMenu(5).size(), 2u);
    RegisterField base(RegisterFieldKind::Hex, 33, 10320);
    // A plain hex field offers no choice of format at all.
    EXPECT_TRUE(base.FormatMenu(5).empty());
    EXPECT_EQ(RegisterFormatBackground(F::Decimal), 0xFFE0E0u);
}

TEST(RegisterFormat, EmptyFieldMenuGraysTheClipboardItems) {
    const std::vector<RegisterMenuItem> empty = ClipboardMenu(true, true, false, true);
    ASSERT_EQ(empty.size(), 6u);
    for (size_t i : {0u, 1u, 2u, 5u})
        EXPECT_TRUE(empty[i].grayed) << empty[i].text;
    EXPECT_FALSE(empty[3].grayed);
    // With the other arguments, items 0 and 5 become available and item 3 is grayed, so a menu
    // with fixed states would fail.
    const std::vector<RegisterMenuItem> partly = ClipboardMenu(false, false, false, false);
    EXPECT_FALSE(partly[0].grayed);
    EXPECT_TRUE(partly[3].grayed);
    EXPECT_FALSE(partly[5].grayed);
}

// Base on a halted core 63 of a QORC242: "zz" injects nothing, "40" injects 0x312040.
TEST(RegisterFormat, WyxBaseThatDoesNotReadInjectsNothing) {
    test::HaltedTarget target("QORC242");
    ASSERT_TRUE(target.ok);
    wyx::WyxBreakpointStore store;
    store.SetProgram("ALGO", "", 0, 0, -1, 0);
    test::RecordingWyxViews views;
    wyx::WyxCoreControl control(store, views, target.sim.Prompt());
    control.SetSession(&target.Access(), wyx::WyxChip{16, true, false, false});
    // The simulated core 3F must be in this state before the slot reads its registers below.
    for (const char* setup : {"set-wyx-status 3F 100", "set-wyx-break 3F E0 1000"})
        ASSERT_EQ(target.Ask(setup), "ok");
    wyx::WyxCoreSlot& slot = store.Slot(0);
    slot.AttachProgram(store.FindProgram("ALGO"), &target.Access());
    slot.SetState(wyx::WyxCoreSlot::AtBreak);
    // The registers are read before the commits, so the slot starts from the core's own values.
    ASSERT_TRUE(slot.ReadRegisters(target.Access()));

    RegisterField base(RegisterFieldKind::Hex, 33, 10320);
    base.SetValue(0);
    base.Display(5);
    // Lets the simulator finish its work and then goes through the whole transcript, so each call
    // returns every word so far. The single word expected at the end also shows that the refused
    // entry added none.
    auto injected = [&] {
        target.sim.Settle();
        Lines words;
        // Searching backwards from position 0 can match just at the start of a line. The prefix is
        // 21 characters long, so the six hex digits of the word follow at index 21; zero words are
        // skipped.
        for (const std::string& line : target.sim.Transcript())
            if (line.rfind("WDsp a=0006 b=083F v=", 0) == 0 && line.substr(21, 6) != "000000")
                words.push_back(line.substr(21, 6));
        return words;
    };
    EXPECT_EQ(CommitWyxField(10320, base, "zz", 5, control, slot), CommitOutcome::Refused);
    EXPECT_TRUE(injected().empty());
    EXPECT_EQ(CommitWyxField(10320, base, "40", 5, control, slot), CommitOutcome::Written);
    EXPECT_EQ(injected(), (Lines{"312040"}));
    // A written entry also reaches the slot's own copy of the registers.
    EXPECT_EQ(slot.registers.statusA, 0x40u);
}

} // namespace
} // namespace qor
