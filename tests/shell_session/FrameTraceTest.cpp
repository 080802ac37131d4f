// The frame's trace capture: a stand-alone program with trace statements is instrumented as the
// session loads it, the simulated target streams records while it runs and leaves more in its
// FIFO when it stops, and the debug bar's poll and the 100 ms drain bring every one of them into
// the trace list in order; a project built with trace has its FIFO set up when it is loaded;
// the drain moves at most 501 rows a tick and stops its timer once the queue is empty; the end of
// the session takes the program and the target away again.
#include "shell/frame/FrameTrace.h"
#include "tests/debug/support/TraceRig.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace qor {
namespace {

using test::SessionRig;
namespace id = DebugBarCommandId;

constexpr uint32_t Fifo = 0x10300;
constexpr uint32_t SiteV = 0x200;
constexpr uint32_t SiteW = 0x210;
constexpr uint32_t ProgramWords = 0x410;

// The statements of the program: "v" and "w" of prog.s, one value byte each, and its FIFO.
void AddStatements(ProgramSymbolDirectory& symbols) {
    ProgramModuleRef module = symbols.AddModule("prog.s", 0, 0, true, false, "", -1, 0);
    module.AddSymbol(test::TraceSymbolName("prog.s 20 v 1 v=%u"), SiteV, 0, 0);
    module.AddSymbol(test::TraceSymbolName("prog.s 21 w 1 w=%u"), SiteW, 0, 0);
    module.AddSymbol("__trace_fifo", Fifo, 0, 0);
}

// A session with the frame's trace capture in its hooks, draining into one list. Stand-alone:
// over a program whose call sites are the assembler's placeholder jumps. Project: the app
// fixture built with trace, its map placing the FIFO.
struct TraceSessionRig {
    bool project;
    ProgramSymbolDirectory symbols;
    TraceListModel list;
    std::unique_ptr<FrameTrace> trace;
    // The watch lists' target as the session last set it.
    TargetAccess* watchTarget = nullptr;
    int watchTargetChanges = 0;
    SessionRig rig{project, [this](FrameDebugSessionParts& parts) {
                       parts.sessionTargetChanged = [this](TargetAccess* target) {
                           watchTarget = target;
                           ++watchTargetChanges;
                       };
                       trace = std::make_unique<FrameTrace>(
                           FrameTraceParts{parts.prompt, parts.timers, parts.debug.Info(), symbols, parts.debug.Map()});
                       trace->Connect(parts);
                       trace->drainList = [this] { return trace->Engine().OnTimer(list); };
                       trace->clearList = [this] { trace->Engine().ClearList(list); };
                   }};

