// The surface's texts are UTF-8 (the record's names are UTF-16); drop-downs, list boxes, check
// boxes and radio buttons are reached through the toolkit's common bases, so a template may
// give a field any class that holds its kind of value.
#include "portscribe/wx/WxControlSurface.h"

#include "platform/wx/QorTabControl.h"
#include "portscribe/HelpPages.h"
#include "portscribe/PortscribeModel.h"

#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace qor::portscribe {
namespace {

// The length is passed along, so the view need not end in a zero. Bytes that are not valid UTF-8
// give an empty string.
wxString FromUtf8(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}

std::string ToUtf8(const wxString& text) {
    return text.utf8_string();
}

// The "Name" column of a port-name list.
constexpr int NameColumn = 1;
constexpr unsigned NameLimit = 62;

} // namespace

WxControlSurface::WxControlSurface(wxWindow* panel, DialogPageHost& pages, QorTabControl* tabs,
                                   std::array<wxHtmlWindow*, PageTable.size()> helpBoxes)
    : panel_(panel), pages_(pages), tabs_(tabs), helpBoxes_(helpBoxes) {
    // Scrolling is noticed by looking at the list in idle time. The event is skipped so that other
    // idle work still runs. The handler holds this object, so the panel must not send events after
    // the surface is gone.
    panel_->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        EndEditingIfScrolled();
    });
}

// The editor was placed over one row by its pixel rectangle, which no longer fits once the list
// scrolls. With row 3 on top at the first look, 3 is stored; a later look that finds 4 ends the
// editing.
void WxControlSurface::EndEditingIfScrolled() {
    if (shownEditor_ == nullptr || model_ == nullptr)
        return;
    auto* list = dynamic_cast<wxListCtrl*>(shownEditor_->GetParent());
    if (list == nullptr)
        return;
    // The first look after placing the editor takes the top row the list scrolled to for it.
    const long top = list->GetTopItem();
    if (editedTopItem_ < 0)
        editedTopItem_ = top;
    else if (top != editedTopItem_)
        model_->EndNameEdit();
}

// FindWindow tests the panel itself before its children, so a match on the panel is turned into
// null. Callers rely on null for an absent control and then do nothing or return an empty value.
wxWindow* WxControlSurface::Find(uint32_t id) const {
    wxWindow* window = panel_->FindWindow(static_cast<wxWindowID>(id));
    return window == panel_ ? nullptr : window;
}

bool WxControlSurface::HasControl(uint32_t id) const {
    return Find(id) != nullptr;
}

std::string WxControlSurface::Text(uint32_t id) const {
    wxWindow* window = Find(id);
    // Tested before wxControl because a text box is both, and its value is wanted, not its label.
    // GetLabelText below leaves out the mnemonic ampersands.
    if (auto* entry = dynamic_cast<wxTextEntry*>(window))
        return ToUtf8(entry->GetValue());
    if (auto* control = dynamic_cast<wxControl*>(window))
        return ToUtf8(control->GetLabelText());
    return {};
}

void WxControlSurface::SetText(uint32_t id, std::string_view text) {
    wxWindow* window = Find(id);
    // ChangeValue sends no text event, so a change made by the model does not come back as one
    // made by the user. SetLabelText escapes ampersands, so they appear as written.
    if (auto* entry = dynamic_cast<wxTextEntry*>(window))
        entry->ChangeValue(FromUtf8(text));
    else if (auto* control = dynamic_cast<wxControl*>(window))
        control->SetLabelText(FromUtf8(text));
}

void WxControlSurface::SetTextLimit(uint32_t id, unsigned limit) {
    if (auto* entry = dynamic_cast<wxTextEntry*>(Find(id)))
        entry->SetMaxLength(limit);
}

void WxControlSurface::SetItems(uint32_t id, const std::vector<std::string>& items) {
    auto* container = dynamic_cast<wxItemContainer*>(Find(id));
    if (container == nullptr)
        return;
    wxArrayString texts;
    for (const std::string& item : items)
        texts.Add(FromUtf8(item));
    container->Set(texts);
}

// A list with multiple selection does not support GetSelection, so the first entry of its
// selections stands for it. No selection and no such control both give -1.
int WxControlSurface::SelectedItem(uint32_t id) const {
    wxWindow* window = Find(id);
    if (auto* list = dynamic_cast<wxListBox*>(window); list != nullptr && list->HasMultipleSelection()) {
        wxArrayInt selections;
        list->GetSelections(selections);
        return selections.empty() ? -1 : selections[0];
    }
    if (auto* container = dynamic_cast<wxItemContainerImmutable*>(window))
        return container->GetSelection();
    return -1;
}

