/*
 * Shows the folders of a FolderChooser as a tree and passes the user's actions back to it. Each
 * transfer to the window builds a new chooser from result_, so the start folder and the create
 * option must be set before that. Tree items point at the chooser's nodes, and a folder's children
 * are added when it is first opened. While the code itself changes the tree, filling_ keeps the
 * event handlers from answering. OK and a successful create both fetch the final folder from the
 * chooser into result_.
 */
#include "shell/wx/dialogs/DirDialog.h"

#include "platform/wx/WxText.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

enum : uint32_t {
    FolderField = 1001,
    TreeId = 1162,
    RootList = 1165,
    CreateButton = 1321,
    NewNameLabel = 1322,
    NewNameField = 1323
};

// Image list positions of the chooser's closed, open and selected folder.
int ImageIndex(int image) {
    switch (image) {
    case FolderChooser::OpenFolder:
        return 1;
    case FolderChooser::SelectedFolder:
        return 2;
    default:
        return 0;
    }
}

// Links a tree item to its chooser node. The tree deletes this object with the item, but the node
// belongs to the chooser, so the pointer is good just as long as the chooser keeps that node.
class NodeData : public wxTreeItemData {
public:
    explicit NodeData(const FolderChooser::Node* node) : node(node) {}
    const FolderChooser::Node* node;
};

} // namespace

// lister_ is a reference, bound either to the caller's lister, which must then outlive the dialog,
// or to the dialog's own fileSystem_.
CDirDialog::CDirDialog(wxWindow* parent, PromptIf& prompt, FolderListerIf* lister, std::vector<std::string> roots)
    : QorDialog(parent, TemplateId), prompt_(prompt), lister_(lister ? *lister : fileSystem_),
      roots_(roots.empty() ? DefaultFolderRoots() : std::move(roots)) {
    // The tree owns its images, so they live exactly as long as it does.
    auto* images = new wxImageList(16, 16, true, 3);
    // The order of these three Add calls fixes the positions 0, 1 and 2 that ImageIndex returns
    // and the tree items use.
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, wxSize(16, 16)));
    images->Add(wxArtProvider::GetBitmap(wxART_GO_DIR_UP, wxART_OTHER, wxSize(16, 16)));
    if (wxTreeCtrl* tree = Tree(); !tree) {
        delete images;
    } else {
        tree->AssignImageList(images);
        tree->Bind(wxEVT_TREE_SEL_CHANGED, &CDirDialog::OnSelChanged, this);
        tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CDirDialog::OnOpenItem, this);
        tree->Bind(wxEVT_TREE_ITEM_EXPANDING, &CDirDialog::OnOpenItem, this);
    }
    Bind(wxEVT_COMBOBOX, &CDirDialog::OnRoot, this, RootList);
    Bind(wxEVT_BUTTON, &CDirDialog::OnCreate, this, CreateButton);
}

wxTreeCtrl* CDirDialog::Tree() const {
    return wxDynamicCast(Item(TreeId), wxTreeCtrl);
}

bool CDirDialog::TransferDataToWindow() {
    for (uint32_t id : {NewNameLabel, NewNameField, CreateButton})
        if (wxWindow* control = Item(id))
            control->Show(allowCreate_);
    // The chooser reads the start folder from result_. StartFolder is then written back, so a
    // cancelled dialog reports the folder the chooser really started from.
    chooser_ = std::make_unique<FolderChooser>(lister_, prompt_, roots_, result_);
    result_ = chooser_->StartFolder();
    if (auto* rootList = wxDynamicCast(Item(RootList), wxComboBox)) {
        rootList->Clear();
        for (const std::string& root : chooser_->Roots())
            rootList->Append(ToWx(root));
        rootList->SetSelection(chooser_->CurrentRoot());
    }
    FillTreeWindow();
    return true;
}

bool CDirDialog::TransferDataFromWindow() {
    if (chooser_)
        result_ = chooser_->Ok();
    return true;
}

