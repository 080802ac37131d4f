// The router with a frame whose commands reach the neighbouring subsystems through their
// service interfaces, over the scripted fakes: each row is a state, a command id, what the
// services saw and the enabled/checked result.
#include "platform/CommandRouter.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell/support/FakeDebugViewsService.h"
#include "tests/shell/support/FakeDebuggerService.h"
#include "tests/shell/support/FakeDeviceProgrammingService.h"
#include "tests/shell/support/FakeDocumentationToolsService.h"
#include "tests/shell/support/FakeOptimiserService.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// A CommandRouter is set up with a frame and a view whose handlers call fake services, and each
// table row compares the state it reports and the calls it causes. QueryState runs the update
// handlers, which read projectOpen and the fakes' fields, and Execute runs the command handlers,
// which add to the fakes' call lists. A row's state therefore has to be set before either is
// called. The handlers capture this and the router is given the addresses of frame and view, so a
// Shell must stay where it was built.
struct Shell {
    FakeBuildService build;
    FakeDebuggerService debugger;
    FakeDebugViewsService debugViews;
    FakeDeviceProgrammingService programmer;
    FakeDocumentationToolsService tools;
    bool projectOpen = false;
    CommandTarget frame, view;
    CommandRouter router;

    Shell() {
        CommandTable& t = frame.Commands();
        // The same command starts and stops the target; the check mark set by its update handler
        // tells the two apart.
        t.On(32774, [this](CommandId) { build.StartTarget(0); });
        t.Update(32774, [this](CommandUi& ui) {
            ui.Enable(projectOpen);
            ui.SetCheck(build.DebugSessionActive() ? 1 : 0);
        });
        t.On(32786, [this](CommandId) { debugViews.RunDebugBarCommand(10138); });
        t.Update(32786, [this](CommandUi& ui) {
            // The debug bar answers for its own id, so a second CommandUi carries 10138 to it and
            // only the enabled state is copied back.
            CommandUi bar(10138);
            debugViews.UpdateDebugBarCommand(bar);
            ui.Enable(bar.Enabled());
        });
        t.On(32810, [this](CommandId) { programmer.ProgramDevice(); });
        t.Update(32810, [this](CommandUi& ui) { ui.Enable(projectOpen); });
        // There is no update handler for this id, and the router then reports it as enabled and
        // unchecked, even without a project.
        t.On(32892, [this](CommandId) { tools.RunFloatHelper(); });
        t.On(32895, [this](CommandId) { debugger.RunTrapConfiguration(); });
        t.Update(32895, [this](CommandUi& ui) { ui.Enable(projectOpen && debugger.Target().chipId == 0xCFFF); });
        // With a project the key steps through the build list, otherwise through the debug views;
        // the availability is the same in both cases.
        t.On(32874, [this](CommandId) {
            if (projectOpen)
                build.GoToNextListEntry(false);
            else
                debugViews.GoToNextItem(false);
        });
        // The command handler sits in the view but its update handler in the frame, so the router
        // has to look in both tables for one id.
        view.Commands().On(32816, [this](CommandId) { build.BuildProject(false); });
        t.Update(32816, [this](CommandUi& ui) { ui.Enable(router.ActiveView() && !build.DebugSessionActive()); });
        router.SetFrame(&frame);
        router.SetActiveView(&view);
    }

    std::vector<std::string> AllCalls() const {
        std::vector<std::string> all;
        // Calls are grouped by service and not by time. That is enough here because each row
        // expects one call at most.
        for (const auto* list : {&build.calls, &debugger.calls, &debugViews.calls, &programmer.calls, &tools.calls})
            all.insert(all.end(), list->begin(), list->end());
        return all;
    }
};

} // namespace

TEST(CommandRoutingOverServices, Table) {
    struct Case {
        const char* what;
        bool projectOpen;
        bool session;
        uint32_t chipId;
        bool stepEnabledByBar;
        CommandId id;
        bool enabled;
        int check;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"start target without project", false, false, 0, false, 32774, false, 0, {}},
        {"start target", true, false, 0, false, 32774, true, 0, {"StartTarget 0"}},
        {"stop target (checked)", true, true, 0, false, 32774, true, 1, {"StartTarget 0"}},
        {"step into follows the debug bar", true, true, 0, true, 32786, true, 0, {"DebugBar 10138"}},
        {"step into refused by the debug bar", true, true, 0, false, 32786, false, 0, {}},
        {"device program", true, false, 0, false, 32810, true, 0, {"ProgramDevice"}},
        {"float helper always", false, false, 0, false, 32892, true, 0, {"FloatHelper"}},
        {"trap configuration needs chip CFFF", true, false, 0xB730, false, 32895, false, 0, {}},
        {"trap configuration", true, false, 0xCFFF, false, 32895, true, 0, {"RunTrapConfiguration"}},
        {"F4 with a project", true, false, 0, false, 32874, true, 0, {"GoToNextListEntry"}},
        {"F4 without a project", false, false, 0, false, 32874, true, 0, {"GoToNextItem"}},
        {"build only from the view", true, false, 0, false, 32816, true, 0, {"BuildProject"}},
        {"build only refused in a session", true, true, 0, false, 32816, false, 0, {}},
    };
    for (const Case& c : cases) {
        // A new Shell for each row keeps calls and settings of one row out of the next.
        Shell s;
        s.projectOpen = c.projectOpen;
        s.build.sessionActive = c.session;
        s.debugger.target.chipId = c.chipId;
        if (c.stepEnabledByBar)
            s.debugViews.enabledCommands.insert(10138);
        CommandState state = s.router.QueryState(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        EXPECT_EQ(state.check, c.check) << c.what;
        // Execute is called for disabled commands too; the rows with an empty call list require
        // that the handler is not run then.
        s.router.Execute(c.id);
        EXPECT_EQ(s.AllCalls(), c.calls) << c.what;
    }
}

// The settings dialog's optimiser switches go through the service and come back only on OK.
TEST(OptimiserService, SwitchesChangeOnlyOnOk) {
    FakeOptimiserService optimiser;
    // The calls go through the interface, as real callers make them, while the fake itself is used
    // to set the answer and read what it was shown.
    OptimiserServiceIf& service = optimiser;
    OptimOptions options;
    options.xpush = 0;
    optimiser.chosen.level = CustomOptimLevel;
    optimiser.chosen.showOriginalCode = 1;
    optimiser.dialogOk = false;
    // A cancelled dialog returns false and leaves the caller's options as they were, although the
    // fake already holds different choices.
    EXPECT_FALSE(service.RunOptimiserDialog(options));
    EXPECT_EQ(options.xpush, 0);
    optimiser.dialogOk = true;
    EXPECT_TRUE(service.RunOptimiserDialog(options));
    // The test never sets chosen.xpush, so the 1 is the default value of OptimOptions, copied over
    // the caller's 0.
    EXPECT_EQ(options.xpush, 1);
    EXPECT_EQ(options.level, CustomOptimLevel);
    EXPECT_EQ(options.showOriginalCode, 1);
    // The dialog was opened with the caller's value and not with the chosen one. The run count of
    // 2 includes the cancelled run.
    EXPECT_EQ(optimiser.shown.xpush, 0);
    EXPECT_EQ(optimiser.runs, 2);
}
