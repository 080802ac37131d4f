// The frame's command map over the services; see FrameCommands.h.
#include "shell/frame/FrameCommands.h"

#include "buildsys/BuildCommandStates.h"
#include "common/TextHelpers.h"
#include "debugviews/DebugBarModel.h"
#include "shell/app/ProfileSettings.h"
#include "shell/editor/EditorControl.h"
#include "shell/frame/TraceStatementCommands.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/DebugViewsServiceIf.h"
#include "shell/services/DebuggerServiceIf.h"
#include "shell/services/DeviceProgrammingServiceIf.h"
#include "shell/services/DocumentationToolsServiceIf.h"

namespace qor {

namespace id = FrameCommandId;

// Fills the command table with handlers and enable rules that forward to the build, debugger,
// debug-views, programming and documentation services. Most optional services and actions are
// tested while the table is filled, so they must be set before AddTo; a debugger may follow later
// through AttachDebugger. State such as an open project or a running session is asked again on
// each command or menu update. The lambdas hold this object's address and raw service pointers, so
// both must outlive the table.
bool FrameCommands::SessionActive() const {
    return parts_.build.DebugSessionActive();
}

void FrameCommands::OnStartTargetMessage(int flag) {
    parts_.build.StartTarget(flag);
}

bool FrameCommands::OnFocusEditorMessage() {
    IEditorControl* editor = parts_.activeEditor ? parts_.activeEditor() : nullptr;
    if (!editor)
        return false;
    editor->SetFocus();
    return true;
}

// The last dot counts only when it lies after the last slash of either kind: "src.c/readme" has
// its dot at 3 and its slash at 5, so it has no extension and gives Other. Case is ignored, so
// "MAIN.C" is a C source.
int FrameCommands::TableTypeFor(const std::string& documentPath) {
    const size_t dot = documentPath.rfind('.');
    const size_t slash = documentPath.find_last_of("/\\");
    if (documentPath.empty() || dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return static_cast<int>(TableHelperType::Other);
    const std::string extension = documentPath.substr(dot + 1);
    if (StrEqualNoCase(extension, "c"))
        return static_cast<int>(TableHelperType::CSource);
    if (StrEqualNoCase(extension, "wyx"))
        return static_cast<int>(TableHelperType::WyxSource);
    return static_cast<int>(TableHelperType::Other);
}

// The rule is asked through a temporary CommandUi carrying ruleId, and its enabled and check
// states are then copied to the real item. That lets a menu command follow the rule of a different
// bar button. The bar pointer is used unchecked, so callers must have tested debugViews.
void FrameCommands::RouteToDebugBar(CommandTable& t, CommandId commandId, CommandId barId, CommandId ruleId) {
    DebugViewsServiceIf* bar = parts_.debugViews;
    t.On(commandId, [bar, barId](CommandId) { bar->RunDebugBarCommand(barId); });
    t.Update(commandId, [bar, ruleId](CommandUi& ui) {
        CommandUi barUi(ruleId);
        bar->UpdateDebugBarCommand(barUi);
        ui.Enable(barUi.Enabled());
        ui.SetCheck(barUi.Check());
    });
}

void FrameCommands::AddBreakpointToggle(CommandTable& t, CommandId commandId) {
    DebugViewsServiceIf* bar = parts_.debugViews;
    // The choice is made at each key press, not when the table is filled, so the same entry serves
    // before, during and after a session. Without a caret action the bar takes the command in both
    // cases.
    t.On(commandId, [this, bar](CommandId) {
        if (SessionActive() || !parts_.toggleBreakpointAtCaret)
            bar->RunDebugBarCommand(DebugBarCommandId::ToggleBreakpointButton);
        else
            parts_.toggleBreakpointAtCaret();
    });
    t.Update(commandId, [this, bar](CommandUi& ui) {
        // Mirrors the handler's choice: outside a session the caret action needs just an active
        // editor, and the bar's rule is not asked.
        if (!SessionActive() && parts_.toggleBreakpointAtCaret) {
            ui.Enable(parts_.activeEditor && parts_.activeEditor() != nullptr);
            return;
        }
        CommandUi barUi(DebugBarCommandId::ToggleBreakpointButton);
        bar->UpdateDebugBarCommand(barUi);
        ui.Enable(barUi.Enabled());
        ui.SetCheck(barUi.Check());
    });
}

void FrameCommands::AddTo(CommandTable& t) {
    AddDebugCommands(t);
    AddToolCommands(t);
    AddStyleAndMenuCommands(t);
    AddSearchCommands(t);

    // F4 and Shift+F4: the build pane's lists with a project, else the output pane's.
    for (const bool previous : {false, true}) {
        // An open project takes precedence over the output pane. The direction is captured by
        // value because the loop variable is gone when the command runs.
        t.On(previous ? id::PreviousListEntry : id::NextListEntry, [this, previous](CommandId) {
            if (Ask(parts_.projectOpen))
                parts_.build.GoToNextListEntry(previous);
            else if (parts_.debugViews)
                parts_.debugViews->GoToNextItem(previous);
        });
    }
    // Here too the project's search comes first; the output pane's is used only when no project is
    // open and an assembler project is loaded.
    t.On(id::FindInFiles, [this](CommandId) {
        if (Ask(parts_.projectOpen))
            parts_.build.FindInFiles();
        else if (Ask(parts_.assemblerProjectLoaded) && parts_.outputPaneFindInFiles)
            parts_.outputPaneFindInFiles();
    });
    t.Update(id::FindInFiles,
             [this](CommandUi& ui) { ui.Enable(Ask(parts_.projectOpen) || Ask(parts_.assemblerProjectLoaded)); });
    t.On(id::BuildReport, [this](CommandId) { parts_.build.ShowBuildReport(); });
    // With a project open, library mode alone decides, and a report is offered outside it. Without
    // one, a stand-alone program must have been assembled so that its memory use is known.
    t.Update(id::BuildReport, [this](CommandUi& ui) {
        ui.Enable(Ask(parts_.projectOpen) ? !Ask(parts_.libraryMode) : Ask(parts_.assemblerMemoryUseKnown));
    });
    if (parts_.closeAssemblerProject) {
        t.On(id::CloseAssemblerProject, [this](CommandId) { parts_.closeAssemblerProject(); });
        // An open project disables this even while an assembler project is still loaded.
        t.Update(id::CloseAssemblerProject,
                 [this](CommandUi& ui) { ui.Enable(!Ask(parts_.projectOpen) && Ask(parts_.assemblerProjectLoaded)); });
    }
    if (parts_.runNavigator) {
        t.On(id::NextDocument, [this](CommandId) { parts_.runNavigator(false); });
        t.On(id::PreviousDocument, [this](CommandId) { parts_.runNavigator(true); });
    }
}

void FrameCommands::AddDebugCommands(CommandTable& t) {
    // The menu command passes flag 0, whereas the posted message hands on whatever flag it was
    // given.
    t.On(id::StartTarget, [this](CommandId) { parts_.build.StartTarget(0); });
    t.Update(id::StartTarget, [this](CommandUi& ui) {
        // The state is worked out by the shared build-command rules from this snapshot. The
        // listing path lets them judge a program that is debugged without a project; it stays
        // empty when the frame gives no query.
        BuildCommandContext c;
        c.projectLoaded = Ask(parts_.projectOpen);
        c.sessionRunning = SessionActive();
        c.libraryMode = Ask(parts_.libraryMode) ? 1 : 0;
        c.debugDocumentPath = parts_.assemblerListing ? parts_.assemblerListing() : std::string();
        const BuildCommandState state = BuildCommandStateFor(BuildCommandId::StartTarget, c);
        ui.Enable(state.enabled);
        ui.SetCheck(state.checked ? 1 : 0);
    });
    // The audio log is never offered.
    for (CommandId never : {id::AudioLogStart, id::AudioLogStop})
        t.Update(never, [](CommandUi& ui) { ui.Enable(false); });

    if (parts_.debugViews) {
        RouteToDebugBar(t, id::StepInto, DebugBarCommandId::StepIntoButton, DebugBarCommandId::StepIntoButton);
        RouteToDebugBar(t, id::StepOver, DebugBarCommandId::StepOverButton, DebugBarCommandId::StepOverButton);
        RouteToDebugBar(t, id::Go, DebugBarCommandId::GoButton, DebugBarCommandId::GoButton);
        // The menu command and the bar's own button get identical handlers and rules, so they
        // can't drift apart.
        AddBreakpointToggle(t, id::ToggleBreakpoint);
        AddBreakpointToggle(t, DebugBarCommandId::ToggleBreakpointButton);
        RouteToDebugBar(t, id::KyvRemoveAllBreakpoints, DebugBarCommandId::RemoveAllKyvButton,
                        DebugBarCommandId::RemoveAllKyvButton);
        RouteToDebugBar(t, DebugBarCommandId::RemoveAllKyvButton, DebugBarCommandId::RemoveAllKyvButton,
                        DebugBarCommandId::RemoveAllKyvButton);
        // This command runs under its own id but borrows the enable rule of the bar's remove-all
        // button for the Wyx program, unlike its neighbours, whose run and rule ids agree.
        RouteToDebugBar(t, id::WyxRemoveAllBreakpoints, id::WyxRemoveAllBreakpoints,
                        DebugBarCommandId::RemoveAllWyxProgramBreakpoints);
        RouteToDebugBar(t, id::StepOut, id::StepOut, id::StepOut);
        RouteToDebugBar(t, DebugBarCommandId::WyxReset, DebugBarCommandId::WyxReset, DebugBarCommandId::WyxReset);
        RouteToDebugBar(t, id::LinkTest, id::LinkTest, id::LinkTest);
        // Without a frame of its own to show it, the next statement is the bar's run control's.
        if (!parts_.showNextStatement)
            RouteToDebugBar(t, id::ShowNextStatement, id::ShowNextStatement, id::ShowNextStatement);
    }
    // Without a debugger these ids are left out of the table for now, and AttachDebugger adds them
    // later.
    if (parts_.debugger)
        AddDebuggerCommands(t);
}

// The pointer is stored first because AddDebuggerCommands reads it from parts_. Meant for a table
// filled without a debugger: since the first entry for an id wins, handlers added earlier would
// keep the debugger they captured.
void FrameCommands::AttachDebugger(DebuggerServiceIf& debugger, CommandTable& t) {
    parts_.debugger = &debugger;
    AddDebuggerCommands(t);
}

// These commands run through the bar but are enabled from the debugger's target state. The bar's
// block is skipped when there are no debug views, while the COM port, trap, firmware and trace
// entries need only the debugger.
void FrameCommands::AddDebuggerCommands(CommandTable& t) {
    DebuggerServiceIf* debugger = parts_.debugger;
    if (DebugViewsServiceIf* bar = parts_.debugViews) {
        t.On(id::KyvReset, [bar](CommandId) { bar->RunDebugBarCommand(DebugBarCommandId::KyvResetButton); });
        t.Update(id::KyvReset,
                 [this, debugger](CommandUi& ui) { ui.Enable(SessionActive() && debugger->Target().connected); });
        t.On(DebugBarCommandId::KyvPause, [bar](CommandId) { bar->RunDebugBarCommand(DebugBarCommandId::KyvPause); });
        t.Update(DebugBarCommandId::KyvPause, [this, debugger](CommandUi& ui) {
            // Target() is read once, so the running flag and the chip id come from the same
            // snapshot. Pausing is offered only for the chip whose Kyv core can be paused.
            const TargetState target = debugger->Target();
            ui.Enable(SessionActive() && target.running && target.chipId == TrapChipId);
        });
        t.On(id::RunToCursor, [bar](CommandId) { bar->RunDebugBarCommand(id::RunToCursor); });
        // Needs a halted target, and is refused while the active source is a Wyx program.
        t.Update(id::RunToCursor, [this, debugger](CommandUi& ui) {
            ui.Enable(SessionActive() && debugger->Target().halted && !Ask(parts_.activeSourceIsWyx));
        });
    }
    // AddDebugCommands routes this id to the bar only when this action is empty, so the two
    // registrations exclude each other.
    if (parts_.showNextStatement) {
        t.On(id::ShowNextStatement, [this](CommandId) { parts_.showNextStatement(); });
        t.Update(id::ShowNextStatement,
                 [this, debugger](CommandUi& ui) { ui.Enable(SessionActive() && debugger->Target().halted); });
    }
    t.On(id::ComPort, [this, debugger](CommandId) {
        // The dialog works on copies that are written back only when it reports success. If the
        // port is 3 and the user picks 5 but cancels, the settings still say 3 and the link speed
        // choice is unchanged.
        int com = parts_.settings.com;
        bool legacy = legacyLinkSpeed_;
        if (!debugger->SelectComPort(com, legacy))
            return;
        parts_.settings.com = com;
        legacyLinkSpeed_ = legacy;
    });
    // The port can't be changed while a session is running.
    t.Update(id::ComPort, [this](CommandUi& ui) { ui.Enable(!SessionActive()); });
    t.On(id::TrapConfiguration, [debugger](CommandId) { debugger->RunTrapConfiguration(); });
    t.Update(id::TrapConfiguration, [this, debugger](CommandUi& ui) {
        ui.Enable(Ask(parts_.projectOpen) && debugger->Target().chipId == TrapChipId);
    });
    t.On(id::VerifyFirmware, [debugger](CommandId) { debugger->RunVerifyFirmware(); });
    t.Update(id::VerifyFirmware,
             [this, debugger](CommandUi& ui) { ui.Enable(Ask(parts_.projectOpen) && debugger->Target().halted); });
    // The range may hold ids that are not trace statements, so each is checked before it runs. The
    // Ctrl key is read when the command arrives, since it alters that one run.
    t.OnRange(FirstTraceCommand, LastTraceCommand, [this, debugger](CommandId command) {
        if (IsTraceStatementCommand(command))
            RunTraceStatementCommand(*debugger, command, Ask(parts_.ctrlHeld));
    });
}

void FrameCommands::AddToolCommands(CommandTable& t) {
    if (DeviceProgrammingServiceIf* programmer = parts_.programmer) {
        t.On(id::DeviceProgram, [programmer](CommandId) { programmer->ProgramDevice(); });
        // A project of either kind will do here, while board detection below needs a real project
        // and no session.
        t.Update(id::DeviceProgram,
                 [this](CommandUi& ui) { ui.Enable(Ask(parts_.projectOpen) || Ask(parts_.assemblerProjectLoaded)); });
        t.On(id::ExportDeviceList, [programmer](CommandId) { programmer->ExportDeviceList(); });
        t.On(id::AutoDetectBoard, [programmer](CommandId) { programmer->AutoDetectBoard(); });
        t.Update(id::AutoDetectBoard,
                 [this](CommandUi& ui) { ui.Enable(Ask(parts_.projectOpen) && !SessionActive()); });
    }
    if (DocumentationToolsServiceIf* tools = parts_.tools) {
        // A tool that leaves its result on the clipboard has it pasted into the source view that
        // was active when it started.
        auto pasteWhen = [this](bool insert, bool viewActive) {
            if (insert && viewActive && parts_.pasteIntoActiveView)
                parts_.pasteIntoActiveView();
        };
        // These helpers are copied into the handlers below, because the locals themselves end with
        // this method.
        auto activePath = [this] { return parts_.activeDocumentPath ? parts_.activeDocumentPath() : std::string(); };
        auto viewActive = [this] { return parts_.activeEditor && parts_.activeEditor() != nullptr; };
        t.On(id::FloatHelper, [tools, pasteWhen, viewActive](CommandId) {
            // Taken before the tool runs, because its window may change which view is active by
            // the time it returns.
            const bool active = viewActive();
            pasteWhen(tools->RunFloatHelper(), active);
        });
        t.On(id::TableHelper, [this, tools, pasteWhen, viewActive, activePath](CommandId) {
            const bool active = viewActive();
            // With no active view an empty path is passed, which gives the Other type.
            const auto type = static_cast<TableHelperType>(TableTypeFor(active ? activePath() : std::string()));
            const std::string folder = parts_.projectFolder ? parts_.projectFolder() : std::string();
            pasteWhen(tools->RunTableHelper(folder, type), active);
        });
        t.On(id::ImageImporter, [this, tools, pasteWhen, viewActive, activePath](CommandId) {
            const bool active = viewActive();
            // The path is looked at only when a view is active; without one the importer is told
            // that the target is not a C source.
            const bool cSource = active && TableTypeFor(activePath()) == static_cast<int>(TableHelperType::CSource);
            pasteWhen(tools->RunImageImporter(cSource, parts_.activeEditor ? parts_.activeEditor() : nullptr), active);
        });
    }
}

void FrameCommands::AddStyleAndMenuCommands(CommandTable& t) {
    // Both callbacks are needed: one lists the files and the other applies the choice.
    if (parts_.styleFiles && parts_.setEditStyle) {
        t.OnRange(FrameMenuCommand::FirstStyleFile, FrameMenuCommand::LastStyleFile, [this](CommandId command) {
            const std::vector<std::string> files = parts_.styleFiles();
            // The id's offset from the first style command is the position in the list. The list
            // is fetched afresh and may be shorter than the menu was, so with two files the third
            // id gives index 2 and is ignored.
            const size_t index = command - FrameMenuCommand::FirstStyleFile;
            if (index < files.size())
                parts_.setEditStyle(files[index]);
        });
        // The menu item of the style file in use keeps its mark when the menu updates itself.
        t.UpdateRange(FrameMenuCommand::FirstStyleFile, FrameMenuCommand::LastStyleFile, [this](CommandUi& ui) {
            // The mark compares names rather than positions, so it stays right when the list
            // changes order. Ids past the end of the list are unchecked.
            const std::vector<std::string> files = parts_.styleFiles();
            const size_t index = ui.Id() - FrameMenuCommand::FirstStyleFile;
            ui.SetCheck(index < files.size() && files[index] == parts_.settings.editStyle ? 1 : 0);
        });
    }
    if (parts_.editStyles)
        t.On(FrameMenuCommand::EditStyles, [this](CommandId) { parts_.editStyles(); });
    if (parts_.openDocumentation)
        t.OnRange(FrameMenuCommand::FirstDocumentation, FrameMenuCommand::LastDocumentation,
                  [this](CommandId command) { parts_.openDocumentation(command); });
    if (parts_.startTool)
        t.OnRange(FrameMenuCommand::FirstTool, FrameMenuCommand::LastTool,
                  [this](CommandId command) { parts_.startTool(command); });
    // The style switches; Highlight API then marks the library names in every view again.
    struct Toggle {
        CommandId id;
        // A member pointer lets one handler serve several settings; the object is supplied when
        // the command runs.
        int32_t ProfileSettings::*value;
    };
    // Capturing this reference by reference binds the handlers to the settings object itself, so
    // they stay valid after this method returns. The loop's toggle is copied instead, since it
    // ends with each pass.
    ProfileSettings& s = parts_.settings;
    for (Toggle toggle : {Toggle{7221, &ProfileSettings::autoComplete}, Toggle{7222, &ProfileSettings::autoCallTip},
                          Toggle{7223, &ProfileSettings::autoDoc}, Toggle{7224, &ProfileSettings::apiHighlight}}) {
        t.On(toggle.id, [this, &s, toggle](CommandId) {
            // Any nonzero value counts as on, so 5 turns into 0 and the next press gives 1.
            s.*toggle.value = s.*toggle.value ? 0 : 1;
            // Called after the flip, so that views which mark names again read the new value.
            if (toggle.id == 7224 && parts_.apiHighlightChanged)
                parts_.apiHighlightChanged();
        });
        t.Update(toggle.id, [&s, toggle](CommandUi& ui) { ui.SetCheck(s.*toggle.value != 0); });
    }
}

void FrameCommands::AddSearchCommands(CommandTable& t) {
    // Both directions share search_, the same object that Search() hands out, so a search set
    // there is what these commands repeat. The editor is looked up at each press and may be null.
    for (const bool reverse : {false, true}) {
        t.On(reverse ? id::FindPrevious : id::FindNext, [this, reverse](CommandId) {
            search_.FindNext(parts_.activeEditor ? parts_.activeEditor() : nullptr, reverse, parts_.prompt);
        });
    }
}

} // namespace qor