void CDirDialog::FillTreeWindow() {
    wxTreeCtrl* tree = Tree();
    if (!tree || !chooser_)
        return;
    // Deleting, selecting and expanding items raise the same events as the user's clicks. The flag
    // stops OnSelChanged and OnOpenItem from passing them on to the chooser.
    filling_ = true;
    tree->DeleteAllItems();
    wxTreeItemId root = tree->AddRoot(ToWx(chooser_->Roots()[static_cast<size_t>(chooser_->CurrentRoot())]), 1, 1);
    AddChildren(root, chooser_->Top());
    tree->Expand(root);
    filling_ = false;
    // The selection made during filling did not reach the folder field, so it is updated here.
    ShowCurrent();
}

// Adds the whole known subtree below `parent`, depth first. Callers set filling_ around it,
// because it expands and selects items.
void CDirDialog::AddChildren(const wxTreeItemId& parent, const FolderChooser::Node& node) {
    wxTreeCtrl* tree = Tree();
    wxTreeItemId select;
    for (const auto& child : node.children) {
        wxTreeItemId item =
            tree->AppendItem(parent, ToWx(child->name), ImageIndex(child->image), 2, new NodeData(child.get()));
        // Gives a folder that is not yet read its expand button: with hasChildren true and no
        // children listed, the item can still be opened, and OnOpenItem then reads it.
        tree->SetItemHasChildren(item, child->hasChildren);
        AddChildren(item, *child);
        if (child->open && child->filled)
            tree->Expand(item);
        if (child.get() == chooser_->Selected())
            select = item;
    }
    // Selected after the loop, when all the siblings are in place, so that EnsureVisible scrolls
    // in the finished list.
    if (select.IsOk()) {
        tree->SelectItem(select);
        tree->EnsureVisible(select);
    }
}

void CDirDialog::ShowCurrent() {
    if (auto* field = wxDynamicCast(Item(FolderField), wxTextCtrl))
        field->ChangeValue(ToWx(chooser_->CurrentFolder()));
}

void CDirDialog::OnSelChanged(wxTreeEvent& event) {
    if (filling_ || !chooser_)
        return;
    // The root item carries no NodeData. Clicking it leaves the chooser's selection alone and just
    // refreshes the field.
    auto* data = dynamic_cast<NodeData*>(Tree()->GetItemData(event.GetItem()));
    if (data)
        chooser_->Select(data->node);
    ShowCurrent();
}

void CDirDialog::OnOpenItem(wxTreeEvent& event) {
    // Lets the tree go on with its own handling of the event.
    event.Skip();
    if (filling_ || !chooser_)
        return;
    wxTreeCtrl* tree = Tree();
    auto* data = dynamic_cast<NodeData*>(tree->GetItemData(event.GetItem()));
    // A filled node already has its items in the tree, so adding them again would show each child
    // twice.
    if (!data || data->node->filled)
        return;
    // Must come before AddChildren, which reads the node's child list, and before hasChildren is
    // read again: the expand button then follows what the chooser knows after the expansion.
    chooser_->Expand(data->node);
    filling_ = true;
    AddChildren(event.GetItem(), *data->node);
    tree->SetItemHasChildren(event.GetItem(), data->node->hasChildren);
    filling_ = false;
}

void CDirDialog::OnRoot(wxCommandEvent& event) {
    if (!chooser_)
        return;
    // The box was filled from Roots() in order, so its selection index is also the root's index.
    chooser_->ChooseRoot(event.GetSelection());
    FillTreeWindow();
}

void CDirDialog::OnCreate(wxCommandEvent&) {
    auto* field = wxDynamicCast(Item(NewNameField), wxTextCtrl);
    // If the chooser refuses the name, the dialog stays open with the text still in the field.
    if (!chooser_ || !field || !chooser_->Create(FromWx(field->GetValue())))
        return;
    // EndModal does not run TransferDataFromWindow, so the result has to be fetched here.
    result_ = chooser_->Ok();
    if (IsModal())
        EndModal(IdOk);
    else
        Hide();
}

} // namespace qor