    explicit TraceSessionRig(bool inProject = false) : project(inProject) {
        AddStatements(symbols);
        if (!rig.ok)
            return;
        if (project) {
            std::ofstream map(rig.folder + "build/app.mp", std::ios::app);
            map << "   10300  ___trace_fifo\n";
            rig.setup.start.traceActive = true;
            return;
        }
        std::string bytes;
        for (uint32_t i = 0; i < ProgramWords; ++i) {
            const uint16_t word =
                i == SiteV || i == SiteW ? QorTrace::PlaceholderJump : static_cast<uint16_t>(i * 7 + 0x1234);
            bytes += static_cast<char>(word & 0xFF);
            bytes += static_cast<char>(word >> 8);
        }
        test::WriteFileBytes(rig.folder + "prog.bin", bytes);
        rig.setup.kyv.listingPath = rig.folder + "prog.lis";
    }
    // The session goes first: it hands the capture its end, and the capture's timer goes with
    // the rig's timer host.
    ~TraceSessionRig() {
        rig.session.reset();
        trace.reset();
    }
    // One 100 ms step of the frame's timers.
    void Tick() {
        rig.barClock.Advance(FrameTrace::DrainInterval);
        rig.timers.Pump();
    }
    QorTrace& Engine() { return trace->Engine(); }
    // Projects trace into the build pane's list, stand-alone programs into the output pane's.
    TraceListModel& Rows() { return project ? list : trace->OutputRows(); }
};

TEST(FrameTrace, RecordsStreamedWhileRunningAndTheFifoAfterTheStopReachTheListInOrder) {
    TraceSessionRig t;
    ASSERT_TRUE(t.rig.ok);
    SessionRig& rig = t.rig;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    // The program is loaded once the start settled: the driver behind it, the statements read.
    rig.timers.Pump();
    ASSERT_TRUE(rig.bar->programLoaded) << ::testing::PrintToString(rig.Messages());
    EXPECT_TRUE(t.trace->DriverLoaded());
    EXPECT_TRUE(rig.session->Run()->Setup().programHasTraceDriver);
    ASSERT_EQ(t.Engine().Statements().Count(), 2);
    EXPECT_EQ(t.Engine().FifoAddress(), Fifo);
    EXPECT_EQ(t.Engine().Program().projectFolder, rig.folder);
    EXPECT_TRUE(rig.TranscriptHas("WrBlock"));
    EXPECT_EQ(t.watchTarget, rig.session->Access());
    // The output pane's box: the tab with it was shown by the instrumentation.
    t.trace->OnOutputEnable(true);
    ASSERT_TRUE(t.Engine().IsEnableChecked());

    // 7 times the 256 values of statement 0 in the short form while running (below the short
    // form's queue limit, which a poll tick may fill at once), then two records in the FIFO.
    constexpr size_t Streamed = 7 * 256;
    // Only the scripted records: the target does not run the program's own trace calls.
    ASSERT_EQ(rig.sim.Control().Ask("core sweep"), "ok");
    std::string pattern = "set-trace-repeat 7";
    for (int i = 0; i < 256; ++i) {
        char record[8];
        std::snprintf(record, sizeof record, " 40 %02X", i);
        pattern += record;
    }
    ASSERT_EQ(rig.sim.Control().Ask(pattern), "ok");
    ASSERT_EQ(rig.sim.Control().Ask("set-trace-fifo 10300 40 05 41 AA"), "ok");

    rig.sim.Prompt().Answer(PromptYes); // "No Breakpoint. Continue?"
    ASSERT_TRUE(rig.bar->RunCommand(id::Go));
    ASSERT_EQ(rig.bar->GetRunState(), DebugBarModel::Running);
    // kyvsim answers the halt only once the records it is sending have gone out.
    std::future<std::string> halted = std::async(std::launch::async, [&rig] { return rig.sim.Control().Ask("halt"); });
    test::WaitUntil([&] {
        t.Tick();
        return rig.bar->GetRunState() >= DebugBarModel::Halted;
    });
    ASSERT_EQ(halted.get(), "ok");
    ASSERT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    // The stop's refresh read the FIFO and cleared its header.
    EXPECT_EQ(rig.session->Access()->ReadMemoryWord(Fifo + 3), 0u);
    for (int i = 0; i < 20 && rig.timers.IsTimerSet(t.trace.get(), FrameTrace::DrainTimer); ++i)
        t.Tick();
    EXPECT_FALSE(rig.timers.IsTimerSet(t.trace.get(), FrameTrace::DrainTimer));
    EXPECT_TRUE(t.Engine().QueuedLines().empty());
    EXPECT_EQ(t.Engine().RefusedRecords(), 0u);

    ASSERT_EQ(t.Rows().RowCount(), static_cast<int>(Streamed + 2));
    for (size_t row = 0; row < Streamed; ++row) {
        const int r = static_cast<int>(row);
        ASSERT_EQ(t.Engine().GetDispInfo(t.Rows(), r, 0), "prog.s(20)") << row;
        ASSERT_EQ(t.Engine().GetDispInfo(t.Rows(), r, 4), std::to_string(row % 256)) << row;
        ASSERT_NE(t.Engine().GetDispInfo(t.Rows(), r, 1), "<flush>    ") << row;
    }
    const int fifoRow = static_cast<int>(Streamed);
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), fifoRow, 3), "v=5");
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), fifoRow, 1), "<flush>    ");
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), fifoRow + 1, 0), "prog.s(21)");
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), fifoRow + 1, 3), "w=170");

    // The end of the session takes the target and the program away: the capture's calls after
    // it reach no target.
    rig.session->StopSession();
    EXPECT_EQ(t.Engine().Program().cpu, nullptr);
    EXPECT_EQ(t.watchTarget, nullptr);
    EXPECT_EQ(t.watchTargetChanges, 2);
    EXPECT_EQ(t.Engine().Program().symbols, nullptr);
    t.trace->OnOutputEnable(false);
    t.Engine().PollFifo();
    EXPECT_TRUE(t.Engine().QueuedLines().empty());
}

