// The frame's side of the project load and save.
#include "shell/wx/app/FrameProjectServices.h"

#include "platform/wx/WxText.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/project/QorProjectTree.h"

#include <wx/sizer.h>
#include <wx/utils.h>

namespace qor {

namespace {

// Connects the project code to the frame's tabs and build pane through one bundle of services, in
// which this object serves as both the windows side and the pane side. A load calls Restored to
// put the tabs and the recently-used ring in order, and a save reads that ring back through
// OpenWindows. FillProjectTree replaces the tree window, which SelectedTreeItem and DescribeTree
// reach through the shared tree_ pointer, null while no tree is shown.
constexpr int ProjectTreeId = 1468;

} // namespace

// The class declares services_ last, so the members handed to it here are already constructed;
// moving it up would pass on members not yet built.
FrameProjectServices::FrameProjectServices(wxWindow* frame, FrameDocuments& sources, WxDocumentRegistry& tabs,
                                           CBuildPane& pane, ProjectModel& model, PromptIf& prompt,
                                           SettingsStore& profile, const std::string& configFolder)
    : frame_(frame), sources_(sources), tabs_(tabs), pane_(pane), model_(model),
      images_(prompt), services_{prompt,       files_,   boards_,   images_, sources.Engines(), *this,   tags_,
                                 breakpoints_, watches_, debugger_, *this,   &histories_,       &profile} {
    boards_.SetConfigFolder(configFolder);
    // Runs at each call, so the board list gets the files of the project open then, not those at
    // construction.
    boards_.projectFiles = [this] { return ProjectBoardFiles(model_); };
    debugger_.showTraceTab = [this](bool shown) { pane_.ShowTraceTabPage(shown); };
}

// Needs one EndRestore for each call: wx counts both busy cursors and freezes, so a missed end
// leaves the frame unpainted and the cursor busy.
void FrameProjectServices::BeginRestore() {
    wxBeginBusyCursor();
    frame_->Freeze();
}

void FrameProjectServices::EndRestore() {
    frame_->Thaw();
    frame_->Refresh();
    wxEndBusyCursor();
}

// The windows open from the last line to the first: each goes in front of the tabs and of the
// recently-used ring, so that both end in the order of the file.
void FrameProjectServices::Restored(const std::string& path, int32_t anchor, int32_t caret) {
    CQorMultiDocTemplate& documents = sources_.Documents();
    CQorDoc* document = documents.FindDocument(path);
    if (!document)
        return;
    document->MakeMostRecent(documents.Recent());
    CScintillamfcView* view = document->GetFirstView();
    for (WxSourceView* page : sources_.Pages()) {
        if (page->View() != view)
            continue;
        wxAuiNotebook* notebook = tabs_.Notebook();
        const int index = notebook->GetPageIndex(page);
        // Skips a page already in front (0) and one the notebook does not hold (wxNOT_FOUND, -1).
        if (index > 0) {
            // Read before the removal, which drops the caption along with the tab.
            const wxString text = notebook->GetPageText(static_cast<size_t>(index));
            // RemovePage only detaches the page and keeps its window alive, so it can go back in.
            // With tabs B, C, A, restoring A takes it from index 2 to 0 and gives A, B, C.
            notebook->RemovePage(static_cast<size_t>(index));
            notebook->InsertPage(0, page, text, true);
        }
        tabs_.Activate(page);
    }
    // A negative position means none to restore, and the view keeps the selection it has.
    if (view && anchor >= 0 && caret >= 0)
        view->Editor().SetSelection(anchor, caret);
}

std::vector<ProjectWindow> FrameProjectServices::OpenWindows() const {
    std::vector<ProjectWindow> windows;
    CQorDoc* head = sources_.Documents().Recent().Head();
    CQorDoc* document = head;
    // The ring closes on its head; its length bounds the walk.
    for (size_t left = sources_.Documents().Documents().size(); document && left > 0; --left) {
        // A document without a path is left out but still uses up one step of the bound.
        if (!document->Path().empty()) {
            ProjectWindow window;
            window.path = document->Path();
            if (CScintillamfcView* view = document->GetFirstView()) {
                window.hasView = true;
                window.selectionStart = view->Editor().GetSelectionStart();
                window.selectionEnd = view->Editor().GetSelectionEnd();
            }
            windows.push_back(window);
        }
        document = document->OlderDocument();
        if (document == head)
            break;
    }
    return windows;
}

void FrameProjectServices::ShowProjectName(const std::string& name) {
    pane_.ShowProjectName(name);
}

void FrameProjectServices::ShowCurrentConfig(const std::string& name) {
    pane_.ShowCurrentConfig(name);
}

void FrameProjectServices::ClearBuildOutput() {
    pane_.Model().ClearBuildLog();
}

void FrameProjectServices::ShowInfoRootPage() {
    pane_.ShowInfoRootPage();
}

void FrameProjectServices::FillProjectTree() {
    // Cleared before the early return below, so closing a project leaves no pointer to a destroyed
    // window.
    if (tree_) {
        tree_->Destroy();
        tree_ = nullptr;
    }
    if (model_.State().ProjectFile.empty() || model_.State().ProjectName.empty())
        return;
    pane_.Model().ShowProjectTab();
    ProjectTreeViewHooks hooks;
    hooks.openFile = [this](const std::string& path) {
        // The hook is tested when a file opens, so the frame may set it after the tree is built.
        if (sources_.Documents().OpenDocumentFile(path) && focusEditor)
            focusEditor();
    };
    hooks.deleteHexFile = [this] {
        if (deleteHexFile)
            deleteHexFile();
    };
    wxPanel& page = pane_.ProjectPage();
    tree_ = new CQorProjectTree(&page, ProjectTreeId, model_.Tree(), model_.State().ProjectFiles,
                                model_.State().ProjectDir, hooks);
    // The sizer lets go of the old tree when that window is destroyed, so refilling adds no second
    // entry.
    page.GetSizer()->Add(tree_, 1, wxEXPAND);
    tree_->Refill();
    page.Layout();
}

const CProjectTree::Item* FrameProjectServices::SelectedTreeItem() const {
    return tree_ ? tree_->SelectedModelItem() : nullptr;
}

std::vector<std::string> FrameProjectServices::DescribeTree() const {
    std::vector<std::string> lines;
    if (!tree_)
        return lines;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& item, int depth) {
        // Each level has its own cookie, so the recursion does not disturb the parent's
        // enumeration.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree_->GetFirstChild(item, cookie); child.IsOk();
             child = tree_->GetNextChild(item, cookie)) {
            lines.push_back(std::string(static_cast<size_t>(2 * depth), ' ') + FromWx(tree_->GetItemText(child)));
            walk(child, depth + 1);
        }
    };
    const wxTreeItemId root = tree_->GetRootItem();
    // The root itself gets no line: its children start at depth 0, and a grandchild at depth 1 is
    // indented by two blanks.
    if (root.IsOk())
        walk(root, 0);
    return lines;
}

} // namespace qor
