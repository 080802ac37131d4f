/*
 * Shows a CProjectTree in a wx tree control and turns mouse, keyboard and menu input into changes
 * of that model. Window items carry pointers to model items, so handlers go from the event's item
 * to the model, change it, and then usually rebuild the window with Refill. Refill finds the old
 * selection again by pointer, which is why removals clear the selection first. Changed reports a
 * successful edit to the owner through a hook.
 */
#include "shell/wx/project/QorProjectTree.h"

#include "common/Paths.h"
#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"
#include "shell/menus/ProjectTreeMenu.h"
#include "shell/wx/menus/WxPopupMenu.h"
#include "shell/wx/project/ProjectFolderPropDialog.h"

#include <memory>
#include <wx/artprov.h>
#include <wx/imaglist.h>

namespace qor {

namespace {

// The values are indexes into the image list, so they must follow the order in which the
// constructor adds the bitmaps.
enum Image { FolderImage, OpenFolderImage, FileImage };

// The control deletes this object with its window item, but the model item it points to belongs to
// the tree model and must stay alive as long as the window item can be asked for it.
class ItemData : public wxTreeItemData {
public:
    explicit ItemData(CProjectTree::Item* item) : item(item) {}
    CProjectTree::Item* item;
};

} // namespace

CQorProjectTree::CQorProjectTree(wxWindow* parent, wxWindowID id, CProjectTree& tree, ProjectFileList& files,
                                 std::string projectFolder, ProjectTreeViewHooks hooks)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE),
      tree_(tree), files_(files), projectFolder_(std::move(projectFolder)), hooks_(std::move(hooks)) {
    auto* images = new wxImageList(16, 16, true, 3);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 16)));
    AssignImageList(images); // owned by the tree
    Bind(wxEVT_TREE_BEGIN_DRAG, &CQorProjectTree::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, &CQorProjectTree::OnEndDrag, this);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &CQorProjectTree::OnActivated, this);
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CQorProjectTree::OnExpandedOrCollapsed, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CQorProjectTree::OnExpandedOrCollapsed, this);
    Bind(wxEVT_CONTEXT_MENU, &CQorProjectTree::OnContextMenu, this);
    Bind(wxEVT_CHAR, &CQorProjectTree::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CQorProjectTree::OnKeyDown, this);
    Refill();
}

// The selection is read before the window items are deleted, because their data holds the model
// pointers. If the selected item is no longer in the model, nothing is selected again.
void CQorProjectTree::Refill() {
    CProjectTree::Item* selected = SelectedModelItem();
    // Clearing and filling can send expand and collapse events; the flag keeps
    // OnExpandedOrCollapsed from storing them in the model as if the user had caused them.
    filling_ = true;
    DeleteAllItems();
    wxTreeItemId root = AddRoot("", -1, -1, new ItemData(&tree_.Root()));
    Fill(root, tree_.Root());
    filling_ = false;
    if (wxTreeItemId again = WindowItem(selected); again.IsOk())
        SelectItem(again);
}

// Walks the model depth first and appends a window item for each child, so the window shows the
// model's order.
void CQorProjectTree::Fill(const wxTreeItemId& parent, CProjectTree::Item& item) {
    for (auto& child : item.children) {
        wxTreeItemId made;
        if (child->IsFolder()) {
            made = AppendItem(parent, ToWx(child->name), FolderImage, -1, new ItemData(child.get()));
            SetItemImage(made, OpenFolderImage, wxTreeItemIcon_Expanded);
            Fill(made, *child);
            // The children are already in place here: a window item without children cannot be
            // expanded.
            if (child->expanded && child->HasChildren())
                Expand(made);
        } else {
            made = AppendItem(parent, ToWx(ProjectTreeFileText(files_, child->entry, projectFolder_)), FileImage, -1,
                              new ItemData(child.get()));
        }
    }
}

CProjectTree::Item* CQorProjectTree::ModelItem(const wxTreeItemId& id) const {
    if (!id.IsOk())
        return nullptr;
    auto* data = dynamic_cast<ItemData*>(GetItemData(id));
    return data ? data->item : nullptr;
}

// Depth-first search that compares pointers and does not read through the wanted one. It tests the
// starting item itself before its children.
wxTreeItemId CQorProjectTree::Find(const wxTreeItemId& from, const CProjectTree::Item* item) const {
    if (ModelItem(from) == item)
        return from;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(from, cookie); child.IsOk(); child = GetNextChild(from, cookie))
        if (wxTreeItemId found = Find(child, item); found.IsOk())
            return found;
    return {};
}

wxTreeItemId CQorProjectTree::WindowItem(const CProjectTree::Item* item) const {
    // A null item is turned away here, since Find would match it with a window item that has no
    // data. The root is missing until the first Refill.
    if (!item || !GetRootItem().IsOk())
        return {};
    return Find(GetRootItem(), item);
}

CProjectTree::Item* CQorProjectTree::SelectedModelItem() const {
    return GetRootItem().IsOk() ? ModelItem(GetSelection()) : nullptr;
}

void CQorProjectTree::DropItem(CProjectTree::Item* target, CProjectTree::Item* item) {
    if (!tree_.MoveTreeItem(target, item))
        return;
    // The file list is refreshed before the window is filled, because the file labels are made
    // from it. A refused move returns earlier and leaves list and window alone.
    RefreshProjectFiles();
    Refill();
    // Refill restores the previous selection, which may be another item than the one moved.
    if (wxTreeItemId moved = WindowItem(item); moved.IsOk())
        SelectItem(moved);
    Changed();
}

