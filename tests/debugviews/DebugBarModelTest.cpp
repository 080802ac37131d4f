// The debug bar without its window: the status line's link prefix, the pages and controls each
// chip shows, the red change mark, the enable rules, and the poll against the simulated target
// (a Wyx core's break found, a running core asked on every tick, and a tick that comes while a
// slow reply is pending).
#include "debugviews/DebugBarModel.h"

#include "common/ChipClasses.h"
#include "debug/target/CoreRegisters.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debugviews/support/RecordingBarView.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qor {
namespace {

// The abort pump of the user-interface thread: each poll lets `msPerPoll` pass and delivers
// the timer ticks that are due, as a yield to timer events would.
class PumpingPrompt : public ScriptedPrompt {
public:
    PumpingPrompt(ManualClock& clock, QueuedTimerHost& timers) : clock_(clock), timers_(timers) {}
    bool CheckUserAbort() override {
        ++polls;
        clock_.Advance(msPerPoll);
        timers_.Pump();
        return false;
    }
    int polls = 0;
    int msPerPoll = 1;

private:
    ManualClock& clock_;
    QueuedTimerHost& timers_;
};

CpuClass Chip(int32_t family, uint32_t flags) {
    CpuClass chip;
    chip.familyCode = family;
    chip.flags = flags;
    return chip;
}

struct Bar {
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    PumpingPrompt prompt{clock, timers};
    test::RecordingBarView view;
    DebugBarModel model{{shell, prompt, timers}};
    Bar() { model.SetView(&view); }
};

TEST(DebugBarModel, StatusLineNamesPortInterfaceAndDevice) {
    struct Case {
        int kind;
        std::string device;
        std::string expected;
    } cases[] = {
        {2, "", "COM3: LNK-BX2: Ready"},
        {9, "", "COM3: Ready"},
        {0, "", "COM3: Ready"},
        {0, "FT232R", "COM3 [Device: FT232R]: Ready"},
        {6, "", "COM3: C000LNK-BX: Ready"},
        {1, "FT232R", "COM3: LNK-BX3 [Device: FT232R]: Ready"},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.shell.target.comPort = 2;
        bar.shell.target.interfaceKind = c.kind;
        bar.model.SetLinkDeviceName(c.device);
        bar.model.ShowStatus("Ready");
        ASSERT_EQ(bar.shell.calls.size(), 1u);
        EXPECT_EQ(bar.shell.calls[0], "SetStatusText " + c.expected);
    }
}

TEST(DebugBarModel, PagesShowWhatTheChipHas) {
    struct Case {
        int32_t family;
        uint32_t flags;
        bool cxxxOnlyShown;
        bool mxRowsShown;
    } cases[] = {
        {0xB7F0, 0x2, false, true},
        {0xCFFF, 0x10, true, true},
        {0xB600, 0x400, false, false},
    };
    for (const Case& c : cases) {
        Bar bar;
        const CpuClass chip = Chip(c.family, c.flags);
        bar.shell.target.chipClass = &chip;
        bar.model.ShowPages(true, true, true);
        for (int id : {10150, 10151, 10152, 10159, 10160, 10320, 10370})
            EXPECT_EQ(bar.view.shown[id], c.cxxxOnlyShown) << id << " family " << std::hex << c.family;
        for (int id : {10102, 10101, 10318, 10300, 10232, 10217})
            EXPECT_TRUE(bar.view.shown[id]) << id;
        EXPECT_EQ(bar.view.shown[10218], c.mxRowsShown);
        EXPECT_EQ(bar.view.shown[10219], c.mxRowsShown);
    }
    EXPECT_EQ(DebugBarControlIds::KyvPage().size(), 43u);
    EXPECT_EQ(DebugBarControlIds::WyxPage().size(), 40u);
    EXPECT_EQ(DebugBarControlIds::SynthesisPage().size(), 39u);
}

TEST(DebugBarModel, ResetShowsTheWyxPageOnlyWhereItServes) {
    struct Case {
        uint32_t flags;
        bool projectMode, debugInfoHasWyx;
        bool wyx, synthesis;
    } cases[] = {
        {0x10, false, false, true, false}, // stand-alone on a chip with Wyx cores
        {0x10, true, false, false, false}, // project whose debug information has no Wyx program
        {0x10, true, true, true, false},
        {0x0, false, false, false, true}, // no Wyx cores: the synthesis page
    };
    for (const Case& c : cases) {
        Bar bar;
        const CpuClass chip = Chip(0xCFFF, c.flags);
        bar.shell.target.chipClass = &chip;
        bar.shell.modes.projectMode = c.projectMode;
        bar.shell.modes.debugInfoHasWyx = c.debugInfoHasWyx;
        bar.model.programLoaded = true;
        bar.model.ResetDebugState();
        EXPECT_EQ(bar.view.shown[10300], c.wyx);
        EXPECT_EQ(bar.view.shown[10232], c.synthesis);
        EXPECT_TRUE(bar.view.shown[10101]);
        EXPECT_EQ(bar.model.GetRunState(), DebugBarModel::Idle);
        EXPECT_FALSE(bar.model.programLoaded);
    }
}

// Registers not read yet show question marks within their fields' widths, never digits of the
// unknown-value marker as if they had been read; the hex fields show the marker's text.
TEST(DebugBarModel, UnreadRegistersShowQuestionMarksThatFitTheirFields) {
    Bar bar;
    const CpuClass chip = Chip(0xCFFF, 0x10);
    bar.shell.target.chipClass = &chip;
    bar.model.ResetDebugState();
    bar.model.SelectWyxCore(0);
    bar.model.RefreshDisplay();
    EXPECT_EQ(bar.view.text[10302], "????");   // X0, 16 bits
    EXPECT_EQ(bar.view.text[10310], "??????"); // R0, 24 bits
    EXPECT_EQ(bar.view.text[10318], "B:????????");
    EXPECT_EQ(bar.view.text[10320], "????????");
}

// Red marks what a stop changed: a field differing from what it showed when the core last started
// moving, however often the stop is drawn; unknown values are no change either way.
TEST(DebugBarModel, AValueIsRedWhenTheStopChangedIt) {
    Bar bar;
    bar.model.SetFieldText(10102, "0100");
    bar.model.SetFieldText(10123, "????");
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Black); // nothing shown before
    bar.model.SetFieldText(10102, "0102");
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Black) << "no stop between";
    bar.model.RememberStopTexts();
    bar.model.SetFieldText(10102, "0104");
    bar.model.SetFieldText(10123, "0200");
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Red);
    EXPECT_EQ(bar.view.colour[10123], DebugBarModel::Black) << "unknown before";
    // The same stop drawn again keeps its marks.
    bar.model.SetFieldText(10102, "0104");
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Red);
    bar.model.RememberStopTexts();
    bar.model.SetFieldText(10102, "0104");
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Black);
    bar.model.SetFieldText(10123, "????");
    EXPECT_EQ(bar.view.colour[10123], DebugBarModel::Black) << "unknown now";
    // A hidden field takes the text without a colour; a missing one takes nothing.
    bar.view.shown[10126] = false;
    bar.model.SetFieldText(10126, "1");
    EXPECT_EQ(bar.view.colour.count(10126), 0u);
    bar.view.missing.insert(10124);
    bar.model.SetFieldText(10124, "1");
    EXPECT_EQ(bar.view.text.count(10124), 0u);
}

