/*
 * Lists the uses of a source file and records which one the user picks. The constructor turns the
 * uses into rows_ and fills the list in the same order, so a list index is also an index into
 * rows_. Both OK and a double click go through that index to set chosen_.
 */
#include "shell/wx/dialogs/SelectUseDialog.h"

#include "platform/wx/WxText.h"

namespace qor {

namespace {
constexpr uint32_t UseList = 4201;
}

CSelectUseDialog::CSelectUseDialog(wxWindow* parent, const std::vector<SourceUse>& uses,
                                   const std::string& projectFolder)
    : QorDialog(parent, TemplateId), rows_(SelectUseRows(uses, projectFolder)) {
    wxListCtrl* list = List();
    if (!list)
        return;
    const int width = list->GetClientSize().x;
    list->InsertColumn(0, "Module", wxLIST_FORMAT_LEFT, width / 4);
    // The second column takes what the division leaves over: a width of 402 gives 100 and 302.
    list->InsertColumn(1, "Referred from", wxLIST_FORMAT_LEFT, width - width / 4);
    for (size_t i = 0; i < rows_.size(); ++i) {
        long row = list->InsertItem(static_cast<long>(i), ToWx(rows_[i].module));
        list->SetItem(row, 1, ToWx(rows_[i].referredFrom));
    }
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        long row = event.GetIndex();
        if (row < 0 || static_cast<size_t>(row) >= rows_.size())
            return;
        // The row's `use` is stored, not the row index, because callers look the result up in
        // their own list. It must be set here, as EndModal does not run TransferDataFromWindow.
        chosen_ = rows_[static_cast<size_t>(row)].use;
        if (IsModal())
            EndModal(IdOk);
        else
            Hide();
    });
}

wxListCtrl* CSelectUseDialog::List() const {
    return wxDynamicCast(Item(UseList), wxListCtrl);
}

bool CSelectUseDialog::TransferDataFromWindow() {
    wxListCtrl* list = List();
    // With no row or several rows selected the transfer fails and chosen_ stays as it was.
    if (!list || list->GetSelectedItemCount() != 1)
        return false;
    long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || static_cast<size_t>(row) >= rows_.size())
        return false;
    chosen_ = rows_[static_cast<size_t>(row)].use;
    return true;
}

} // namespace qor
