// The build commands of the menus and the tool bar, bound to the build service (Start Target is
// the frame's command map's, shell/FrameCommands.h). Whether each is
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
    for (int id : {BuildCommandId::BuildAndStart, BuildCommandId::BuildOnly,
                   BuildCommandId::CompileCurrent, BuildCommandId::RebuildAll}) {
        t.Update(static_cast<CommandId>(id), [context, id](CommandUi& ui) {
            const BuildCommandState state = BuildCommandStateFor(id, context());
            ui.Enable(state.enabled);
        });
    }
    t.On(BuildCommandId::RebuildAll, [this](CommandId) { build_.RebuildAll(); });
    t.On(BuildCommandId::BuildOnly, [this](CommandId) { build_.BuildProject(false); });
    // The start after the build runs once the build's command has returned, as the start
    // message the source view posts does.
    t.On(BuildCommandId::BuildAndStart, [this](CommandId) {
        if (build_.BuildProject(false))
            PostStartTarget(1);
    });
  t.On(BuildCommandId::CompileCurrent, [this](CommandId) {
        if (CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr)
            build_.BuildSingleFile(document->Path());
    });
}

} // namespace qor