TEST(DebugBarModel, ControlsAreEnabledByRunStateAndCoreState) {
    Bar bar;
    bar.model.SetRunState(DebugBarModel::Running);
    bar.model.kyvRegistersValid = true;
    bar.model.UpdateControlStates(0);
    EXPECT_FALSE(bar.view.enabled[10103]);
    EXPECT_FALSE(bar.view.enabled[10202]);
    bar.model.SetRunState(DebugBarModel::Halted);
    bar.view.items[10334] = 2;
    bar.model.UpdateControlStates(0);
    EXPECT_TRUE(bar.view.enabled[10103]);
    EXPECT_TRUE(bar.view.enabled[10159]);
    EXPECT_TRUE(bar.view.enabled[10202]);
    EXPECT_FALSE(bar.view.enabled[10310]); // core 63 is not halted
    EXPECT_TRUE(bar.view.enabled[10335]);
    bar.model.kyvRegistersValid = false;
    bar.model.UpdateControlStates(0);
    EXPECT_FALSE(bar.view.enabled[10103]);
}

TEST(DebugBarModel, ATickWithoutASessionStopsThePoll) {
    Bar bar;
    bar.model.StartPoll();
    EXPECT_TRUE(bar.timers.IsTimerSet(&bar.model, DebugBarModel::PollTimer));
    bar.clock.Advance(100);
    bar.timers.Pump();
    EXPECT_FALSE(bar.timers.IsTimerSet(&bar.model, DebugBarModel::PollTimer));
    EXPECT_FALSE(bar.model.PollArmed());
}

