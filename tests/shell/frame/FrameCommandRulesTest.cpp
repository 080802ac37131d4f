// The frame's command map over the scripted services: each row is a state, a command id, the
// enabled and checked result and what the services saw when the command ran.
#include "platform/CommandRouter.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell/support/FakeDebugViewsService.h"
#include "tests/shell/support/FakeDebuggerService.h"
#include "tests/shell/support/FakeDeviceProgrammingService.h"
#include "tests/shell/support/FakeDocumentationToolsService.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Tests which frame commands are enabled and checked, and what they call, with scripted services
// behind a real FrameCommands and CommandRouter. A FrameState describes the situation of one row;
// RulesFrame copies it into the fakes and answers the frame's callbacks from it. Tests then query
// and execute command ids through the router and compare the recorded calls. Later tests cover
// pasted tool results, style files, the com port dialog, the trace statement ids and a frame
// without optional services.
struct FrameState {
    bool projectOpen = false;
    bool library = false;
    bool asmProject = false;
    std::string listing;
    bool session = false;
    TargetState target;
    std::set<CommandId> barEnabled;
    bool activeView = false;
    std::string activePath;
    bool ctrl = false;
    std::vector<int> groups; // trace statements, all disabled
};

// Owns the services, the command map and the router for one state. The callbacks capture this, so
// an instance must not be copied or moved once built.
struct RulesFrame {
    FakeBuildService build;
    FakeDebuggerService debugger;
    FakeDebugViewsService debugViews;
    FakeDeviceProgrammingService programmer;
    FakeDocumentationToolsService tools;
    ProfileSettings settings;
    ScriptedPrompt prompt;
    FakeEditorControl editor;
    // The callbacks read this copy at the time of the call, so changes to its project, view or
    // Ctrl fields take effect later too. The session, target, bar ids and trace groups were copied
    // into the fakes by the constructor, and changing them here afterwards does nothing.
    FrameState s;
    // Receives what the frame does through its own callbacks, as opposed to calls that go to a
    // service.
    std::vector<std::string> frameCalls;
    CommandTarget target;
    CommandRouter router;
    std::unique_ptr<FrameCommands> commands;

    explicit RulesFrame(const FrameState& state) : s(state) {
        build.sessionActive = s.session;
        debugger.target = s.target;
        debugViews.enabledCommands = s.barEnabled;
        for (int group : s.groups)
            debugger.trace.push_back({group, false});
        // The three references are required. The services assigned below are optional pointers,
        // and their commands are unavailable when these are left out.
        FrameCommandParts parts(build, settings, prompt);
        parts.debugger = &debugger;
        parts.debugViews = &debugViews;
        parts.programmer = &programmer;
        parts.tools = &tools;
        parts.projectOpen = [this] { return s.projectOpen; };
        parts.libraryMode = [this] { return s.library; };
        parts.assemblerProjectLoaded = [this] { return s.asmProject; };
        parts.assemblerListing = [this] { return s.listing; };
        parts.assemblerMemoryUseKnown = [] { return false; };
        parts.projectFolder = [] { return std::string("/p/"); };
        // The editor is handed out only with an active view; null is how the frame learns that
        // there is none.
        parts.activeEditor = [this] { return s.activeView ? &editor : nullptr; };
        parts.activeDocumentPath = [this] { return s.activePath; };
        // This stays false even in the row with a Wyx source, so the table helper has to tell that
        // case from the path.
        parts.activeSourceIsWyx = [] { return false; };
        parts.ctrlHeld = [this] { return s.ctrl; };
        parts.closeAssemblerProject = [this] { frameCalls.push_back("CloseAssemblerProject"); };
        parts.showNextStatement = [this] { frameCalls.push_back("ShowNextStatement"); };
        parts.pasteIntoActiveView = [this] { frameCalls.push_back("Paste"); };
        parts.runNavigator = [this](bool last) { frameCalls.push_back(last ? "Navigator last" : "Navigator"); };
        // The parts are moved into the command map, so each callback has to be set before this
        // point.
        commands = std::make_unique<FrameCommands>(std::move(parts));
        commands->AddTo(target.Commands());
        router.SetFrame(&target);
    }