void WxControlSurface::SelectItem(uint32_t id, int index) {
    wxWindow* window = Find(id);
    auto* container = dynamic_cast<wxItemContainerImmutable*>(window);
    if (container == nullptr)
        return;
    // Selecting in such a list adds to what is chosen; clearing first leaves just the one item.
    if (auto* list = dynamic_cast<wxListBox*>(window); list != nullptr && list->HasMultipleSelection())
        list->DeselectAll();
    // An index out of range clears the selection: 5 in a list of three items becomes wxNOT_FOUND.
    const bool exists = index >= 0 && static_cast<unsigned>(index) < container->GetCount();
    container->SetSelection(exists ? index : wxNOT_FOUND);
}

bool WxControlSurface::IsMultipleSelection(uint32_t id) const {
    auto* list = dynamic_cast<wxListBox*>(Find(id));
    return list != nullptr && list->HasMultipleSelection();
}

bool WxControlSurface::IsItemSelected(uint32_t id, int index) const {
    if (auto* list = dynamic_cast<wxListBox*>(Find(id)))
        return index >= 0 && static_cast<unsigned>(index) < list->GetCount() && list->IsSelected(index);
    // The test for a negative index is needed because SelectedItem gives -1 for no selection,
    // which would otherwise match an index of -1.
    return index >= 0 && SelectedItem(id) == index;
}

void WxControlSurface::SetItemSelected(uint32_t id, int index, bool selected) {
    auto* list = dynamic_cast<wxListBox*>(Find(id));
    if (list == nullptr) {
        // A control with a single choice can be moved to an item, but a request to deselect one is
        // ignored.
        if (selected)
            SelectItem(id, index);
        return;
    }
    if (index >= 0 && static_cast<unsigned>(index) < list->GetCount())
        list->SetSelection(index, selected);
}

bool WxControlSurface::IsChecked(uint32_t id) const {
    wxWindow* window = Find(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(window))
        return check->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(window))
        return radio->GetValue();
    return false;
}

void WxControlSurface::SetChecked(uint32_t id, bool checked) {
    wxWindow* window = Find(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
        check->SetValue(checked);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        // A group always shows one of its buttons chosen: checking another clears this one.
        if (checked)
            radio->SetValue(true);
    }
}

void WxControlSurface::Enable(uint32_t id, bool enable) {
    if (wxWindow* window = Find(id))
        window->Enable(enable);
}

void WxControlSurface::Redraw(uint32_t id) {
    wxWindow* window = Find(id);
    if (window == nullptr || model_ == nullptr)
        return;
    // try_emplace stores the colours at the first call and leaves them alone later. Reading them
    // anew each time would take red for the plain colour after an alert, and Normal could not
    // restore the control.
    const auto plain =
        plainColours_.try_emplace(id, PlainColours{window->GetForegroundColour(), window->GetBackgroundColour()});
    const PlainColours& colours = plain.first->second;
    switch (model_->ColourOf(id)) {
    case ControlColour::Normal:
        window->SetForegroundColour(colours.foreground);
        window->SetBackgroundColour(colours.background);
        break;
    case ControlColour::RedText:
        window->SetForegroundColour(*wxRED);
        window->SetBackgroundColour(colours.background);
        break;
    case ControlColour::YellowOnRed:
        window->SetForegroundColour(*wxYELLOW);
        window->SetBackgroundColour(*wxRED);
        break;
    }
    window->Refresh();
}

wxListCtrl* WxControlSurface::PortList(uint32_t listId) const {
    return dynamic_cast<wxListCtrl*>(Find(listId));
}

// Each row keeps its parameter as item data, so RedrawPortRow can ask the model for the name again
// without the original rows. The name column stays empty while no model is set.
void WxControlSurface::SetPortRows(uint32_t listId, const std::vector<PortListRow>& rows) {
    wxListCtrl* list = PortList(listId);
    if (list == nullptr)
        return;
    list->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long item = list->InsertItem(static_cast<long>(i), FromUtf8(rows[i].label));
        list->SetItemData(item, rows[i].parameter);
        if (model_ != nullptr)
            list->SetItem(item, NameColumn, FromUtf8(model_->PortNameColumn(rows[i].parameter)));
    }
}

void WxControlSurface::RedrawPortRow(uint32_t listId, int index) {
    wxListCtrl* list = PortList(listId);
    if (list == nullptr || model_ == nullptr || index < 0 || index >= list->GetItemCount())
        return;
    const auto parameter = static_cast<uint32_t>(list->GetItemData(index));
    list->SetItem(index, NameColumn, FromUtf8(model_->PortNameColumn(parameter)));
}

// Each list gets one editor, made at first use and then reused. It is a child of the list, which
// destroys it. The reference into the map lets the assignment below fill the entry.
wxTextCtrl* WxControlSurface::EditorOf(wxListCtrl* list) {
    wxTextCtrl*& editor = editors_[list];
    if (editor == nullptr) {
        editor = new wxTextCtrl(list, NameEditorId, "<EDIT>", wxDefaultPosition, wxDefaultSize,
                                wxBORDER_SIMPLE | wxTE_PROCESS_ENTER);
        editor->SetFont(list->GetFont());
        editor->SetMaxLength(NameLimit);
        editor->Hide();
        // This event arrives before the ordinary key handling, so the arrow and Return keys can be
        // taken before the text box acts on them.
        editor->Bind(wxEVT_CHAR_HOOK, &WxControlSurface::OnEditorKey, this);
        editor->Bind(wxEVT_KILL_FOCUS, &WxControlSurface::OnEditorFocusLost, this);
    }
    return editor;
}

