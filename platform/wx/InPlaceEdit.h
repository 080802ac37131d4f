// Editing one cell of a report list in place: an edit box laid over the cell that ends with an
// edit-done event (list id, row, column, text) on Enter, even when the text is unchanged, and
// with nothing on Escape. The box goes away when it loses the focus. The watch and symbol
// lists and the memory view use it.
#pragma once
#include <string>
#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace qor {

class InPlaceEditDoneEvent : public wxCommandEvent {
public:
    InPlaceEditDoneEvent(wxEventType type = wxEVT_NULL, int listId = 0) : wxCommandEvent(type, listId) {}

    int ListId() const { return GetId(); }
    long row = 0;
    int column = 0;
    std::string text;

    wxEvent* Clone() const override { return new InPlaceEditDoneEvent(*this); }
};

wxDECLARE_EVENT(EVT_IN_PLACE_EDIT_DONE, InPlaceEditDoneEvent);

class CInPlaceEdit : public wxTextCtrl {
public:
    CInPlaceEdit(wxListCtrl* list, int editId, long row, int column, bool notifyParent, const std::string& text,
                 const wxRect& rect, long alignment);

private:
    void OnCharHook(wxKeyEvent& event);
    void OnText(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Accept();
    void Finish();

    wxListCtrl* list_;
    long row_;
    int column_;
    bool notifyParent_;
    std::string lastText_;
    bool finished_ = false;
};

// Lays an edit box over the cell; null when the row cannot be shown, the column does not exist
// or is 4 pixels wide or less. The indent moves the first column's box to the right.
CInPlaceEdit* EditListCell(wxListCtrl* list, int editId, long row, int column, int indent, bool notifyParent,
                           const std::string& text);

} // namespace qor
