// The frame's side of the source views' commands and context menu: the project and session state,
// the watch expression qualified by the debug information, the memory views of the debugger
// views, the build pane's watch list, and the configuration's include folders.
#include "common/Paths.h"
#include "debug/info/DebugInfo.h"
#include "debugviews/wx/CSymbolListView.h"
#include "shell/editor/CallTipText.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameLibraryIndex.h"
#include "shell/frame/HeaderFilesIndex.h"
#include "shell/services/DebugViewsServiceIf.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"

#include <algorithm>

namespace qor {

namespace {

// The function around the line when it has a local of that name; empty otherwise.
std::string FunctionWithLocal(const DebugInfo& info, const std::string& file, int line, const std::string& name) {
    const dbginfo::Function* function = info.FindFunctionAtLine(file, line);
    if (!function || !function->name)
        return {};
    const bool found = std::any_of(function->locals.begin(), function->locals.end(),
                                   [&](const dbginfo::Symbol& local) { return local.name && name == local.name; });
    return found ? function->name : std::string();
}

} // namespace

void CMainFrame::CompleteSourceMenu(SourceMenuState& state, const std::string& path, int line) {
    state.projectOpen = project_.ProjectOpen();
    state.assemblerProjectLoaded = !project_.AssemblerProjectName().empty();
    state.sessionRunning = build_.DebugSessionActive();
    if (state.projectOpen && !state.word.empty()) {
        const LibraryIndexNode* entry = FindCallTipEntry(libraryIndex_->Index(), state.word, false);
        state.libraryInfo = entry != nullptr;
        state.libraryHeader = entry && entry->kind == LibraryEntryKind::Function && LibraryPageOf(*entry);
        int32_t definitionLine = 0;
        uint32_t definitionAddress = 0;
        state.definitionFound =
            !buildPane_->Model().Debug().FindSymbolDefinition(state.word, definitionLine, definitionAddress).empty();
    }
    if (state.projectOpen && !state.word.empty() && state.watchExpression == state.word) {
        const std::string file = PathMakeRelative(path, project_.ProjectFolder());
        state.watchExpression = QualifyWatchExpression(
            state.word, false, -1, FunctionWithLocal(buildPane_->Model().Debug().Info(), file, line, state.word));
    }
}

bool CMainFrame::SessionRunning() const {
    return build_.DebugSessionActive();
}

void CMainFrame::OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) {
    if (DebugViewsServiceIf* views = frameCommands_ ? frameCommands_->DebugViews() : nullptr)
        views->OpenMemoryView(newWindow, expression);
    else
        prompt_.Beep();
}

void CMainFrame::AddToWatch(const std::string& expression) {
    if (!projectServices_)
        return;
    projectServices_->Watches().Add(expression);
    // The row shows now, not only after the next stop refreshes the list.
    if (watchView_)
        watchView_->Sync();
    buildPane_->Model().ShowWatchTab();
}

std::vector<std::string> CMainFrame::IncludeFolders() const {
    std::vector<std::string> folders;
    const PathExpander expand = [this](const std::string& text) { return model_.Variables().Expanded(text); };
    for (const std::string& folder : model_.Configuration().IncludeFolders)
        folders.push_back(PathMakeAbsolute(project_.ProjectFolder(), folder, expand));
    return folders;
}

bool CMainFrame::OpenFile(const std::string& path) {
    return app_.OpenDocumentFile(path) != 0;
}

} // namespace qor
