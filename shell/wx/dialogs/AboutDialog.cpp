// "About Qorlan"; see AboutDialog.h.
#include "shell/wx/dialogs/AboutDialog.h"

#include "platform/wx/WxText.h"

#include <wx/stattext.h>
#include <wx/treectrl.h>

namespace qor {

namespace {

constexpr uint32_t VersionText = 4101, FileTree = 4103;

// Works depth first: each item is appended and its children go under the id just returned, so the
// tree keeps the order of the list. An empty child list ends the recursion.
void AddChildren(wxTreeCtrl* tree, const wxTreeItemId& parent, const std::vector<AboutTreeItem>& items) {
    for (const AboutTreeItem& item : items) {
        const wxTreeItemId id = tree->AppendItem(parent, ToWx(item.text));
        AddChildren(tree, id, item.children);
    }
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, const std::string& version, const std::vector<AboutTreeItem>& tree)
    : QorDialog(parent, TemplateId) {
    // The label's present text is an input to AboutVersionText, so it has to be read before
    // SetLabel replaces it.
    if (auto* text = wxDynamicCast(Item(VersionText), wxStaticText))
        text->SetLabel(ToWx(AboutVersionText(FromWx(text->GetLabel()), version)));
    auto* control = wxDynamicCast(Item(FileTree), wxTreeCtrl);
    if (!control)
        return;
    // The control holds several roots: they hang under one that is not shown.
    control->SetWindowStyle(control->GetWindowStyle() | wxTR_HIDE_ROOT);
    const wxTreeItemId hidden = control->AddRoot(wxString());
    for (const AboutTreeItem& root : tree) {
        const wxTreeItemId id = control->AppendItem(hidden, ToWx(root.text));
        AddChildren(control, id, root.children);
        // Comes after AddChildren, because an item has nothing to open until its children exist.
        // Deeper levels stay closed.
        control->Expand(id);
    }
}

} // namespace qor