// A project built with trace: the start empties the list, the image check reads the map's FIFO,
// the load sets the FIFO up with the build pane's enable bit, and the run to main resets it.
TEST(FrameTrace, AProjectsFifoIsSetUpOnceTheApplicationIsInTheTarget) {
    TraceSessionRig t(true);
    ASSERT_TRUE(t.rig.ok);
    SessionRig& rig = t.rig;
    t.Engine().OnBuildPaneEnableCheck(true);
    t.list.AppendRow(t.Engine().Ring().NewRecord(-1, 0)); // a row of the last session
    ASSERT_TRUE(rig.session->StartSession())
        << ::testing::PrintToString(rig.Messages()) << ::testing::PrintToString(rig.sim.Transcript());
    EXPECT_TRUE(t.Engine().Program().cProject);
    EXPECT_TRUE(t.Engine().Program().buildUsesTrace);
    EXPECT_EQ(t.Engine().Program().projectFolder, rig.folder);
    EXPECT_FALSE(t.trace->DriverLoaded());
    EXPECT_EQ(t.Engine().FifoAddress(), Fifo);
    EXPECT_EQ(t.Engine().FormatContext().image, rig.session->Access()->ApplicationImage());
    EXPECT_EQ(t.list.RowCount(), 0);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    TargetAccess& target = *rig.session->Access();
    EXPECT_EQ(target.ReadMemoryWord(Fifo), QorTrace::FifoEnableBuildPane);
    for (uint32_t word = 1; word <= 3; ++word)
        EXPECT_EQ(target.ReadMemoryWord(Fifo + word), 0u) << word;
    rig.session->StopSession();
    EXPECT_EQ(t.Engine().FormatContext().image, nullptr);
    EXPECT_EQ(t.Engine().Program().debugInfo, nullptr);
}

// The output pane's boxes over a stand-alone session: "ON" off leaves the FIFO unread, on reads
// it into the pane's rows; "Pause" keeps new lines out; "Clear Buffer" empties rows and queue.
TEST(FrameTrace, TheOutputPanesBoxesGateTheFifoHoldAndClearItsRows) {
    TraceSessionRig t;
    ASSERT_TRUE(t.rig.ok);
    SessionRig& rig = t.rig;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    rig.timers.Pump();
    ASSERT_TRUE(rig.bar->programLoaded) << ::testing::PrintToString(rig.Messages());
    TargetAccess& target = *rig.session->Access();
    EXPECT_EQ(t.watchTarget, &target);
    int changes = 0;
    t.trace->outputRowsChanged = [&] { ++changes; };
    // Two records behind the read index 0: "v" of 5 and "w" of 0xAA.
    auto fillFifo = [&] {
        target.WriteMemoryWord(Fifo + 4, 0x0540);
        target.WriteMemoryWord(Fifo + 5, 0xAA41);
        target.WriteMemoryWord(Fifo + 2, 0);
        target.WriteMemoryWord(Fifo + 3, 4);
    };

    t.trace->OnOutputEnable(false);
    EXPECT_EQ(target.ReadMemoryWord(Fifo) & QorTrace::FifoEnableWatchPane, 0u);
    fillFifo();
    t.trace->PollFifo();
    EXPECT_EQ(target.ReadMemoryWord(Fifo + 3), 4u);
    EXPECT_TRUE(t.Engine().QueuedLines().empty());

    t.trace->OnOutputEnable(true);
    EXPECT_EQ(target.ReadMemoryWord(Fifo) & QorTrace::FifoEnableWatchPane, QorTrace::FifoEnableWatchPane);
    fillFifo(); // the box's FIFO reset cleared the header again
    t.trace->PollFifo();
    EXPECT_EQ(target.ReadMemoryWord(Fifo + 3), 0u);
    t.Tick();
    ASSERT_EQ(t.Rows().RowCount(), 2);
    EXPECT_EQ(t.list.RowCount(), 0); // the build pane's list is the projects'
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), 0, 3), "v=5");
    EXPECT_EQ(t.Engine().GetDispInfo(t.Rows(), 1, 3), "w=170");
    EXPECT_EQ(changes, 1);

    t.trace->OnOutputPause(true);
    t.trace->PutByte(0x40, 10);
    t.trace->PutByte(9, 10);
    EXPECT_TRUE(t.Engine().QueuedLines().empty());
    t.trace->OnOutputPause(false);
    t.trace->PutByte(0x40, 11);
    t.trace->PutByte(9, 11);
    EXPECT_EQ(t.Engine().QueuedLines().size(), 1u);

    t.trace->OnOutputClear();
    EXPECT_EQ(t.Rows().RowCount(), 0);
    EXPECT_TRUE(t.Engine().QueuedLines().empty());
    EXPECT_EQ(changes, 2);

    rig.session->StopSession();
    EXPECT_EQ(t.watchTarget, nullptr);
}

