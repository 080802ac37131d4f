// The frame's command map over the real debug-views service: F4 without a project walks the
// output pane's build lines, the debug bar's run rules decide Step Into, and nothing runs before
// the frame has attached its panes.
#include "shell/frame/DebugBarService.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "debugviews/DebugBarModel.h"
#include "platform/CommandRouter.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "tests/debug/support/DebuggerCommandDoubles.h"
#include "tests/debugviews/support/ProjectPaneDoubles.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeBuildService.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Connects the frame's command map to a real DebugBarModel and ProjectPaneModel through
// DebugBarService, with doubles only at the edges. A command id goes from the router to the
// target, from there to FrameCommands and on to the service, which needs Attach before it can
// reach the bar or the pane. Effects are read back from the recorded view calls and the enabled
// states.
struct DebugBarFrame {
    FakeBuildService build;
    ProfileSettings settings;
    ScriptedPrompt prompt;
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    test::PaneHost host;
    ProgramSymbolDirectory symbols;
    test::PaneDocuments documents;
    test::RecordingSourceViews views;
    // The pane and the bar are built from the members above them, and timers from clock, so the
    // order of declaration matters: moving a dependency below its user would hand over an object
    // not yet constructed.
    ProjectPaneModel pane{{host, symbols, documents, views, prompt}};
    DebugBarModel bar{{shell, prompt, timers}};
    DebugBarService service;
    CommandTarget target;
    CommandRouter router;
    std::unique_ptr<FrameCommands> commands;

    DebugBarFrame() {
        host.folder = "/p/";
        FrameCommandParts parts(build, settings, prompt);
        parts.debugViews = &service;
        // No project is open, which makes the list commands walk the build lines of the output
        // pane.
        parts.projectOpen = [] { return false; };
        commands = std::make_unique<FrameCommands>(std::move(parts));
        commands->AddTo(target.Commands());
        router.SetFrame(&target);
    }
    bool Enabled(CommandId id) { return router.QueryState(id).enabled; }
};

TEST(DebugBarService, CommandsReachThePanesOnceAttached) {
    DebugBarFrame f;
    EXPECT_FALSE(f.Enabled(FrameCommandId::StepInto));
    f.service.Attach(&f.bar, &f.pane);
    f.pane.SetBuildLines({"!E /p/a.s(1): one", "!E /p/a.s(4): two"});
    f.pane.ShowBuildTab();
    // With nothing selected, next takes the first line and previous then wraps round to the last.
    // The views count lines from 0, so a.s(1) is shown as 0 and a.s(4) as 3.
    f.router.Execute(FrameCommandId::NextListEntry);
    f.router.Execute(FrameCommandId::PreviousListEntry);
    EXPECT_EQ(f.views.calls, (std::vector<std::string>{"OpenDocumentFile /p/a.s", "ShowLocatedLine 0",
                                                       "OpenDocumentFile /p/a.s", "ShowLocatedLine 3"}));
    EXPECT_EQ(f.service.CountBuildErrors(), 2);

    // Being attached is not enough for Step Into. It comes on after the session is active, a
    // program is loaded and the bar is halted.
    EXPECT_FALSE(f.Enabled(FrameCommandId::StepInto));
    f.shell.modes.debugSessionActive = true;
    f.bar.programLoaded = true;
    f.bar.SetRunState(DebugBarModel::Halted);
    EXPECT_TRUE(f.Enabled(FrameCommandId::StepInto));
}

} // namespace
