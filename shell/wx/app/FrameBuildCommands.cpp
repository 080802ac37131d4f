// The build commands of the menus and the tool bar, bound to the build service and, for F7 and
// Ctrl+F7 from the editor, to the source view's build (shell/frame/SourceViewBuild.h); Start Target is
// the frame's command map's (shell/frame/FrameCommands.h). Whether each is enabled or checked is the
// build's table (buildsys/BuildCommandStates.h), asked with the frame's state of the moment; the
// handlers only forward.
#include "buildsys/BuildCommandStates.h"
#include "platform/wx/WxPaneHost.h"
#include "shell/frame/FrameAssemblerProject.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/dialogs/BuildReportDialog.h"
#include "shell/wx/documents/FindToolDialogs.h"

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
    // A program built without a project reports in the output pane (its Build tab); the
    // project's pane stays as the project's close left it.
    parts.programBuilt = [this](const StandaloneResult& result) {
        build_.SetStandaloneMemoryUse(result.memoryUse);
        if (assemblerProject_)
            assemblerProject_->ProgramBuilt(result);
    };
    parts.browse = [this] { return assemblerProject_ ? assemblerProject_->Browse() : nullptr; };
    sourceBuild_ = std::make_unique<SourceViewBuild>(std::move(parts));
    build_.SetFindInFilesWindows(
        [this]() -> std::optional<ProjectSearchRequest> {
            LruList& history = projectServices_->Histories().find;
            IEditorControl* editor = ActiveEditor();
            CFindDialog dialog(this, false, history, editor ? editor->GetSelectedText() : std::string());
            if (dialog.ShowModal() != QorDialog::IdOk)
                return std::nullopt;
            const FindInFilesChoice& choice = dialog.Choice();
            if (!choice.text.empty())
                history.Touch(choice.text);
            ProjectSearchRequest request;
            request.text = choice.text;
            request.options.matchCase = choice.matchCase;
            request.options.wholeWord = choice.wholeWord;
            request.options.includeFolders = choice.includePaths;
            request.options.skipIgnored = choice.skipIgnored;
            return request;
        },
        [this] {
            if (panes_)
                panes_->Show(BuildPane, true);
        });
    build_.SetReportWindow([this](const BuildReportRows& rows) {
        CReport report(this, rows, [this](const std::string& path) { OpenFile(path); });
        report.ShowModal();
    });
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
