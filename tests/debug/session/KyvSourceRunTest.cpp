// The source-level Kyv run control against the simulated target: steps by source line over
// calls with and without line information, into assembler code and out again, Go from a shown
// breakpoint, a step that never reaches a line, and the breaks the poll hands over (the
// QORCxxx monitor's mailbox and the run-time library's fatal errors).
#include "common/ChipClasses.h"
#include "debug/session/KyvRuntimeMessage.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/CoreRegisters.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/debug/support/SourceRunDoubles.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using test::HaltedTarget;

// main.c: 0500 nop (line 10); 0501 call 0700, a library routine without lines (11); 0503 nop
// (12); 0504 call 0600 (13); 0506 nop (14); 0507 jump to itself. 0600 nop and 0601 return are
// asm.s lines 5 and 6, known to the listing only. From 1000 on, jumps to the next word while
// R0 = 0, without lines.
constexpr const char* SourceRunProgram = "set-mem 500 0000 D0CF 0700 0000 D0CF 0600 0000 78FF";

struct SourceRunRig {
    HaltedTarget t;
    MonotonicClock clock;
    test::RecordingRunViews runViews;
    test::TableProgramLines lines;
    test::RecordingStepViews views;
    test::FixedCallStack stack;
    std::unique_ptr<KyvRunControl> run;
    std::unique_ptr<KyvSourceRunControl> source;

    explicit SourceRunRig(const char* chip = "QORB621") : t(chip) {
        if (!t.ok)
            return;
        EXPECT_EQ(t.Ask(SourceRunProgram), "ok");
        EXPECT_EQ(t.Ask("set-mem 600 0000 D1CA"), "ok");
        EXPECT_EQ(t.Ask("set-mem 700 0000 D1CA"), "ok");
        for (uint32_t chunk = 0; chunk < 11; ++chunk) {
            char start[16];
            std::snprintf(start, sizeof start, "%X", 0x1000 + chunk * 100);
            std::string words = std::string("set-mem ") + start;
            for (int i = 0; i < 100; ++i)
                words += " B000";
            EXPECT_EQ(t.Ask(words), "ok");
        }
        EXPECT_EQ(t.Ask("set-reg 0 0"), "ok");
        lines.lines = {{0x500, 100, "main.c", 10}, {0x501, 101, "main.c", 11}, {0x503, 103, "main.c", 12},
                       {0x504, 104, "main.c", 13}, {0x506, 106, "main.c", 14}, {0x507, 107, "main.c", 15},
                       {0x600, 200, "", 0},        {0x601, 201, "", 0},        {0x5FF, 199, "asm.s", 4}};
        run = std::make_unique<KyvRunControl>(t.Access(), t.sim.Prompt(), clock, runViews);
        KyvRunSetup setup;
        setup.chip = FindChipClass(chip);
        setup.projectMode = true;
        run->SetSetup(setup);
        run->SetRunWait(3000);
        source = std::make_unique<KyvSourceRunControl>(*run, t.Access(), t.sim.Prompt(), lines, views, stack);
    }
    void StopAt(uint32_t address, int32_t line) {
        ASSERT_TRUE(t.Access().GoUntil(address, address));
        source->SetCurrentPosition("main.c", line);
    }
    uint32_t Ip() { return t.Access().GetCoreRegister(CoreRegister::IP); }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& shown : t.sim.Prompt().Messages())
            texts.push_back(shown.text);
        return texts;
    }
    void AddBreakpoint(int32_t address, int32_t line) {
        SourceLocation location;
        location.address = address;
        location.line = line;
        location.fileName = "main.c";
        ASSERT_TRUE(run->ToggleBreakpoint(location));
    }
    bool PollUntilStopped() {
        return test::WaitUntil([&] { return run->PollKyvBreak(); });
    }
};

TEST(KyvSourceRun, StepIntoACallWithoutLinesRunsTheWholeCall) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x501, 10);
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    EXPECT_EQ(rig.Ip(), 0x503u);
    EXPECT_EQ(rig.source->CurrentLine(), 11);
    EXPECT_EQ(rig.views.Last(), "ShowExecutionLine main.c 11");
    EXPECT_EQ(rig.t.Dump("mem 500 8"), "0000 D0CF 0700 0000 D0CF 0600 0000 78FF");
    EXPECT_GE(rig.stack.restores, 1);
    EXPECT_TRUE(rig.Messages().empty());
}