    // Joins the lists service by service, with the frame's own calls first, so the result does not
    // show the order in time across services. That is enough for the table, where a row expects
    // one call at most.
    std::vector<std::string> AllCalls() const {
        std::vector<std::string> all = frameCalls;
        for (const auto* list : {&build.calls, &debugger.calls, &debugViews.calls, &programmer.calls, &tools.calls})
            all.insert(all.end(), list->begin(), list->end());
        return all;
    }
    // One character per trace statement in table order, so 010 means that just the second of three
    // is enabled.
    std::string Enabled() const {
        std::string flags;
        for (size_t i = 0; i < debugger.trace.size(); ++i)
            flags += debugger.trace[i].enabled ? '1' : '0';
        return flags;
    }
};

FrameState Project() {
    FrameState s;
    s.projectOpen = true;
    return s;
}
// A session implies an open project and a connected target. Running is set as the opposite of
// halted, so a row cannot describe both at once; chip 0 stands for no particular chip.
FrameState Session(bool halted, uint32_t chip = 0) {
    FrameState s = Project();
    s.session = true;
    s.target.connected = true;
    s.target.halted = halted;
    s.target.running = !halted;
    s.target.chipId = chip;
    return s;
}
// Works on a copy and returns it, which lets a table row derive its state from Project() or
// Session() in place. The auto parameter accepts a different lambda type for each row.
FrameState With(FrameState s, auto change) {
    change(s);
    return s;
}

} // namespace