void WxControlSurface::ShowNameEditor(uint32_t listId, int index, std::string_view text) {
    wxListCtrl* list = PortList(listId);
    if (list == nullptr || index < 0 || index >= list->GetItemCount())
        return;
    // Scrolling comes first, since the cell rectangle read next depends on the row's final
    // position.
    list->EnsureVisible(index);
    wxRect cell;
    if (!list->GetSubItemRect(index, NameColumn, cell))
        return;
    // Hiding the other list's editor and moving the focus raise focus-lost events. The flag makes
    // OnEditorFocusLost ignore them; without it they could end the edit that is just starting.
    movingEditor_ = true;
    wxTextCtrl* editor = EditorOf(list);
    if (shownEditor_ != nullptr && shownEditor_ != editor)
        shownEditor_->Hide();
    editor->SetSize(cell);
    // Makes the next idle look store the new top row instead of comparing it with that of the
    // previous edit.
    editedTopItem_ = -1;
    editor->ChangeValue(FromUtf8(text));
    editor->Show();
    editor->SetFocus();
    editor->SelectAll();
    shownEditor_ = editor;
    movingEditor_ = false;
}

std::string WxControlSurface::NameEditorText() const {
    return shownEditor_ != nullptr ? ToUtf8(shownEditor_->GetValue()) : std::string();
}

void WxControlSurface::HideNameEditor() {
    if (shownEditor_ == nullptr)
        return;
    movingEditor_ = true;
    wxTextCtrl* editor = shownEditor_;
    // Cleared before hiding, so that a focus check still waiting from OnEditorFocusLost finds no
    // match and does not end the edit a second time.
    shownEditor_ = nullptr;
    editor->Hide();
    movingEditor_ = false;
}

// Keys given to the model are not skipped, so neither the box nor the window acts on them too. The
// rest, Escape included, travel on, and Escape then reaches the frame's handler.
void WxControlSurface::OnEditorKey(wxKeyEvent& event) {
    if (model_ == nullptr) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_UP:
        model_->NameEditorKeyPressed(NameEditorKey::Up);
        break;
    case WXK_DOWN:
        model_->NameEditorKeyPressed(NameEditorKey::Down);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        model_->NameEditorKeyPressed(NameEditorKey::Return);
        break;
    default:
        event.Skip();
        break;
    }
}

// The focus may leave for another cell of the same editing (a click that starts the next one),
// so the end is decided once the focus has settled.
void WxControlSurface::OnEditorFocusLost(wxFocusEvent& event) {
    // The text box needs this event for its own focus handling, whatever is decided below.
    event.Skip();
    if (movingEditor_ || model_ == nullptr)
        return;
    auto* editor = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (editor == nullptr)
        return;
    // Queued on the editor, so the call is dropped if the editor is destroyed first. If the next
    // cell is in the same list, the editor has the focus again; if it is in another list,
    // shownEditor_ differs. Neither case ends the new edit.
    editor->CallAfter([this, editor] {
        if (shownEditor_ == editor && wxWindow::FindFocus() != editor)
            model_->EndNameEdit();
    });
}

// The page is an index into PageTable, which also orders the tabs and help boxes; an index outside
// it changes nothing.
void WxControlSurface::ShowPage(int page, bool selectTab) {
    if (page < 0 || static_cast<size_t>(page) >= PageTable.size())
        return;
    pages_.ShowPage(static_cast<int>(PageTable[page].templateId));
    for (size_t i = 0; i < helpBoxes_.size(); ++i) {
        if (helpBoxes_[i] != nullptr && static_cast<int>(i) != page)
            helpBoxes_[i]->Hide();
    }
    if (wxHtmlWindow* help = helpBoxes_[page]) {
        const char* text = LoadHelpText(static_cast<int>(PageTable[page].helpBoxId));
        // The help is loaded at each showing, and a missing text gives a blank box instead of
        // leaving the old contents.
        help->SetPage(text != nullptr ? FromUtf8(text) : wxString());
        help->Show();
    }
    if (selectTab && tabs_ != nullptr)
        tabs_->SetCurSel(page);
}

// The title belongs to the top-level window around the panel, so the surface needs no reference to
// the frame.
void WxControlSurface::SetTitle(std::string_view title) {
    if (wxWindow* top = wxGetTopLevelParent(panel_))
        top->SetLabel(FromUtf8(title));
}

} // namespace qor::portscribe