TEST(DebugBarModel, RunCommandsNeedAHaltedLoadedProgramAndAHaltedCoreForWyxCode) {
    struct Case {
        bool session, loaded;
        int runState;
        bool wyxSource;
        int coreState;
        bool enabled;
    } cases[] = {
        {true, true, DebugBarModel::Halted, false, 0, true},
        {false, true, DebugBarModel::Halted, false, 0, false},
        {true, false, DebugBarModel::Halted, false, 0, false},
        {true, true, DebugBarModel::Running, false, 0, false},
        {true, true, DebugBarModel::Halted, true, DebugBarModel::WyxRunning, false},
        {true, true, DebugBarModel::Halted, true, DebugBarModel::WyxHalted, true},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.shell.modes.debugSessionActive = c.session;
        bar.model.programLoaded = c.loaded;
        bar.model.SetRunState(c.runState);
        bar.model.Hooks().activeSourceIsWyx = [&] { return c.wyxSource; };
        wyx::WyxBreakpointStore& store = bar.model.Store();
        store.SetProgram("FIR", "fir.wyx", 0x300, 8, 0, 0x1234);
        store.Slot(0).AttachProgram(store.FindProgram("FIR"), nullptr);
        store.Slot(0).SetState(c.coreState);
        bar.model.SelectWyxCore(0);
        for (CommandId id : {DebugBarCommandId::Go, DebugBarCommandId::StepInto, DebugBarCommandId::StepOverButton}) {
            CommandUi ui(id);
            bar.model.UpdateCommand(ui);
            EXPECT_EQ(ui.Enabled(), c.enabled) << id << " state " << c.runState << " core " << c.coreState;
        }
    }
}

// Without a session nothing connects the source-level run control: step out and run to cursor
// are off, not left to their default.
TEST(DebugBarModel, StepOutAndRunToCursorAreOffWithoutASession) {
    Bar bar;
    for (CommandId id : {DebugBarCommandId::StepOut, DebugBarCommandId::RunToCursor}) {
        CommandUi ui(id);
        bar.model.UpdateCommand(ui);
        EXPECT_TRUE(ui.EnableDecided()) << id;
        EXPECT_FALSE(ui.Enabled()) << id;
    }
}

TEST(DebugBarModel, ButtonsRunTheirCommandsThroughTheRunControl) {
    Bar bar;
    std::vector<CommandId> ran;
    EXPECT_FALSE(bar.model.RunCommand(DebugBarCommandId::GoButton)); // nobody runs the Kyv yet
    bar.model.Hooks().runControl = [&](CommandId id) {
        ran.push_back(id);
        EXPECT_TRUE(bar.model.LinkBusy());
    };
    EXPECT_TRUE(bar.model.RunCommand(DebugBarCommandId::GoButton));
    EXPECT_TRUE(bar.model.RunCommand(DebugBarCommandId::StepIntoButton));
    EXPECT_TRUE(bar.model.RunCommand(DebugBarCommandId::KyvPause));
    EXPECT_FALSE(bar.model.RunCommand(32999));
    EXPECT_EQ(
        ran, (std::vector<CommandId>{DebugBarCommandId::Go, DebugBarCommandId::StepInto, DebugBarCommandId::KyvPause}));
    EXPECT_EQ(DebugBarAccelerators().front().key, std::string("F5"));
}

