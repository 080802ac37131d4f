/*
 * Keeps the open source documents and their notebook tabs in step, and answers what documents and
 * views ask of the frame. The document template calls CreateView and DestroyViews as documents
 * come and go, and the other calls find a document's page by searching the notebook's tabs, so no
 * separate table of pages has to be kept. Questions about the project or the debug session are
 * passed on to the services given at construction. The frame hooks in through optional callbacks,
 * which are tested before use; those copied into a view must be set before that view is made.
 */
#include "shell/wx/app/FrameDocuments.h"

#include "buildsys/SourceDocuments.h"
#include "common/Paths.h"
#include "platform/wx/WxText.h"
#include "shell/wx/app/QorApp.h"

#include <cstdio>
#include <wx/filedlg.h>
#include <wx/frame.h>

namespace qor {

namespace {
// Status-bar fields count from 0, so this is the second one.
constexpr int LineStatusField = 1;
} // namespace

// Members are initialised in the order the class declares them: files_ and dialogs_ come before
// documents_, and the engines, tags and context, which take *documents_, come after it. Keep that
// order in the class when adding members.
FrameDocuments::FrameDocuments(wxWindow* frame, WxDocumentRegistry& tabs, FrameProjectIf& project,
                               BuildServiceIf& build, PromptIf& prompt)
    : frame_(frame), tabs_(tabs), project_(project), build_(build), prompt_(prompt), dialogs_(frame),
      documents_(std::make_unique<CQorMultiDocTemplate>(*this, *this, prompt, files_)), engines_(*documents_),
      tagA_(EditorMarker::TagA, *documents_), tagB_(EditorMarker::TagB, *documents_),
      context_(*documents_, *this, nullptr, &tagA_, &tagB_) {
    // Only a wxFrame gets the line display; with another kind of window lineStatus_ stays null and
    // ShowLineInStatusBar does nothing.
    if (auto* withStatusBar = dynamic_cast<wxFrame*>(frame))
        lineStatus_ = std::make_unique<WxDeferredStatusText>(withStatusBar, LineStatusField);
}

FrameDocuments::~FrameDocuments() {
    // The documents go first: closing them takes their tabs away.
    documents_.reset();
}

// The cast gives null both for a null page and for a page that is not a source view, so callers
// need only one test.
WxSourceView* FrameDocuments::ViewOf(wxWindow* page) const {
    return dynamic_cast<WxSourceView*>(page);
}

std::vector<WxSourceView*> FrameDocuments::Pages() const {
    std::vector<WxSourceView*> views;
    for (wxWindow* page : tabs_.Pages())
        if (WxSourceView* view = ViewOf(page))
            views.push_back(view);
    return views;
}

CQorDoc* FrameDocuments::ActiveDocument() const {
    WxSourceView* view = ViewOf(tabs_.ActivePage());
    return view ? view->Document() : nullptr;
}

CQorView* FrameDocuments::ActiveView() const {
    WxSourceView* view = ViewOf(tabs_.ActivePage());
    return view ? view->View() : nullptr;
}

// Compares document addresses, not paths, and returns null for a document that has no tab.
WxSourceView* FrameDocuments::PageOf(const CQorDoc& document) const {
    for (WxSourceView* view : Pages())
        if (view->Document() == &document)
            return view;
    return nullptr;
}

// The style and the find tools are given to the view before its tab opens, so it is set up by the
// time it can be shown. tabsChanged runs last, when the new tab can already be found.
CScintillamfcView* FrameDocuments::CreateView(CQorDoc& document) {
    auto* page = new WxSourceView(tabs_.Notebook(), document, *documents_, dialogs_, context_);
    page->View()->SetEditStyle(editStyle);
    if (openFindTools)
        page->View()->SetFindTools(openFindTools);
    tabs_.Open(page, page->View(), document.Title());
    // A document opened comes in front of the recently-used ring at once: its editor gets the
    // focus (which orders the ring too) only when the window system gives it to the frame.
    if (!DocumentOrderHeld(context_))
        document.MakeMostRecent(documents_->Recent());
    if (tabsChanged)
        tabsChanged();
    return page->View();
}

// A document without a tab is left alone, and tabsChanged does not run for it.
void FrameDocuments::DestroyViews(CQorDoc& document) {
    WxSourceView* page = PageOf(document);
    if (!page)
        return;
    page->Detach();
    tabs_.Close(page);
    if (tabsChanged)
        tabsChanged();
}

void FrameDocuments::ActivateView(CQorDoc& document) {
    if (WxSourceView* page = PageOf(document))
        tabs_.Activate(page);
}

void FrameDocuments::TitleChanged(CQorDoc& document) {
    if (WxSourceView* page = PageOf(document))
        tabs_.SetTitle(page, document.Title());
    // Runs even if the document has no tab.
    if (titleChanged)
        titleChanged();
}

std::string FrameDocuments::OutputImageBaseName() const {
    return project_.ProjectOpen() ? PathBaseName(project_.LinkedListingPath()) : std::string();
}

void FrameDocuments::StopDebugSession() {
    if (build_.DebugSessionActive())
        build_.StartTarget(0);
}

void FrameDocuments::BoardDefinitionSaved(const std::string& path) {
    if (reloadBoards)
        reloadBoards();
    prompt_.SetStatusText("Board definition " + PathFileName(path) + " saved");
}

void FrameDocuments::SourceClosing(const std::string& path) {
    project_.OnAssemblerSourceClosed(path);
}

void FrameDocuments::OfferRecentFile(const std::string& path) {
    if (offerRecentFile)
        offerRecentFile(path);
}

// An empty result means the user cancelled.
std::string FrameDocuments::ChooseSaveAsPath(const std::string& currentPath, const std::string& initialFolder,
                                             const char* filter, const char* defaultExtension) {
    wxFileDialog dialog(frame_, "Save As", ToWx(initialFolder), ToWx(PathFileName(currentPath)), DialogFilter(filter),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::string path = FromWx(dialog.GetPath());
    // The default extension is given without its dot: with "c", the name "main" becomes "main.c",
    // while "main.h" stays as typed.
    if (PathExtension(path).empty())
        path += std::string(".") + defaultExtension;
    return path;
}

void FrameDocuments::SetupSourceView(CQorDoc& document) {
    // Passes the current session state to the free function of the same name; the `::qor::` is
    // needed because this method hides it and would otherwise be the one looked up.
    SourceViewState state;
    state.debugSessionRunning = build_.DebugSessionActive();
    ::qor::SetupSourceView(engines_, document.Path(), state);
}

std::vector<BuildMessageMark> FrameDocuments::BuildMessagesFor(const std::string& path) {
    return buildMessages ? buildMessages(path) : std::vector<BuildMessageMark>{};
}

void FrameDocuments::ShowLineInStatusBar(int line) {
    if (lineStatus_)
        lineStatus_->Set("  line: " + std::to_string(line + 1));
}

} // namespace qor