// A source the debug information names but the editor cannot open (moved or deleted since the
// build) is named to the user, once however often the steps come back to it; run to cursor on
// a line without code says so instead of doing nothing.
TEST(KyvSourceRun, ASourceThatCannotBeOpenedOrALineWithoutCodeIsToldNotSkipped) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x501, 10);
    rig.views.openFails = true;
    rig.source->KyvStepLine(false);
    EXPECT_GT(rig.Ip(), 0x501u);
    rig.source->ShowNextStatement();
    rig.source->ShowNextStatement();
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{std::string(SourceNotFoundText) + "main.c"});

    rig.views.openFails = false;
    const uint32_t stayed = rig.Ip();
    EXPECT_FALSE(rig.source->OnKyvRunToCursor("main.c", 40, false));
    EXPECT_FALSE(rig.source->OnKyvRunToCursor("other.c", 12, false));
    EXPECT_EQ(rig.Ip(), stayed);
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{std::string(SourceNotFoundText) + "main.c",
                                                        std::string(NoCodeAtCursorText) + "main.c",
                                                        std::string(NoCodeAtCursorText) + "other.c"}));
    // A line with code runs there without a word.
    EXPECT_TRUE(rig.source->OnKyvRunToCursor("main.c", 13, false));
    EXPECT_EQ(rig.Ip(), 0x506u);
    EXPECT_EQ(rig.Messages().size(), 3u);
}

TEST(KyvSourceRun, StepIntoAssemblerShowsTheListingAndStepOutReturnsToSource) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x504, 12);
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    EXPECT_TRUE(rig.views.listing);
    EXPECT_TRUE(rig.run->StepOutPossible());
    EXPECT_EQ(rig.views.calls.front(), "SwitchToListing 104");
    // In the listing a step goes by instruction, into the routine.
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    EXPECT_EQ(rig.Ip(), 0x600u);
    EXPECT_EQ(rig.views.Last(), "ShowListingLine 200");

    // The call left its return address on the stack; the run back to it is scripted.
    const uint32_t sp = rig.t.Access().GetCoreRegister(CoreRegister::SP);
    ASSERT_TRUE(rig.t.Access().WriteIramWord(static_cast<uint16_t>(sp), 0x506));
    ASSERT_EQ(rig.t.Ask("set-path 601 506"), "ok");
    rig.source->OnKyvStepOut();
    EXPECT_FALSE(rig.views.listing);
    EXPECT_FALSE(rig.run->StepOutPossible());
    EXPECT_EQ(rig.Ip(), 0x506u);
    EXPECT_EQ(rig.views.Last(), "ShowExecutionLine main.c 13");
    EXPECT_EQ(rig.t.Dump("mem 600 2"), "0000 D1CA");
}

// Step out of a routine the core entered by a real call: the caller goes on right behind its
// call, whether the call took one word or two.
TEST(KyvSourceRun, StepOutStopsBehindTheCallOfEveryLength) {
    struct Case {
        const char* caller; // the caller's words at 0800: the call of 0810, then one-word lines
        uint32_t back;      // the return address
        const char* form;
    };
    const Case cases[] = {
        {"800 E60F 0000 0000 0000", 0x801, "relative call (one word)"},
        {"800 D0CF 0810 0000 0000", 0x802, "long call (two words)"},
    };
    for (const Case& c : cases) {
        SourceRunRig rig;
        ASSERT_TRUE(rig.run);
        ASSERT_EQ(rig.t.Ask(std::string("set-mem ") + c.caller), "ok");
        ASSERT_EQ(rig.t.Ask("set-mem 810 0000 D1CA"), "ok");
        for (uint32_t address = 0x800; address < 0x804; ++address)
            rig.lines.lines.push_back(
                {address, static_cast<int32_t>(address - 0x500), "main.c", static_cast<int32_t>(address - 0x7D0)});
        rig.lines.lines.push_back({0x810, 0x310, "lib.c", 5});
        rig.lines.lines.push_back({0x811, 0x311, "lib.c", 6});
        // The core runs the call; the frames are the routine's, its caller's and one above.
        ASSERT_TRUE(rig.t.Access().GoUntil(0x800, 0x810)) << c.form;
        rig.source->SetCurrentPosition("lib.c", 4);
        rig.stack.frames = {0x810, 0x800, 0x700};
        rig.source->OnKyvStepOut();
        EXPECT_EQ(rig.Ip(), c.back) << c.form;
        EXPECT_EQ(rig.views.Last(), "ShowExecutionLine main.c " + std::to_string(c.back - 0x7D1)) << c.form;
        EXPECT_EQ(rig.t.Dump("mem 800 4"), std::string(c.caller).substr(4)) << c.form;
        EXPECT_TRUE(rig.Messages().empty()) << c.form << ::testing::PrintToString(rig.Messages());
    }
}

