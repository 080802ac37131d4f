// The flash context without a target: result lines, the progress protocol, the memory window's
// bases per family and the COM-port chooser's answers.
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "programmer/ComSelectIf.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashResult.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/programmer/support/OfflineTarget.h"
#include "tests/programmer/support/RecordingFlashIf.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::Profile;
using test::RecordingFlashIf;
using test::Unlinked;
using Lines = std::vector<std::string>;

// The lines are compared character for character, so spacing counts: codes 11 and 13 put a blank
// between "Addr=" and the digits, while code 14 does not.
TEST(FlashIf, ResultLines) {
    struct Case {
        int kind, code;
        uint32_t address;
        int32_t expected, read;
        const char* line;
    };
    // The rows with codes 0, 1 and 7 expect no memory name in front, code 0 even for kind 2, which
    // has one. Code 42 has no wording of its own and falls back to its number.
    const Case cases[] = {
        {2, 10, 0x1234, 0xABCD, -1, "Parallel Flash: Verify FAILED at 00001234: Exp=ABCD Read=????"},
        {1, 8, 0x80004000, 0x12, 0x1F, "Embedded Flash: Program FAILED at 80004000: Exp=0012 Read=001F"},
        {3, 13, 0xFF, 0, 0xBEEF, "Serial Flash: Device is NOT BLANK - Addr= 000000FF: Read=BEEF"},
        {5, 13, 0, 0, -1, "QSPI Flash: Device is NOT BLANK - Addr= 00000000: Read=????"},
        {6, 11, 0x20000, 0, 0, "Dual QSPI Flash: Could not erase sector, FAILED - Addr= 00020000"},
        {4, 14, 0x10, 0, 0, "External RAM: Aborted by User - Addr=00000010"},
        {7, 1, 0, 0, 0, "Program and Verify Success"},
        {9, 7, 0, 0, 0, "Device is empty"},
        {2, 0, 0x1234, 0, 0, "Ready"},
        {2, 2, 0, 0, 0, "Parallel Flash: Program Success (not verified)"},
        {2, 3, 0, 0, 0, "Parallel Flash: Program and Quick-Verify Success"},
        {2, 4, 0, 0, 0, "Parallel Flash: Verify Success"},
        {2, 5, 0, 0, 0, "Parallel Flash: Erase Success"},
        {2, 6, 0, 0, 0, "Parallel Flash: Chip Erase Success"},
        {2, 9, 0, 0, 0, "Parallel Flash: Quick-Verify FAILED!!"},
        {2, 12, 0, 0, 0, "Parallel Flash: Error erasing Chip!"},
        {2, 15, 0, 0, 0, "Parallel Flash: Programming..."},
        {2, 16, 0, 0, 0, "Parallel Flash: Blank checking..."},
        {2, 17, 0, 0, 0, "Parallel Flash: Verify in progress..."},
        {2, 18, 0, 0, 0, "Parallel Flash: Erasing..."},
        {2, 42, 0, 0, 0, "Parallel Flash: status 42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeFlashResult(c.kind, c.code, {c.address, c.expected, c.read, {}}), c.line)
            << c.kind << "/" << c.code;
    }
}

TEST(FlashIf, SetResultAndSetKindReportTheLineAndCode19ShowsTheCustomText) {
    Unlinked u;
    TargetProfile profile = Profile("QORC231");
    RecordingFlashIf flash(u.link, profile);
    // These three setters report nothing themselves. Their values go into the line that SetResult
    // composes, so they must be set before it.
    flash.SetErrorAddress(0x1234);
    flash.SetExpectedValue(0xABCD);
    flash.SetReadValue(-1);
    // The status is still the initial one, so this call produces the "Ready" line, which carries
    // no memory name.
    flash.SetKind(FlashMemory::Parallel);
    flash.SetResult(FlashStatus::VerifyFailed);
    flash.ReportText("Programming completed, security bit ON");
    // A change of kind reports the current status again: the custom text is kept and gets the new
    // memory's name in front.
    flash.SetKind(FlashMemory::Qspi);
    EXPECT_EQ(flash.Results(), (Lines{"Ready", "Parallel Flash: Verify FAILED at 00001234: Exp=ABCD Read=????",
                                      "Parallel Flash: Programming completed, security bit ON",
                                      "QSPI Flash: Programming completed, security bit ON"}));
    EXPECT_EQ(flash.StatusCode(), FlashStatus::Custom);
}

TEST(FlashIf, ProgressSendsTheRangeOnAPhaseChangeAndOnlyThePositionOtherwise) {
    Unlinked u;
    TargetProfile profile = Profile("QORC231");
    RecordingFlashIf flash(u.link, profile);
    flash.SetStepRange(0, 50);
    flash.SetStep(10);
    flash.AddStep(5);
    // The step phase is already showing, so this repeats position 15 without sending a range.
    flash.SetProgress(false);
    flash.SetTotalRange(0, 400);
    flash.AddTotal(128);
    flash.AddTotal(128);
    // Steps and total share one bar but keep separate counts. The total was showing, so the step
    // range 0 to 50 goes out again before position 15 + 1 = 16, which would otherwise be drawn
    // against 400.
    flash.AddStep(1);
    // Setting a range sends it even when the phase stays the same, and puts the step count back
    // from 16 to 0.
    flash.SetStepRange(0, 50);
    // This switches back to the total phase: the upper limit 400 is kept, the count 256 drops to
    // 0, and CurrentPhase() ends up true.
    flash.ResetTotal();
    EXPECT_EQ(flash.Log(),
              (Lines{"range 0 50", "pos 0", "pos 10", "pos 15", "pos 15", "range 0 400", "pos 0", "pos 128", "pos 256",
                     "range 0 50", "pos 16", "range 0 50", "pos 0", "range 0 400", "pos 0"}));
    EXPECT_EQ(flash.TotalPosition(), 0);
    EXPECT_TRUE(flash.CurrentPhase());
}

TEST(FlashIf, WithoutAWindowProgressOnlyCounts) {
    Unlinked u;
    TargetProfile profile = Profile("QORC231");
    RecordingFlashIf flash(u.link, profile);
    flash.SetOwner(nullptr);
    flash.SetTotalRange(0, 10);
    flash.AddTotal(3);
    EXPECT_TRUE(flash.Log().empty());
    EXPECT_EQ(flash.TotalPosition(), 3);
    // No step range was set in this test, so 100 is the default upper limit.
    EXPECT_EQ(flash.StepMaximum(), 100);
}

// The window's base for a low and a high address; B630 never moves it.
TEST(FlashIf, MemoryWindowBasesPerFamily) {
    struct Case {
        const char* chip;
        // lowBase is the base expected once low is selected; for high the expected base is 0 on
        // each chip listed. For QORA421 the two addresses are neighbours, 0x3FF and 0x400, so that
        // row pins the exact boundary.
        uint32_t low, high, lowBase;
    };
    const Case cases[] = {
        {"QORC231", 0xFFFF, 0x10000, 0x80000000},
        {"QORB621", 0x8000, 0x10000, 0x1000000},
        {"QORA430", 0x100, 0x10000, 0x4000000},
        {"QORA421", 0x3FF, 0x400, 2048},
    };
    for (const Case& c : cases) {
        Unlinked u;
        TargetProfile profile = Profile(c.chip);
        RecordingFlashIf flash(u.link, profile);
        ExtMemWindow& window = flash.Window();
        window.Select(c.low);
        EXPECT_EQ(window.LinkAddress(), c.low) << c.chip << ": without an owner the window keeps its base";
        window.Attach(flash);
        window.Select(c.low);
        // The link address is base plus selected address: for QORC231, 0x80000000 + 0xFFFF =
        // 0x8000FFFF.
        EXPECT_EQ(window.LinkAddress(), c.lowBase + c.low) << c.chip;
        window.Select(c.high);
        EXPECT_EQ(window.Base(), 0u) << c.chip;
        // Selecting the high address left the base at 0, and it takes Restore to bring the low
        // base back.
        window.Restore();
        EXPECT_EQ(window.Base(), c.lowBase) << c.chip;
    }
    Unlinked u;
    TargetProfile profile = Profile("QORB630");
    RecordingFlashIf flash(u.link, profile);
    flash.Window().Attach(flash);
    flash.Window().Select(0);
    EXPECT_EQ(flash.Window().Base(), 0u);
}

TEST(FlashIf, ComSelectAnswersQuestionsWithTheirSafeAnswer) {
    Unlinked u;
    TargetProfile profile = Profile("QORC231");
    ComSelectIf chooser(u.link, profile, nullptr);
    // No user is asked: a question gets the answer that declines it, No or Cancel, and a plain
    // notice gets its single button, Ok.
    EXPECT_EQ(chooser.ShowMessage("Retry?", "Alert", FlashBox::YesNo), FlashBox::IdNo);
    EXPECT_EQ(chooser.ShowMessage("Go on?", "Alert", FlashBox::OkCancel), FlashBox::IdCancel);
    EXPECT_EQ(chooser.ShowMessage("Done", "Alert", FlashBox::Ok), FlashBox::IdOk);
    EXPECT_TRUE(chooser.ConnectTarget());
    EXPECT_FALSE(chooser.PollAbort());
    EXPECT_EQ(chooser.GetStartAddress(), 0);
    EXPECT_EQ(chooser.QueryOffset(), 0);
}

TEST(FlashIf, HostChecksum) {
    const uint16_t one = 1;
    // The low half is the sum of the words and the high half the running sum of that sum, so a
    // single word 1 gives 1 in both.
    EXPECT_EQ(HostChecksum(0, &one, 1), 0x00010001u);
    EXPECT_EQ(HostChecksum(0, nullptr, 0), 0u);
    // Continuing from a sum equals summing in one go; both halves stay below the modulus.
    std::vector<uint16_t> words(70000);
    // The cast wraps modulo 65536. As 7 is odd, the first 65536 words take each 16-bit value once,
    // including those at or above the modulus 65521.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0xFFFF - i * 7);
    const uint32_t whole = HostChecksum(0, words.data(), words.size());
    // The 32-bit result is the whole state, so it can be passed in as the start for the next
    // block. Blocks must follow in order, because the high half depends on word positions.
    const uint32_t split =
        HostChecksum(HostChecksum(0, words.data(), 12345), words.data() + 12345, words.size() - 12345);
    EXPECT_EQ(whole, split);
    EXPECT_LT(whole & 0xFFFF, 65521u);
    EXPECT_LT(whole >> 16, 65521u);
    // Two words 0xFFFF: A = 65535 mod 65521 = 14, then 28; B = 14 + 28.
    const uint16_t high[] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(HostChecksum(0, high, 2), (42u << 16) | 28u);
}

// Modulo 65521 the erased word FFFF is 000E, and FFF1 is 0: the wrapping sums tell every such
// pair apart, in a page of them as in a page where two of them changed places.
TEST(FlashIf, QuickSumTellsErasedWordsFromSmallValues) {
    // 0xE is the last value with a partner: 14 + 65521 = 65535 still fits in 16 bits, while 15
    // would wrap to 0.
    for (uint16_t low = 0; low <= 0xE; ++low) {
        const std::vector<uint16_t> image(256, low), erased(256, static_cast<uint16_t>(low + 65521));
        EXPECT_EQ(HostChecksum(0, image.data(), image.size()), HostChecksum(0, erased.data(), erased.size()));
        // Each pair of words differs by 65521, which is -15 modulo 65536. Over 256 words that
        // makes -3840, not a multiple of 65536, so the wrapping sums differ.
        EXPECT_NE(HostQuickSum({}, image.data(), image.size()), HostQuickSum({}, erased.data(), erased.size()));
    }
    const uint16_t pair[] = {0x000E, 0x1234, 0xFFFF}, swapped[] = {0xFFFF, 0x1234, 0x000E};
    EXPECT_EQ(HostChecksum(0, pair, 3), HostChecksum(0, swapped, 3));
    // Both orders hold the same words, so the plain wrapping sum C is equal and D has to tell them
    // apart. The first word counts three times in D and the last once, a difference of 2 * 65521,
    // which is -30 modulo 65536.
    EXPECT_NE(HostQuickSum({}, pair, 3), HostQuickSum({}, swapped, 3));
    // The wrapping pair: C = 0xFFFF + 1 wraps to 0, D = 0xFFFF + 0.
    const uint16_t wrap[] = {0xFFFF, 1};
    // D sits in the upper half of wrap and C in the lower, which is 0 here.
    EXPECT_EQ(HostQuickSum({}, wrap, 2).wrap, 0xFFFFu << 16);
    // Continuing gives the same as one go.
    EXPECT_EQ(HostQuickSum(HostQuickSum({}, pair, 1), pair + 1, 2), HostQuickSum({}, pair, 3));
}

} // namespace
} // namespace qor