TEST(DebugBarModel, DeviceProgramAsksBeforeItStopsDebugging) {
    struct Case {
        bool library, session, trace;
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool stopped, opened;
    } cases[] = {
        {true, true, false, {}, {"Device Programming not available in Library Mode!"}, false, false},
        {false, false, false, {}, {}, false, true},
        {false, true, false, {PromptNo}, {"This will stop debugging\nContinue?"}, false, false},
        {false, true, false, {PromptYes}, {"This will stop debugging\nContinue?"}, true, true},
        {false,
         false,
         true,
         {PromptNo},
         {"WARNING - Current project configuration specifies TRACE\nContinue?"},
         false,
         false},
    };
    for (const Case& c : cases) {
        Bar bar;
        bar.shell.modes.libraryMode = c.library;
        bar.shell.modes.debugSessionActive = c.session;
        bar.shell.modes.projectMode = c.trace;
        bar.shell.modes.traceConfigured = c.trace;
        for (int answer : c.answers)
            bar.prompt.Answer(answer);
        bool stopped = false, opened = false, inPollWhileOpen = false;
        bar.model.Hooks().stopSession = [&] {
            stopped = true;
            bar.shell.modes.debugSessionActive = false;
        };
        bar.model.Hooks().openProgrammer = [&] {
            opened = true;
            inPollWhileOpen = bar.model.InPoll();
        };
        bar.model.RunCommand(DebugBarCommandId::DeviceProgram);
        std::vector<std::string> asked;
        for (const auto& shown : bar.prompt.Messages())
            asked.push_back(shown.text);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(stopped, c.stopped);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(inPollWhileOpen, c.opened);
        EXPECT_FALSE(bar.model.InPoll());
    }
}

// A QORC242 (sixteen Wyx cores) halted on the simulated target, the bar in a session on it.
class DebugBarModelOnKyvSim : public ::testing::Test {
protected:
    explicit DebugBarModelOnKyvSim(std::vector<std::string> extra = {}) : target("QORC242", std::move(extra)) {}

    void SetUp() override {
        ASSERT_TRUE(target.ok);
        profile = test::Profile("QORC242");
        bar.shell.target.chipClass = profile.cpu;
        bar.shell.modes.debugSessionActive = true;
        bar.model.SetSession(&target.Access());
        target.Link().Session().SetComIf(&bar.model.ComIf());
        bar.model.SetRunState(DebugBarModel::Halted);
        bar.model.Hooks().refreshWatch = [this] { ++watchRefreshes; };
    }
    void TearDown() override {
        if (target.ok)
            target.Link().Session().SetComIf(nullptr);
    }

    // Core 63 (slot 0) runs a program that has no breakpoint.
    void RunProgramOnFirstCore() {
        wyx::WyxBreakpointStore& store = bar.model.Store();
        store.SetProgram("FIR", "fir.wyx", 0x300, 8, 0, 0x1234);
        store.Slot(0).AttachProgram(store.FindProgram("FIR"), nullptr);
        store.Slot(0).SetState(DebugBarModel::WyxRunning);
        bar.model.StartPoll();
    }
    void Tick() {
        bar.clock.Advance(DebugBarModel::PollInterval);
        bar.timers.Pump();
    }

    test::HaltedTarget target;
    TargetProfile profile;
    Bar bar;
    int watchRefreshes = 0;
};

