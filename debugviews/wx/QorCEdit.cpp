// The colour edit control; see QorCEdit.h.
#include "debugviews/wx/QorCEdit.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace qor {
namespace {

// The clipboard must be open to be queried and closed again for other programs. If it can't be
// opened, the answer is false, as if it held no text.
bool ClipboardHasText() {
    if (!wxTheClipboard->Open())
        return false;
    const bool text = wxTheClipboard->IsSupported(wxDF_TEXT) || wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
    wxTheClipboard->Close();
    return text;
}

} // namespace

// Red is the low byte: 0xC0C0FF gives red 0xFF, green 0xC0 and blue 0xC0, a light red.
wxColour ColourOfRef(uint32_t colour) {
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QorCEdit::QorCEdit(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style)
    : wxTextCtrl(parent, id, wxString(), place, size, style) {
    Bind(wxEVT_CONTEXT_MENU, &QorCEdit::OnContextMenu, this);
}

void QorCEdit::SetBackgroundRef(uint32_t colour) {
    // An unchanged colour costs no repaint. background_ starts as white, so asking for white first
    // leaves the control's default colour in place.
    if (background_ == colour)
        return;
    background_ = colour;
    SetBackgroundColour(ColourOfRef(colour));
    Refresh();
}

// An item with empty text becomes a separator and takes no id. The others get consecutive ids, and
// the entry stored under the id is what RunMenuCommand finds later.
void QorCEdit::AddMenuItem(wxMenu& menu, const RegisterMenuItem& item, std::function<void(int)> action) {
    if (item.text.empty()) {
        menu.AppendSeparator();
        return;
    }
    const int id = nextId_++;
    items_.push_back({id, item.value, std::move(action)});
    wxMenuItem* added = item.checkable ? menu.AppendCheckItem(id, item.text) : menu.Append(id, item.text);
    if (item.checkable)
        added->Check(item.checked);
    added->Enable(!item.grayed);
}

void QorCEdit::FillBaseMenu(wxMenu& menu) {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    const bool empty = GetValue().empty();
    // The selection must run from 0 to the last position; an empty control never counts as wholly
    // selected.
    const bool whole = !empty && from == 0 && to == GetLastPosition();
    for (const RegisterMenuItem& item : ClipboardMenu(empty, from == to, whole, ClipboardHasText())) {
        AddMenuItem(menu, item, [this](int message) {
            // The item's value picks the operation, and a value not listed here selects
            // everything.
            switch (message) {
            case 0x301:
                Copy();
                break;
            case 0x300:
                Cut();
                break;
            case 0x303:
                RemoveSelection();
                break;
            case 0x302:
                Paste();
                break;
            default:
                SelectAll();
                break;
            }
        });
    }
}

void QorCEdit::FillMenu(wxMenu&) {}

void QorCEdit::BuildMenu(wxMenu& menu) {
    // Only the items of the menu shown are looked up; older ones are dropped.
    items_.clear();
    nextId_ = FirstMenuId;
    FillBaseMenu(menu);
    FillMenu(menu);
}

bool QorCEdit::RunMenuCommand(int id) {
    for (const Entry& entry : items_) {
        if (entry.id == id) {
            // The action runs while its entry is still in items_, so it must not call BuildMenu,
            // which clears the table.
            entry.action(entry.value);
            return true;
        }
    }
    return false;
}

void QorCEdit::OnContextMenu(wxContextMenuEvent&) {
    SetFocus();
    wxMenu menu;
    BuildMenu(menu);
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!RunMenuCommand(event.GetId()))
            event.Skip();
    });
    // Blocks until the menu is closed, so the menu can live on the stack.
    PopupMenu(&menu);
}

} // namespace qor