TEST(KyvSourceRun, GoOnAShownBreakpointStepsFirstThenRuns) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    // The host's own logic under a monitor that stops at the first trap word ahead, whatever the
    // words between do.
    ASSERT_EQ(rig.t.Ask("core sweep"), "ok");
    rig.StopAt(0x503, 11);
    rig.AddBreakpoint(0x503, 11);
    rig.AddBreakpoint(0x506, 13);
    rig.source->KyvGo();
    EXPECT_EQ(rig.stack.restores, 1);
    EXPECT_EQ(rig.run->RunState(), static_cast<int>(RunState::Running));
    EXPECT_EQ(rig.source->CurrentLine(), -1);
    ASSERT_TRUE(rig.PollUntilStopped());
    EXPECT_FALSE(rig.source->PollKyvBreak());
    EXPECT_EQ(rig.Ip(), 0x506u);
    EXPECT_EQ(rig.source->CurrentLine(), 13);
    EXPECT_EQ(rig.views.Last(), "ShowExecutionLine main.c 13");
    EXPECT_GE(rig.stack.checks, 1);
    EXPECT_EQ(rig.t.Dump("mem 500 8"), "0000 D0CF 0700 E710 D0CF 0600 E710 78FF");
    EXPECT_TRUE(rig.Messages().empty());
}

TEST(KyvSourceRun, GoOnABreakpointNotYetShownShowsItAndRunsNothing) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x503, -1);
    rig.AddBreakpoint(0x503, 11);
    rig.source->KyvGo();
    EXPECT_EQ(rig.run->RunState(), static_cast<int>(RunState::Halted));
    EXPECT_EQ(rig.Ip(), 0x503u);
    EXPECT_EQ(rig.views.Last(), "ShowExecutionLine main.c 11");
}

TEST(KyvSourceRun, AThousandStepsWithoutALineGiveUp) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x1000, -1);
    EXPECT_FALSE(rig.source->KyvStepLine(true));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Attempt to step outside program\nPlease reset"});
    EXPECT_EQ(rig.source->CurrentLine(), -1);
    EXPECT_EQ(rig.Ip(), 0x1000u + KyvSourceRunControl::MaxLineSteps);
    EXPECT_EQ(rig.t.Dump("mem 13E7 3"), "B000 B000 B000");
}

