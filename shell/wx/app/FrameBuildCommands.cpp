// The build commands of the menus and the tool bar, bound to the build service. Whether each is
// enabled or checked is the build's table (build/BuildCommandStates.h), asked with the frame's
// state of the moment; the handlers only forward.
#include "build/BuildCommandStates.h"
#include "shell/wx/app/MainFrame.h"

namespace qor {

void CMainFrame::AddBuildCommands() {
    CommandTable& t = Commands();
    auto context = [this] {
        BuildCommandContext c;
        c.projectLoaded = project_.ProjectOpen();
        c.sessionRunning = build_.DebugSessionActive();
        c.libraryMode = model_.Configuration().LibraryMode;
        c.editorViewActive = sources_ && sources_->ActiveDocument() != nullptr;
        return c;
    };
    for (int id : {BuildCommandId::StartTarget, BuildCommandId::BuildAndStart, BuildCommandId::BuildOnly,
                   BuildCommandId::CompileCurrent, BuildCommandId::RebuildAll}) {
        t.Update(static_cast<CommandId>(id), [context, id](CommandUi& ui) {
            const BuildCommandState state = BuildCommandStateFor(id, context());
            ui.Enable(state.enabled);
            if (id == BuildCommandId::StartTarget)
                ui.SetCheck(state.checked ? 1 : 0);
        });
    }
    t.On(BuildCommandId::StartTarget, [this](CommandId) { build_.StartTarget(0); });
    t.On(BuildCommandId::RebuildAll, [this](CommandId) { build_.RebuildAll(); });
    t.On(BuildCommandId::BuildOnly, [this](CommandId) { build_.BuildProject(false); });
    // The start after the build runs once the build's command has returned, as the start
    // message the source view posts does.
    t.On(BuildCommandId::BuildAndStart, [this](CommandId) {
        if (build_.BuildProject(false))
            timers_.Post([this] { build_.StartTarget(1); });
    });
    // F4 and Shift+F4 step through the build pane's current list while a project is open.
  for (const bool previous : {false, true})
    t.On(previous ? 32875 : 32874, [this, previous](CommandId) {
      if (project_.ProjectOpen()) build_.GoToNextListEntry(previous);
    });
  t.On(BuildCommandId::CompileCurrent, [this](CommandId) {
        if (CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr)
            build_.BuildSingleFile(document->Path());
    });
}

} // namespace qor