void CQorProjectTree::RefreshProjectFiles() {
    tree_.RefreshProjectFiles(files_);
}

void CQorProjectTree::OnBeginDrag(wxTreeEvent& event) {
    dragged_ = ModelItem(event.GetItem());
    // wx cancels a tree drag unless the handler allows it.
    if (dragged_)
        event.Allow();
}

void CQorProjectTree::OnEndDrag(wxTreeEvent& event) {
    CProjectTree::Item* item = dragged_;
    // Cleared before the drop is carried out, so no pointer to the item is left over for a later
    // drag.
    dragged_ = nullptr;
    // Releasing the mouse over no item gives a null target, which is passed on to MoveTreeItem.
    if (item)
        DropItem(ModelItem(event.GetItem()), item);
}

std::optional<std::string> CQorProjectTree::AskFolderTitle(const std::string& title) {
    // The hook, when set, replaces the dialog entirely, and its empty result counts as a cancel.
    if (hooks_.askFolderTitle)
        return hooks_.askFolderTitle(title);
    CProjectFolderProp dialog(this, title);
    if (dialog.ShowModal() == QorDialog::IdOk)
        return dialog.Title();
    return std::nullopt;
}

// The item under the cursor (on its icon, label or state icon) becomes the selected one; the
// menu is tracked here and its command carried out on that item.
void CQorProjectTree::OnContextMenu(wxContextMenuEvent& event) {
    wxTreeItemId hitId;
    // A menu opened from the keyboard has no mouse position, so it applies to the selected item.
    if (event.GetPosition() == wxDefaultPosition) {
        hitId = GetSelection();
    } else {
        int flags = 0;
        hitId = HitTest(ScreenToClient(event.GetPosition()), flags);
        // A click beside the label or on the expand button counts as hitting nothing: the
        // selection stays and the menu is built for a null item.
        if (!(flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMSTATEICON)))
            hitId = wxTreeItemId();
    }
    if (hitId.IsOk())
        SelectItem(hitId);
    CProjectTree::Item* hit = hitId.IsOk() ? ModelItem(hitId) : nullptr;
    const std::vector<PopupItem> items = ProjectTreeMenu(hit, files_, projectFolder_);
    if (items.empty())
        return;
    // The selection is returned as an id and not sent as a menu event, so the menu can be freed
    // when this method ends.
    std::unique_ptr<wxMenu> menu(BuildPopupMenu(items));
    const int chosen = GetPopupMenuSelectionFromUser(*menu);
    if (chosen == wxID_NONE)
        return;
    // The title hook starts from an empty title, unlike a rename, which offers the folder's
    // present name.
    ProjectTreeMenuHooks menuHooks{hooks_.deleteHexFile, [this] { return AskFolderTitle(std::string()); }};
    // The removed item must not be looked for again as the selection to keep.
    if (static_cast<int>(FromWxId(chosen)) == ProjectTreeMenuId::Remove)
        UnselectAll();
    if (RunProjectTreeMenuCommand(static_cast<int>(FromWxId(chosen)), tree_, files_, hit, menuHooks)) {
        Refill();
        Changed();
    }
}

void CQorProjectTree::OnActivated(wxTreeEvent& event) {
    CProjectTree::Item* item = ModelItem(event.GetItem());
    if (!item)
        return;
    if (!item->IsFolder()) {
        // After the click has been handled, so that the new document keeps the focus.
        std::string path = PathMakeAbsolute(projectFolder_, item->entry->path);
        // The path is copied into the callback, so opening the file does not depend on the tree
        // item still existing by then.
        CallAfter([this, path] {
            if (hooks_.openFile)
                hooks_.openFile(path);
        });
        return;
    }
    const std::optional<std::string> title = AskFolderTitle(item->name);
    // A rename leaves the structure as it is, so the one label is changed without a Refill.
    if (title && CProjectTree::RenameFolder(item, *title)) {
        SetItemText(event.GetItem(), ToWx(*title));
        Changed();
    }
}

void CQorProjectTree::OnExpandedOrCollapsed(wxTreeEvent& event) {
    if (filling_)
        return;
    // The state is kept in the model so that the next Fill can open the same folders again.
    if (CProjectTree::Item* item = ModelItem(event.GetItem()); item && item->IsFolder())
        item->expanded = event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED;
}

void CQorProjectTree::OnChar(wxKeyEvent& event) {
    const int key = event.GetUnicodeKey();
    if (key != '<' && key != '>') {
        // Skipped keys reach the control's own handling, such as moving the selection.
        event.Skip();
        return;
    }
    if (ProjectTreeIgnoreKey(SelectedModelItem(), static_cast<char>(key), {hooks_.deleteHexFile})) {
        Refill();
        Changed();
    }
}

void CQorProjectTree::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_DELETE && event.GetKeyCode() != WXK_NUMPAD_DELETE) {
        event.Skip();
        return;
    }
    // Delete without Shift does nothing.
    if (event.GetModifiers() != wxMOD_SHIFT)
        return;
    // The removed item must not be looked for again as the selection to keep.
    CProjectTree::Item* selected = SelectedModelItem();
    // The model item was fetched first, since after this call there is no selection to read it
    // from.
    UnselectAll();
    if (ProjectTreeRemoveKey(tree_, files_, selected, {hooks_.deleteHexFile})) {
        Refill();
        Changed();
    }
}

void CQorProjectTree::Changed() {
    if (hooks_.changed)
        hooks_.changed();
}

} // namespace qor