TEST(KyvSourceRun, RuntimeMessagesExpandOnlyRegisterReferences) {
    auto reg = [](int n) -> uint32_t {
        const uint32_t values[] = {0x5678, 0x1234, 0xFFFE, 0xFFFF, 0, 0, 0, 0, 0, 0xFFFFFFF6, 0, 0};
        return values[n];
    };
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Overflow %R2 at %DR0", "Overflow FFFE at 12345678"},
        {"%R3d %r2u %dr5d %DR0x", "-1 65534 -10 12345678"},
        {"%s%n 100%% %R9 %", "%s%n 100% %R9 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KyvRuntimeMessage::Expand(c.text, reg), c.shown) << c.text;
    EXPECT_EQ(KyvRuntimeMessage::Expand(std::string(400, 'a'), reg).size(), KyvRuntimeMessage::MaxShownCharacters);
    // "Hi\n", a control character (dropped) and "A", two characters to a word, low byte first;
    // a text without end stops after 80 characters.
    const uint32_t words[] = {0x6948, 0x010A, 0x0041, 0};
    EXPECT_EQ(KyvRuntimeMessage::Read([&](uint32_t at) { return at < 4 ? words[at] : 0xEE00E0E0u; }, 0), "Hi\r\nA");
    EXPECT_EQ(KyvRuntimeMessage::Read([](uint32_t) { return 0x6261u; }, 0).size(),
              KyvRuntimeMessage::MaxReadCharacters);
}

TEST(KyvSourceRun, ARuntimeErrorShowsTheExpandedMessageAtItsCaller) {
    SourceRunRig rig;
    ASSERT_TRUE(rig.run);
    // The handler's message pointer at IRAM 0x40, the text "Ov %R2" at 0x900, the caller on
    // the stack.
    rig.lines.symbols["CRTKYV$FATAL$Message"] = 0x40;
    rig.lines.codeSymbols[0x504] = "_main";
    rig.lines.constantsStart = 0x900;
    rig.lines.constantsEnd = 0x910;
    ASSERT_EQ(rig.t.Ask("set-mem 900 764F 2520 3252 0000"), "ok");
    ASSERT_EQ(rig.t.Ask("set-iram 40 0900"), "ok");
    ASSERT_EQ(rig.t.Ask("set-iram 41 0000"), "ok");
    ASSERT_EQ(rig.t.Ask("set-reg 2 FFFE"), "ok");
    rig.StopAt(0x700, -1);
    const uint32_t sp = rig.t.Access().GetCoreRegister(CoreRegister::SP);
    ASSERT_TRUE(rig.t.Access().WriteIramWord(static_cast<uint16_t>(sp), 0x504));
    EXPECT_FALSE(rig.source->PollKyvBreak());
    EXPECT_EQ(rig.Messages(),
              std::vector<std::string>{"Kyv: Runtime Error at address: 0504 (_main)\nOv FFFE\nPlease Reset"});
    EXPECT_EQ(rig.source->CurrentLine(), 12);
}

TEST(KyvSourceRun, HardwareBreakAnswerHeldWithShiftIsRemembered) {
    SourceRunRig rig("QORC242");
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x506, -1);
    ASSERT_FALSE(rig.t.Access().SetHardwareBreakpoint(1, 0x504));
    ASSERT_EQ(rig.t.Access().HardwareSlot(1), 0x504u);
    auto hardwareBreak = [&] {
        EXPECT_EQ(rig.t.Ask("set-iram 83E0 414F"), "ok");
        EXPECT_EQ(rig.t.Ask("set-iram 83E1 0506"), "ok");
        EXPECT_EQ(rig.t.Ask("set-iram 83E3 0020"), "ok");
        EXPECT_FALSE(rig.source->PollKyvBreak());
    };
    rig.views.shift = true;
    rig.t.sim.Prompt().Answer(PromptNo);
    hardwareBreak();
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.t.sim.Prompt().Messages()[0].caption, "Hardware Breakpoint");
    EXPECT_EQ(rig.source->RememberedAnswer(1), KyvSourceRunControl::HardwareAnswer::BreakpointPosition);
    EXPECT_EQ(rig.source->CurrentLine(), 12);
    EXPECT_EQ(rig.t.Dump("iram 83E0 1"), "004149");

    rig.views.shift = false;
    hardwareBreak();
    EXPECT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.source->CurrentLine(), 12);
}

TEST(KyvSourceRun, NmiTrapCausesGiveTheirTitles) {
    SourceRunRig rig("QORC242");
    ASSERT_TRUE(rig.run);
    rig.StopAt(0x506, -1);
    const std::pair<const char*, const char*> causes[] = {{"8200", "Bus Access trapped"},
                                                          {"1200", "I/O Port Access trapped"},
                                                          {"0200", "IRAM Access trapped"},
                                                          {"0001", "NMI Trap Breakpoint"}};
    for (const auto& [cause, title] : causes) {
        EXPECT_EQ(rig.t.Ask("set-iram 83E0 414E"), "ok");
        EXPECT_EQ(rig.t.Ask("set-iram 83E1 0503"), "ok");
        EXPECT_EQ(rig.t.Ask(std::string("set-iram 83E4 ") + cause), "ok");
        EXPECT_FALSE(rig.source->PollKyvBreak());
        ASSERT_FALSE(rig.t.sim.Prompt().Messages().empty());
        EXPECT_EQ(rig.t.sim.Prompt().Messages().back().caption, title);
        EXPECT_EQ(rig.t.sim.Prompt().Messages().back().text, "At address 00503");
        EXPECT_EQ(rig.t.Dump("iram 83E0 1"), "004149");
    }
}

} // namespace
} // namespace qor
