#include "platform/wx/InPlaceEdit.h"

#include "platform/wx/WxText.h"

#include <wx/dcclient.h>

namespace qor {

wxDEFINE_EVENT(EVT_IN_PLACE_EDIT_DONE, InPlaceEditDoneEvent);

CInPlaceEdit::CInPlaceEdit(wxListCtrl* list, int editId, long row, int column, bool notifyParent,
                           const std::string& text, const wxRect& rect, long alignment)
    : wxTextCtrl(list, editId, ToWx(text), rect.GetPosition(), rect.GetSize(),
                 wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | alignment),
      list_(list), row_(row), column_(column), notifyParent_(notifyParent), lastText_(text) {
    SetFont(list->GetFont());
    Bind(wxEVT_CHAR_HOOK, &CInPlaceEdit::OnCharHook, this);
    Bind(wxEVT_TEXT, &CInPlaceEdit::OnText, this);
    // Where the toolkit hands Enter to the field itself rather than to the key hook.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Accept(); });
    Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
    // The old text is selected, so that typing replaces it. Moving to the end would put the
    // caret there and drop the selection on GTK, and the focus arrives only after the
    // constructor: the selection is made again once it has.
    ShowPosition(GetLastPosition());
    SetFocus();
    SelectAll();
    CallAfter([this] {
        if (!finished_)
            SelectAll();
    });
}

// Enter and Escape end the edit here, before the dialog around the list can take them for its
// default and cancel buttons.
void CInPlaceEdit::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        Accept();
    } else if (key == WXK_ESCAPE) {
        list_->SetFocus();
        Finish();
    } else {
        event.Skip();
    }
}

void CInPlaceEdit::Accept() {
    if (finished_)
        return;
    wxWindow* target = notifyParent_ ? list_->GetParent() : list_;
    if (target) {
        InPlaceEditDoneEvent done(EVT_IN_PLACE_EDIT_DONE, list_->GetId());
        done.SetEventObject(this);
        done.row = row_;
        done.column = column_;
        done.text = FromWx(GetValue());
        target->GetEventHandler()->ProcessEvent(done);
    }
    list_->SetFocus();
    Finish();
}

// The box grows with its text up to the list's right edge.
void CInPlaceEdit::OnText(wxCommandEvent& event) {
    event.Skip();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int wanted = dc.GetTextExtent(ToWx(lastText_)).x + 5;
    lastText_ = FromWx(GetValue());
    wxRect rect = GetRect();
    if (rect.width >= wanted)
        return;
    const int limit = list_->GetClientSize().x - rect.x;
    SetSize(rect.x, rect.y, std::min(wanted, limit), rect.height);
}

void CInPlaceEdit::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    Finish();
}

void CInPlaceEdit::Finish() {
    if (finished_)
        return;
    finished_ = true;
    Hide();
    // Destroyed once the current event is over, never from inside its own handler.
    CallAfter([this] { Destroy(); });
}

CInPlaceEdit* EditListCell(wxListCtrl* list, int editId, long row, int column, int indent, bool notifyParent,
                           const std::string& text) {
    if (!list || row < 0 || row >= list->GetItemCount())
        return nullptr;
    list->EnsureVisible(row);
    if (column < 0 || column >= list->GetColumnCount() || list->GetColumnWidth(column) <= 4)
        return nullptr;
    wxRect bounds;
    if (!list->GetItemRect(row, bounds, wxLIST_RECT_BOUNDS))
        return nullptr;
    int before = 0;
    for (int i = 0; i < column; ++i)
        before += list->GetColumnWidth(i);
    const int clientWidth = list->GetClientSize().x;
    int x = bounds.x + before;
    if (x < 0 || x > clientWidth) {
        list->ScrollList(x, 0);
        bounds.x -= x;
    }
    wxRect rect;
    rect.x = bounds.x + before + 4;
    if (column == 0)
        rect.x += indent;
    rect.width = std::min(clientWidth, bounds.x + before + 4 + list->GetColumnWidth(column) - 3) - rect.x;
    rect.y = bounds.y;
    rect.height = bounds.height;
    wxListItem info;
    info.SetMask(wxLIST_MASK_FORMAT);
    long alignment = wxTE_LEFT;
    if (list->GetColumn(column, info)) {
        if (info.GetAlign() == wxLIST_FORMAT_RIGHT)
            alignment = wxTE_RIGHT;
        else if (info.GetAlign() == wxLIST_FORMAT_CENTRE)
            alignment = wxTE_CENTRE;
    }
    return new CInPlaceEdit(list, editId, row, column, notifyParent, text, rect, alignment);
}

} // namespace qor