// Each row sets up a state, asks for the command's state, runs the command and compares the calls.
TEST(FrameCommandRules, Table) {
    struct Case {
        const char* what;
        FrameState state;
        CommandId id;
        bool enabled;
        // The check mark as the router returns it, 1 for checked and 0 for not. Start target is
        // the row that expects 1, and it remains enabled in a running session.
        int check;
        // Empty for a disabled command, which proves that running it has no effect on the
        // services.
        std::vector<std::string> calls;
    };
    // Several commands translate the frame's id into one of the debug bar: 32786 asks for and
    // sends 10138, 32788 goes to 10135 and 32812 to 10134. The two sides can differ, as 32794 is
    // enabled by the bar's rule for 10330 but sent under its own id. Start target also accepts an
    // assembler program without a project, but not a path ending in .LIS, whatever the case of the
    // letters.
    const Case cases[] = {
        {"start target with a project", Project(), 32774, true, 0, {"StartTarget 0"}},
        {"start target in library mode", With(Project(), [](FrameState& s) { s.library = true; }), 32774, false, 0, {}},
        {"start target checked in a session", Session(true), 32774, true, 1, {"StartTarget 0"}},
        {"start target on the assembler program",
         With(FrameState{}, [](FrameState& s) { s.listing = "/a/prog.s"; }),
         32774,
         true,
         0,
         {"StartTarget 0"}},
        {"no start on a listing",
         With(FrameState{}, [](FrameState& s) { s.listing = "/a/prog.LIS"; }),
         32774,
         false,
         0,
         {}},
        {"step into follows the debug bar",
         With(Session(true), [](FrameState& s) { s.barEnabled = {10138}; }),
         32786,
         true,
         0,
         {"DebugBar 10138"}},
        {"step over refused by the debug bar", Session(true), 32787, false, 0, {}},
        {"go", With(Session(true), [](FrameState& s) { s.barEnabled = {10135}; }), 32788, true, 0, {"DebugBar 10135"}},
        {"kyv reset needs a connected target", Session(true), 32789, true, 0, {"DebugBar 10136"}},
        {"kyv reset without a session", Project(), 32789, false, 0, {}},
        {"serial link test follows the debug bar",
         With(Session(true, 0xCFFF), [](FrameState& s) { s.barEnabled = {32889}; }),
         32889,
         true,
         0,
         {"DebugBar 32889"}},
        {"serial link test refused by the debug bar", FrameState{}, 32889, false, 0, {}},
        {"wyx reset follows the debug bar",
         With(Session(true), [](FrameState& s) { s.barEnabled = {10333}; }),
         10333,
         true,
         0,
         {"DebugBar 10333"}},
        {"wyx reset refused by the debug bar", Session(true), 10333, false, 0, {}},
        {"the target choice has no handler: off", FrameState{}, 32784, false, 0, {}},
        {"audio log never", Project(), 32805, false, 0, {}},
        {"flag without a handler", Project(), 32809, false, 0, {}},
        {"device program with a project", Project(), 32810, true, 0, {"ProgramDevice"}},
        {"device program with an assembler project",
         With(FrameState{}, [](FrameState& s) { s.asmProject = true; }),
         32810,
         true,
         0,
         {"ProgramDevice"}},
        {"device program without either", FrameState{}, 32810, false, 0, {}},
        {"export device list always", FrameState{}, 32906, true, 0, {"ExportDeviceList"}},
        {"remove all kyv breakpoints",
         With(Session(true), [](FrameState& s) { s.barEnabled = {10133}; }),
         32817,
         true,
         0,
         {"DebugBar 10133"}},
        {"remove all wyx breakpoints by the bar's rule for 10330",
         With(Session(true), [](FrameState& s) { s.barEnabled = {10330}; }),
         32794,
         true,
         0,
         {"DebugBar 32794"}},
        {"toggle breakpoint",
         With(Project(), [](FrameState& s) { s.barEnabled = {10134}; }),
         32812,
         true,
         0,
         {"DebugBar 10134"}},
        {"float helper pastes into the active view",
         With(FrameState{}, [](FrameState& s) { s.activeView = true; }),
         32892,
         true,
         0,
         {"FloatHelper"}},
        {"table helper from a C source",
         With(Project(),
              [](FrameState& s) {
                  // The capital C checks that the extension is compared without regard to case.
                  // The source kind reaches the helper as its last number: 2 for this file, 8 for
                  // a .wyx file and 6 when no document is open.
                  s.activeView = true;
                  s.activePath = "/p/main.C";
              }),
         32894,
         true,
         0,
         {"TableHelper /p/ 2"}},
        {"table helper from a Wyx source",
         With(Project(),
              [](FrameState& s) {
                  s.activeView = true;
                  s.activePath = "/p/fx.wyx";
              }),
         32894,
         true,
         0,
         {"TableHelper /p/ 8"}},
        {"table helper without a document", Project(), 32894, true, 0, {"TableHelper /p/ 6"}},
        {"image importer from a C source",
         With(Project(),
              [](FrameState& s) {
                  // The importer is told both the kind of source and whether a view exists to take
                  // the result, hence the words C with view.
                  s.activeView = true;
                  s.activePath = "/p/gfx.c";
              }),
         32923,
         true,
         0,
         {"ImageImporter C with view"}},
        {"auto-detect board with a project", Project(), 191, true, 0, {"AutoDetectBoard"}},
        {"auto-detect board while debugging", Session(true), 191, false, 0, {}},
        {"auto-detect board without a project", FrameState{}, 191, false, 0, {}},
        {"find in files with a project", Project(), 32834, true, 0, {"FindInFiles"}},
        {"find in files without a project", FrameState{}, 32834, false, 0, {}},
        {"show next statement when halted", Session(true), 32839, true, 0, {"ShowNextStatement"}},
        {"show next statement while running", Session(false), 32839, false, 0, {}},
        {"pause on chip CFFF while running", Session(false, 0xCFFF), 10160, true, 0, {"DebugBar 10160"}},
        {"no pause on other chips", Session(false, 0xB730), 10160, false, 0, {}},
        {"step out by the bar's rule",
         With(Session(true), [](FrameState& s) { s.barEnabled = {32841}; }),
         32841,
         true,
         0,
         {"DebugBar 32841"}},
        {"run to cursor when halted", Session(true), 32843, true, 0, {"DebugBar 32843"}},
        {"run to cursor while running", Session(false), 32843, false, 0, {}},
        {"close assembler project",
         With(FrameState{}, [](FrameState& s) { s.asmProject = true; }),
         32852,
         true,
         0,
         {"CloseAssemblerProject"}},
        {"close assembler project with a project open",
         With(Project(), [](FrameState& s) { s.asmProject = true; }),
         32852,
         false,
         0,
         {}},
        {"report with a project", Project(), 32854, true, 0, {"ShowBuildReport"}},
        {"report in library mode", With(Project(), [](FrameState& s) { s.library = true; }), 32854, false, 0, {}},
        {"next list entry of the build pane", Project(), 32874, true, 0, {"GoToNextListEntry"}},
        {"previous item of the output pane", FrameState{}, 32875, true, 0, {"GoToPreviousItem"}},
        {"com port without a session", FrameState{}, 32876, true, 0, {"SelectComPort 0"}},
        {"com port in a session", Session(true), 32876, false, 0, {}},
        {"trap configuration on chip CFFF",
         With(Project(), [](FrameState& s) { s.target.chipId = 0xCFFF; }),
         32895,
         true,
         0,
         {"RunTrapConfiguration"}},
        {"trap configuration on other chips", Project(), 32895, false, 0, {}},
        {"verify firmware when halted", Session(true), 32896, true, 0, {"RunVerifyFirmware"}},
        {"verify firmware while running", Session(false), 32896, false, 0, {}},
        {"verify firmware halted without a project",
         With(FrameState{}, [](FrameState& s) { s.target.halted = true; }),
         32896,
         false,
         0,
         {}},
        {"navigator", FrameState{}, 32872, true, 0, {"Navigator"}},
        {"navigator from the last", FrameState{}, 32873, true, 0, {"Navigator last"}},
        {"trace statement source with Ctrl",
         With(FrameState{},
              [](FrameState& s) {
                  // Two statements make index 1 valid, and the id 5001 is 5000 plus that index.
                  // Ctrl changes the command from toggling the statement to opening its source, so
                  // no flag is touched.
                  s.groups = {1, 1};
                  s.ctrl = true;
              }),
         5001,
         true,
         0,
         {"GoToTraceStatementSource 1"}},
    };
    for (const Case& c : cases) {
        // A new frame per row starts with empty call lists and with flags that no earlier command
        // has changed.
        RulesFrame frame(c.state);
        // The state is taken before the command runs, because running it may change what a query
        // returns. The calls are collected after both, so a query that called a service in a
        // recorded way would fail the row.
        const CommandState state = frame.router.QueryState(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        EXPECT_EQ(state.check, c.check) << c.what;
        // Disabled commands are executed as well; the router or the map has to stop them, since
        // those rows expect no calls.
        frame.router.Execute(c.id);
        std::vector<std::string> calls = frame.AllCalls();
        // The build fake records more than the name for some calls.
        for (std::string& call : calls)
            if (call.starts_with("GoToNextListEntry"))
                call = "GoToNextListEntry";
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

// A tool can report a result to insert, but it can be pasted only where a view is active. Without
// a view the tool still runs and the result goes nowhere.
TEST(FrameCommandRules, ToolResultIsPastedOnlyWithAView) {
    for (bool view : {false, true}) {
        FrameState state;
        state.activeView = view;
        RulesFrame frame(state);
        // The fake tool does not ask for insertion by default, which is why the float helper row
        // of the table records no paste.
        frame.tools.insertResult = true;
        frame.router.Execute(32892);
        // Only the frame's own calls are compared here; the call to the tool is recorded in
        // another list.
        EXPECT_EQ(frame.frameCalls, view ? std::vector<std::string>{"Paste"} : std::vector<std::string>{});
    }
}

// The style file in use keeps its check mark when the menu asks for its items' states; a
// built-in style or an id beyond the files checks none.
TEST(FrameCommandRules, TheStyleFileInUseIsChecked) {
    // Serves just to lend its build service, settings and prompt. Its own command map is already
    // complete, so a second one with the style callbacks is built below and gets its own router.
    RulesFrame frame(FrameState{});
    FrameCommandParts parts(frame.build, frame.settings, frame.prompt);
    std::vector<std::string> chosen;
    parts.styleFiles = [] { return std::vector<std::string>{"mine", "theirs"}; };
    // The callback keeps a reference to chosen, which is declared before commands and therefore
    // outlives it.
    parts.setEditStyle = [&](const std::string& name) { chosen.push_back(name); };
    FrameCommands commands(std::move(parts));
    CommandTarget target;
    commands.AddTo(target.Commands());
    CommandRouter router;
    router.SetFrame(&target);
    // Changed after the command map was built, so the check mark has to follow the current
    // settings and not a copy taken at the start.
    frame.settings.editStyle = "theirs";
    // The items count up from 7270 in the order of styleFiles: mine is 7270, theirs is 7271, and
    // 7272 lies past the end of the list.
    EXPECT_EQ(router.QueryState(7270).check, 0);
    EXPECT_EQ(router.QueryState(7271).check, 1);
    EXPECT_EQ(router.QueryState(7272).check, 0);
    // A built-in style is stored with a leading star, so it matches no file name and 7271 loses
    // its mark.
    frame.settings.editStyle = "*Dark";
    EXPECT_EQ(router.QueryState(7271).check, 0);
    // Execution turns the id back into an entry of the list and passes on the name, here mine for
    // index 0.
    router.Execute(7270);
    EXPECT_EQ(chosen, std::vector<std::string>{"mine"});
}

TEST(FrameCommandRules, ComPortKeepsTheChoiceOnlyOnOk) {
    RulesFrame frame(FrameState{});
    // The dialog returns these values in both runs. Only its result differs, so a change in the
    // settings during the first run could come from nothing but a cancelled choice being kept.
    frame.debugger.comChosen = 3;
    frame.debugger.legacyChosen = true;
    frame.debugger.comDialogOk = false;
    frame.router.Execute(32876);
    EXPECT_EQ(frame.settings.com, 0);
    // The link speed is held by the command map and not by the settings, so it is checked apart
    // from the port and must follow the same rule.
    EXPECT_FALSE(frame.commands->LegacyLinkSpeed());
    frame.debugger.comDialogOk = true;
    frame.router.Execute(32876);
    EXPECT_EQ(frame.settings.com, 3);
    EXPECT_TRUE(frame.commands->LegacyLinkSpeed());
}

// Statement tables as groups per entry; the flags after the command, all starting disabled
// unless the row starts from "all enabled".
TEST(FrameCommandRules, TraceStatements) {
    struct Case {
        const char* what;
        // The group number of each entry. Entries of one group need not be adjacent, which
        // separates the commands for a whole group from those for a run.
        std::vector<int> groups;
        bool startEnabled;
        // The id carries both the action and the index: 5000 plus the index toggles, 5300 leaves
        // only that statement, 6000 only its group, 6300 switches a run off and 6600 switches it
        // on. The ids 5998 and 5999 disable or enable the whole table.
        CommandId id;
        const char* flags;
    };
    // A run starts at the chosen entry and ends with the last neighbour of the same group. With
    // groups 1 2 2 2 3, 6602 enables the entries 2 and 3 and leaves entry 1 off, although it has
    // the same group. With groups 1 2 1 2, 6003 picks group 2 from entry 3 and so keeps entries 1
    // and 3, adjacent or not.
    const Case cases[] = {
        {"toggle one", {1, 1, 2}, false, 5001, "010"},
        {"toggle back", {1, 1, 2}, true, 5001, "101"},
        {"only this statement", {1, 1, 2}, true, 5302, "001"},
        {"group run with neighbours in other groups", {1, 2, 3}, false, 6601, "010"},
        {"group run to the end of its group", {1, 2, 2, 2, 3}, false, 6602, "00110"},
        {"group run off", {1, 2, 2, 3}, true, 6301, "1001"},
        {"only the group", {1, 2, 1, 2}, true, 6003, "0101"},
        {"disable all", {1, 2}, true, 5998, "00"},
        {"enable all", {1, 2}, false, 5999, "11"},
        {"beyond the table", {1, 2}, false, 5302, "00"},
    };
    for (const Case& c : cases) {
        FrameState state;
        state.groups = c.groups;
        RulesFrame frame(state);
        // Replaces the disabled flags that the constructor gave the statements, so that rows about
        // switching off have something to switch off.
        for (auto& statement : frame.debugger.trace)
            statement.enabled = c.startEnabled;
        // This holds for an index past the end too: 5302 with two statements is enabled, but
        // running it changes no flag.
        EXPECT_TRUE(frame.router.QueryState(c.id).enabled) << c.what;
        frame.router.Execute(c.id);
        EXPECT_EQ(frame.Enabled(), c.flags) << c.what;
    }
}

// Just the required parts and an open project are given. The project matters, as it rules out a
// missing project as the reason why commands such as 32810 and 191 are off.
TEST(FrameCommandRules, WithoutEnginesTheirCommandsAreUnavailable) {
    FakeBuildService build;
    ProfileSettings settings;
    ScriptedPrompt prompt;
    FrameCommandParts parts(build, settings, prompt);
    parts.projectOpen = [] { return true; };
    FrameCommands commands(std::move(parts));
    CommandTarget frame;
    commands.AddTo(frame.Commands());
    CommandRouter router;
    router.SetFrame(&frame);
    for (CommandId id : {32786u, 32787u, 32788u, 32789u, 32810u, 32892u, 32895u, 32896u, 5000u, 191u, 7220u, 12001u})
        EXPECT_FALSE(router.QueryState(id).enabled) << id;
    // These two need none of the optional services. Library mode would turn both off, so a
    // libraryMode callback that was not set has to count as off and must not be called blindly.
    EXPECT_TRUE(router.QueryState(32774).enabled);
    EXPECT_TRUE(router.QueryState(32854).enabled);
}
