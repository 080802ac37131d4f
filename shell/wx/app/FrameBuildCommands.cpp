// The build commands of the menus and the tool bar, bound to the build service and, for F7 and
// Ctrl+F7 from the editor, to the source view's build (shell/SourceViewBuild.h); Start Target is
// the frame's command map's (shell/FrameCommands.h). Whether each is enabled or checked is the
// build's table (build/BuildCommandStates.h), asked with the frame's state of the moment; the
// handlers only forward.
#include "build/BuildCommandStates.h"
#include "shell/wx/CBuildPane.h"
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
    for (int id : {BuildCommandId::BuildAndStart, BuildCommandId::BuildOnly, BuildCommandId::RebuildAll}) {
        t.Update(static_cast<CommandId>(id), [context, id](CommandUi& ui) {
            const BuildCommandState state = BuildCommandStateFor(id, context());
            ui.Enable(state.enabled);
        });
    }
    t.Update(BuildCommandId::CompileCurrent, [this, context](CommandUi& ui) {
        CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr;
        const std::string path = document ? document->Path() : std::string();
        const CompileCurrentFileItem item = CompileCurrentFileItemFor(
            path, project_.ProjectOpen(), project_.LibraryMode(), !path.empty() && project_.IsFileInProject(path));
        ui.SetText(item.text);
        ui.Enable(item.enabled && BuildCommandStateFor(BuildCommandId::CompileCurrent, context()).enabled);
    });

    SourceViewBuildParts parts(build_, sources_->Engines(), project_, prompt_, standaloneEnvironment_);
    parts.settings = [this] {
        AssembleSettings settings;
        settings.target = model_.Configuration().Profile;
        return settings;
    };
    // The start after the build runs once the build's command has returned.
    parts.postStartTarget = [this](int flag) { PostStartTarget(flag); };
    parts.programBuilt = [this](const StandaloneResult& result) {
        if (panes_)
            panes_->Show(BuildPane, true);
        buildPane_->Model().ShowBuildTab();
        if (assemblerProject_)
            assemblerProject_->ProgramBuilt(result);
    };
    parts.browse = [this] { return assemblerProject_ ? assemblerProject_->Browse() : nullptr; };
    sourceBuild_ = std::make_unique<SourceViewBuild>(std::move(parts));
    project_.symbolDirectoryHasModules = [this] { return sourceBuild_ && sourceBuild_->HasModules(); };
    auto activePath = [this] {
        CQorDoc* document = sources_ ? sources_->ActiveDocument() : nullptr;
        return document ? document->Path() : std::string();
    };
    t.On(BuildCommandId::RebuildAll, [this](CommandId) { build_.RebuildAll(); });
    t.On(BuildCommandId::BuildOnly,
         [this, activePath](CommandId) { sourceBuild_->BuildAndStart(false, activePath()); });
    t.On(BuildCommandId::BuildAndStart,
         [this, activePath](CommandId) { sourceBuild_->BuildAndStart(true, activePath()); });
    t.On(BuildCommandId::CompileCurrent, [this, activePath](CommandId) {
        if (const std::string path = activePath(); !path.empty())
            build_.BuildSingleFile(path);
    });
}

} // namespace qor