TEST(FrameTrace, TheDrainTickMovesAtMost501RowsAndStopsOnceTheQueueIsEmpty) {
    ScriptedPrompt prompt;
    ManualClock clock;
    QueuedTimerHost timers(clock);
    DebugInfo info;
    MapFileReader map;
    ProgramSymbolDirectory symbols;
    AddStatements(symbols);
    FrameTrace trace(FrameTraceParts{prompt, timers, info, symbols, map});
    TraceListModel& list = trace.OutputRows();
    std::vector<int> ticks;
    int before = 0;
    trace.outputRowsChanged = [&] {
        ticks.push_back(list.RowCount() - before);
        before = list.RowCount();
    };
    TraceProgram program;
    program.cpu = FindChipClass("QORB620");
    program.symbols = &symbols;
    trace.Engine().SetProgram(program);
    ProgramImage image;
    image.SetSize(ProgramWords);
    image.WordAt(SiteV) = QorTrace::PlaceholderJump;
    image.WordAt(SiteW) = QorTrace::PlaceholderJump;
    std::string message;
    ASSERT_TRUE(trace.CheckImage(image, message)) << ::testing::PrintToString(prompt.Messages().size());
    EXPECT_TRUE(trace.DriverLoaded());

    EXPECT_FALSE(timers.IsTimerSet(&trace, FrameTrace::DrainTimer));
    for (int i = 0; i < 1200; ++i) {
        trace.PutByte(0x40, 2000.7 + i);
        trace.PutByte(static_cast<uint8_t>(i), 2000.7 + i);
    }
    // The first queued line set the timer; nothing moves before it is due.
    ASSERT_TRUE(timers.IsTimerSet(&trace, FrameTrace::DrainTimer));
    timers.Pump();
    EXPECT_EQ(list.RowCount(), 0);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(FrameTrace::DrainInterval);
        timers.Pump();
    }
    EXPECT_EQ(ticks, (std::vector<int>{501, 501, 198}));
    EXPECT_FALSE(timers.IsTimerSet(&trace, FrameTrace::DrainTimer));
    ASSERT_EQ(list.RowCount(), 1200);
    EXPECT_EQ(trace.Engine().GetDispInfo(list, 0, 1), "2.000    ");
    EXPECT_EQ(trace.Engine().GetDispInfo(list, 1199, 4), std::to_string(1199 % 256));

    // A line queued later starts the timer again.
    trace.PutByte(0x41, 5000);
    trace.PutByte(7, 5000);
    EXPECT_TRUE(timers.IsTimerSet(&trace, FrameTrace::DrainTimer));
    clock.Advance(FrameTrace::DrainInterval);
    timers.Pump();
    EXPECT_EQ(trace.Engine().GetDispInfo(list, 1200, 3), "w=7");
}

} // namespace
} // namespace qor
