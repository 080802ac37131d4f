// The editors' library index in the frame: loaded again whenever the project model asks, its
// pages on the build pane's Info tab, the views' completion lists, call tips and hot spots over
// it, and the context menu's library and definition entries.
#include "platform/wx/WxPaneHost.h"
#include "shell/editor/CallTipText.h"
#include "shell/frame/FrameLibraryIndex.h"
#include "shell/frame/HeaderFilesIndex.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/markdown/CMarkdownComponent.h"

#include <cstdio>

namespace qor {

void CMainFrame::AttachLibraryIndex() {
    libraryIndex_ = std::make_unique<FrameLibraryIndex>(model_, sources_->Documents(), buildPane_->Model());
    libraryIndex_->reportRefused = [](const std::string& message) {
        std::fprintf(stderr, "qorlan: library index not loaded: %s\n", message.c_str());
    };
    model_.SetLibraryIndexLoader(libraryIndex_.get());
    buildPane_->WhenMade([this] { buildPane_->InfoViewer().SetDocPageGenerator(&libraryIndex_->DocPages()); });
    SourceViewContext& views = sources_->Views();
    views.libraryIndex = &libraryIndex_->Index();
    views.settings = &app_.Settings();
    views.timers = &timers_;
}

void CMainFrame::ShowDocumentation(const std::string& name) {
    if (name.empty() || !buildPane_->InfoViewer().GenerateDocPage(name))
        return;
    panes_->Show(BuildPane, true);
    buildPane_->Model().ShowInfoTab();
}

void CMainFrame::LocateInHeader(const std::string& word) {
    build_.ShowHeaderFilesIndex(word, libraryIndex_->Index());
}

void CMainFrame::GoToDefinition(const std::string& word) {
    buildPane_->Model().Debug().GotoSymbolDefinition(word);
}

void CMainFrame::FindInFiles(const std::string& word, const ProjectSearchOptions& options) {
    build_.FindInFiles(ProjectSearchRequest{word, options});
}

} // namespace qor
