/*
 * Checks which target carries out a command and how the state shown for it comes about. A handler
 * is looked for in the active view, then the frame, then the application, and the first one found
 * runs. The state comes from update rules, which may sit on another target than the handler, and a
 * disabled command is not run. World wires three targets to a router, and its handlers append to
 * one string, so a test sees who ran and in what order.
 */
#include "platform/CommandRouter.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;

namespace {

// Small stand-ins for a source view, the main frame and the application, with the shapes of
// their real tables: the view handles Build Only, the frame only adds its enable rule; the frame
// owns Start Target (checked while a session runs) and the theme radio group; the application
// owns File Open; a view-level Find Next overrides the frame's.
struct World {
    // The rules below read these flags when they are asked, not when they are registered, so a
    // test may set them after building the World.
    bool projectOpen = false;
    bool sessionActive = false;
    int visualStyle = 7;
    std::string calls;

    CommandTarget view, frame, app;
    CommandRouter router;

    // The handlers capture this and the router is given the addresses of members, so a copied or
    // moved World would still act on the old object.
    World() {
        view.Commands().On(32816, [this](CommandId) { calls += "view:build-only "; });
        view.Commands().On(7017, [this](CommandId) { calls += "view:find-next "; });
        frame.Commands().On(7017, [this](CommandId) { calls += "frame:find-next "; });
        // The handler for this id sits on the view and the rule on the frame, so the router has to
        // ask beyond the target that handles the command. No active view counts as false.
        frame.Commands().Update(32816, [this](CommandUi& ui) { ui.Enable(router.ActiveView() && !sessionActive); });
        frame.Commands().On(32774, [this](CommandId) { calls += "frame:start-target "; });
        // Enabled and checked are independent: with a project open and a session running the
        // command is both.
        frame.Commands().Update(32774, [this](CommandUi& ui) {
            ui.Enable(projectOpen);
            ui.SetCheck(sessionActive ? 1 : 0);
        });
        frame.Commands().OnRange(13010, 13019, [this](CommandId id) {
            // The distance from the first id is the style: 13012 sets style 2.
            visualStyle = static_cast<int>(id - 13010);
            calls += "frame:theme" + std::to_string(visualStyle) + " ";
        });
        frame.Commands().UpdateRange(13010, 13019, [this](CommandUi& ui) {
            // The sum equals one id at a time, so two items of the group cannot be marked
            // together. It starts at 13010 + 7 = 13017.
            ui.SetRadio(ui.Id() == static_cast<CommandId>(13010 + visualStyle));
        });
        // A rule that only checks leaves the enabled state to whether anyone handles the command.
        frame.Commands().Update(13001, [](CommandUi& ui) { ui.SetCheck(1); });
        // A rule that enables a command nobody carries out.
        frame.Commands().Update(40002, [](CommandUi& ui) { ui.Enable(true); });
        app.Commands().On(57601, [this](CommandId) { calls += "app:open "; });
        router.SetFrame(&frame);
        router.SetApplication(&app);
    }
};

} // namespace

TEST(CommandRouter, RoutesByStateAndId) {
    struct Case {
        const char* what;
        bool withView;
        bool projectOpen;
        bool sessionActive;
        CommandId id;
        const char* calls; // handlers run by Execute
        bool enabled;
        int check;
    };
    const Case cases[] = {
        {"view handles its command", true, false, false, 32816, "view:build-only ", true, 0},
        {"frame rule disables it in a session", true, true, true, 32816, "", false, 0},
        {"no view: the frame's rule disables", false, false, false, 32816, "", false, 0},
        {"view wins over the frame", true, false, false, 7017, "view:find-next ", true, 0},
        {"without a view the frame handles it", false, false, false, 7017, "frame:find-next ", true, 0},
        {"start target needs a project", true, false, false, 32774, "", false, 0},
        {"start target with a project", true, true, false, 32774, "frame:start-target ", true, 0},
        {"start target checked in a session", false, true, true, 32774, "frame:start-target ", true, 1},
        {"the application's command", true, false, false, 57601, "app:open ", true, 0},
        {"nobody handles it", true, true, false, 40000, "", false, 0},
        {"checked but unhandled stays disabled", true, true, false, 13001, "", false, 1},
        {"a rule cannot enable what nobody handles", true, true, false, 40002, "", false, 0},
        {"theme range", false, false, false, 13012, "frame:theme2 ", true, 0},
    };
    for (const Case& c : cases) {
        // A fresh World for each case, so that neither the call log nor a changed theme carries
        // over.
        World w;
        w.projectOpen = c.projectOpen;
        w.sessionActive = c.sessionActive;
        if (c.withView)
            w.router.SetActiveView(&w.view);
        // Asked before Execute, because a handler may change the state: the theme case expects
        // check 0, and running 13012 would turn it into 1.
        CommandState state = w.router.QueryState(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        EXPECT_EQ(state.check, c.check) << c.what;
        // An empty expected log means that no handler runs, and Execute then has to return false.
        // In a session the rule for 32816 gives true && !true, so the view's handler stays
        // untouched.
        EXPECT_EQ(w.router.Execute(c.id), c.calls[0] != '\0') << c.what;
        EXPECT_EQ(w.calls, c.calls) << c.what;
    }
}

TEST(CommandRouter, ThemeRadioFollowsTheSetting) {
    World w;
    EXPECT_TRUE(w.router.QueryState(13017).radio);
    EXPECT_EQ(w.router.QueryState(13017).check, 1);
    EXPECT_EQ(w.router.QueryState(13012).check, 0);
    // Changes visualStyle from 7 to 2. The next queries run the rule again, so the mark moves
    // without anyone telling the router.
    EXPECT_TRUE(w.router.Execute(13012));
    EXPECT_EQ(w.router.QueryState(13012).check, 1);
    EXPECT_EQ(w.router.QueryState(13017).check, 0);
}

TEST(CommandRouter, ARuleMayGiveTheItemATextOfTheMoment) {
    World w;
    EXPECT_FALSE(w.router.QueryState(13012).text);
    // Registered after the targets were handed to the router, so the router has to look the rules
    // up at the query. The text comes through although nobody handles 40001.
    w.frame.Commands().Update(40001, [](CommandUi& ui) { ui.SetText("&Compile a.c\tShift+F7"); });
    EXPECT_EQ(w.router.QueryState(40001).text.value_or(""), "&Compile a.c\tShift+F7");
}

TEST(CommandRouter, HandlerMayChangeTheActiveView) {
    World w;
    w.router.SetActiveView(&w.view);
    w.view.Commands().On(57602, [&](CommandId) {
        // Takes the view away while the router is still carrying out its command. Execute must
        // still report success, and the command is disabled afterwards because no other target
        // handles it.
        w.router.SetActiveView(nullptr);
        w.calls += "closed ";
    });
    EXPECT_TRUE(w.router.Execute(57602));
    EXPECT_EQ(w.calls, "closed ");
    EXPECT_FALSE(w.router.QueryState(57602).enabled);
}