TEST_F(DebugBarModelOnKyvSim, AWyxCoreStoppedWithoutABreakpointIsReported) {
    RunProgramOnFirstCore();
    ASSERT_EQ(target.Ask("set-wyx-status 3F 0"), "ok");
    // A core that keeps running is asked on every tick, and the poll stays armed.
    for (int tick = 0; tick < 3; ++tick) {
        Tick();
        EXPECT_EQ(bar.model.Store().Slot(0).State(), DebugBarModel::WyxRunning);
        EXPECT_TRUE(bar.timers.IsTimerSet(&bar.model, DebugBarModel::PollTimer));
    }
    target.sim.Settle();
    int asked = 0;
    for (const std::string& line : target.sim.Transcript())
        asked += line.find("WaitDspBk") != std::string::npos ? 1 : 0;
    EXPECT_EQ(asked, 3);

    ASSERT_EQ(target.Ask("set-wyx-status 3F 100"), "ok");
    ASSERT_EQ(target.Ask("set-wyx-break 3F E0 12300"), "ok");
    Tick();
    EXPECT_EQ(bar.model.Store().Slot(0).State(), DebugBarModel::WyxHalted);
    EXPECT_EQ(bar.model.Store().Slot(0).registers.pc, 0x123u);
    ASSERT_EQ(bar.prompt.Messages().size(), 1u);
    EXPECT_EQ(bar.prompt.Messages()[0].text, "Wyx: Unexpected break at address: 0123\nPlease Reset");
    EXPECT_GE(watchRefreshes, 1);
    // Nothing runs any more: the poll stops.
    EXPECT_FALSE(bar.timers.IsTimerSet(&bar.model, DebugBarModel::PollTimer));
    EXPECT_FALSE(bar.model.PollArmed());
}

TEST_F(DebugBarModelOnKyvSim, RefreshShowsTheInstructionPointerAsBankAndAddress) {
    bar.model.kyvRegistersValid = true;
    bar.model.RefreshDisplay();
    const std::string ip = bar.view.text[10102];
    ASSERT_EQ(ip.size(), 6u) << ip;
    EXPECT_EQ(ip[1], ':');
    EXPECT_TRUE(bar.view.enabled[10103]);
    EXPECT_EQ(bar.shell.calls.back(), "SetStatusText COM1: LNK-BX3: Ready");
    // Refreshing again reads nothing: every register is in the cache.
    target.sim.Settle();
    const size_t before = target.sim.Transcript().size();
    bar.model.RefreshDisplay();
    target.sim.Settle();
    EXPECT_EQ(target.sim.Transcript().size(), before);
    EXPECT_EQ(bar.view.colour[10102], DebugBarModel::Black);
}

// Replies 600 ms late, well within the link's one-second reply time-out. How many abort polls
// fit in that wait depends on how busy the machine is (fewer than a hundred with many tests on
// few cores), so each poll stands for 20 ms of the bar's clock: a handful of polls already
// brings a poll-timer tick due while the reply is pending.
class DebugBarModelOnSlowKyvSim : public DebugBarModelOnKyvSim {
protected:
    DebugBarModelOnSlowKyvSim() : DebugBarModelOnKyvSim({"--latency", "600"}) {}
};

TEST_F(DebugBarModelOnSlowKyvSim, ATickDuringAPendingReplyDoesNothing) {
    ASSERT_EQ(target.Ask("set-iram 834C 1234"), "ok");
    int kyvPolls = 0;
    bar.model.Hooks().waitKyvBreak = [&] {
        ++kyvPolls;
        return false;
    };
    bar.prompt.msPerPoll = 20;
    bar.model.SetRunState(DebugBarModel::Running);
    bar.model.StartPoll();
    uint32_t word = 0;
    EXPECT_TRUE(bar.model.RunLinkCommand([&] { word = target.Access().ReadIramWord(0x834C); }));
    EXPECT_EQ(word, 0x1234u);
    // The wait yielded while the reply was late, long enough for a tick to come due.
    EXPECT_GT(bar.prompt.polls * bar.prompt.msPerPoll, static_cast<int>(DebugBarModel::PollInterval));
    EXPECT_GE(bar.model.SkippedTicks(), 1);
    EXPECT_EQ(kyvPolls, 0);
    // A second command while one is in flight is refused, not nested.
    bool nestedRan = false;
    EXPECT_TRUE(bar.model.RunLinkCommand([&] { EXPECT_FALSE(bar.model.RunLinkCommand([&] { nestedRan = true; })); }));
    EXPECT_FALSE(nestedRan);
    // Once the command is done the next tick polls.
    Tick();
    EXPECT_EQ(kyvPolls, 1);
}

} // namespace
} // namespace qor
