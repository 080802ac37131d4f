// Template styles map onto wx styles where wx has the same choice; sizes come from the template
// in dialog units, except that drop-down combo boxes keep their natural height (a template's
// height for them includes the dropped list).
#include "platform/wx/WxControlFactory.h"

#include "platform/ControlClasses.h"
#include "platform/DialogStyles.h"
#include "platform/wx/QorTabControl.h"
#include "platform/wx/WxColour.h"
#include "platform/wx/WxDialogBackground.h"
#include "platform/wx/WxText.h"

#include <iostream>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace qor {

namespace {

using namespace dlg;

// Lowers ASCII letters only, whatever the locale; other bytes pass unchanged. Registration and
// lookup of creators both go through it, so their keys agree.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A button type without a case here gives null, which CreateControl hands on to its caller without
// listing the class as unknown.
wxWindow* MakeButton(wxWindow* parent, wxWindowID id, const wxString& text, uint32_t style, wxPoint at, wxSize size) {
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: {
        auto* button = new wxButton(parent, id, text, at, size);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            button->SetDefault();
        return button;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        // Of the types that reach this case, the three-state ones are those at or above BS_3STATE.
        long wxStyle = (style & BS_TYPEMASK) >= BS_3STATE ? wxCHK_3STATE : wxCHK_2STATE;
        if (style & BS_LEFTTEXT)
            wxStyle |= wxALIGN_RIGHT;
        return new wxCheckBox(parent, id, text, at, size, wxStyle);
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        // WS_GROUP starts a new set of exclusive buttons, and later radio buttons without it join
        // that set. The order in which the controls are created therefore decides the grouping.
        return new wxRadioButton(parent, id, text, at, size, (style & WS_GROUP) ? wxRB_GROUP : 0);
    case BS_GROUPBOX:
        return new wxStaticBox(parent, id, text, at, size);
    default:
        return nullptr;
    }
}

wxWindow* MakeEdit(wxWindow* parent, wxWindowID id, const wxString& text, uint32_t style, wxPoint at, wxSize size) {
    long wxStyle = 0;
    if (style & ES_MULTILINE)
        wxStyle |= wxTE_MULTILINE;
    if (style & ES_READONLY)
        wxStyle |= wxTE_READONLY;
    if (style & ES_PASSWORD)
        wxStyle |= wxTE_PASSWORD;
    // Right alignment wins if a template sets both bits.
    if (style & ES_RIGHT)
        wxStyle |= wxTE_RIGHT;
    else if (style & ES_CENTER)
        wxStyle |= wxTE_CENTRE;
    return new wxTextCtrl(parent, id, text, at, size, wxStyle);
}

wxWindow* MakeStatic(wxWindow* parent, wxWindowID id, const wxString& text, uint32_t style, wxPoint at, wxSize size) {
    uint32_t kind = style & SS_TYPEMASK;
    if (kind == SS_ETCHEDHORZ)
        return new wxStaticLine(parent, id, at, size, wxLI_HORIZONTAL);
    if (kind == SS_ETCHEDVERT)
        return new wxStaticLine(parent, id, at, size, wxLI_VERTICAL);
    if ((kind >= 4 && kind <= 9) || kind == SS_ETCHEDFRAME) // rectangles and frames
        return new wxWindow(parent, id, at, size, wxBORDER_SIMPLE);
    // Without this flag the label would shrink or grow to fit its text, and centring or right
    // alignment within the template's width would be lost.
    long wxStyle = wxST_NO_AUTORESIZE;
    if (kind == SS_CENTER)
        wxStyle |= wxALIGN_CENTRE_HORIZONTAL;
    else if (kind == SS_RIGHT)
        wxStyle |= wxALIGN_RIGHT;
    if (style & SS_SUNKEN)
        wxStyle |= wxBORDER_SUNKEN;
    // Created empty because the text can be set in two ways. SetLabelText shows ampersands as they
    // are, so "R&D" stays "R&D"; SetLabel takes the ampersand as the mark of a mnemonic and shows
    // "RD".
    auto* label = new wxStaticText(parent, id, wxString(), at, size, wxStyle);
    if (style & SS_NOPREFIX)
        label->SetLabelText(text);
    else
        label->SetLabel(text);
    return label;
}

wxWindow* MakeListBox(wxWindow* parent, wxWindowID id, uint32_t style, wxPoint at, wxSize size) {
    // The selection modes exclude one another, so a later choice replaces this one instead of
    // being added to it. Extended selection comes before multiple when both bits are set.
    long wxStyle = wxLB_SINGLE;
    if (style & LBS_EXTENDEDSEL)
        wxStyle = wxLB_EXTENDED;
    else if (style & LBS_MULTIPLESEL)
        wxStyle = wxLB_MULTIPLE;
    if (style & LBS_SORT)
        wxStyle |= wxLB_SORT;
    return new wxListBox(parent, id, at, size, 0, nullptr, wxStyle);
}

wxWindow* MakeComboBox(wxWindow* parent, wxWindowID id, const wxString& text, uint32_t style, wxPoint at, wxSize size) {
    long wxStyle = wxCB_DROPDOWN;
    switch (style & CBS_TYPEMASK) {
    case CBS_SIMPLE:
        wxStyle = wxCB_SIMPLE;
        break;
    case CBS_DROPDOWNLIST:
        wxStyle = wxCB_READONLY;
        break;
    default:
        break;
    }
    if (style & CBS_SORT)
        wxStyle |= wxCB_SORT;
    // -1 is wx's default coordinate and asks for the natural height. A simple combo box shows its
    // list permanently, so it keeps the template's full height.
    if ((style & CBS_TYPEMASK) != CBS_SIMPLE)
        size.y = -1;
    return new wxComboBox(parent, id, text, at, size, 0, nullptr, wxStyle);
}

wxWindow* MakeListView(wxWindow* parent, wxWindowID id, uint32_t style, wxPoint at, wxSize size) {
    long wxStyle = 0;
    // The view types are values of one masked field, not separate bits, so exactly one wx mode is
    // chosen before the options are added.
    switch (style & LVS_TYPEMASK) {
    case LVS_REPORT:
        wxStyle = wxLC_REPORT;
        break;
    case LVS_SMALLICON:
        wxStyle = wxLC_SMALL_ICON;
        break;
    case LVS_LIST:
        wxStyle = wxLC_LIST;
        break;
    default:
        wxStyle = wxLC_ICON;
        break;
    }
    if (style & LVS_SINGLESEL)
        wxStyle |= wxLC_SINGLE_SEL;
    if (style & LVS_EDITLABELS)
        wxStyle |= wxLC_EDIT_LABELS;
    // Only the report view has column headers, so the flag is passed on for that view alone.
    if ((style & LVS_NOCOLUMNHEADER) && (style & LVS_TYPEMASK) == LVS_REPORT)
        wxStyle |= wxLC_NO_HEADER;
    return new wxListCtrl(parent, id, at, size, wxStyle);
}

wxWindow* MakeTreeView(wxWindow* parent, wxWindowID id, uint32_t style, wxPoint at, wxSize size) {
    long wxStyle = wxTR_SINGLE;
    wxStyle |= (style & TVS_HASBUTTONS) ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
    // wx draws the connecting lines unless told not to, while the template asks for them, so the
    // test is reversed.
    if (!(style & TVS_HASLINES))
        wxStyle |= wxTR_NO_LINES;
    if (style & TVS_LINESATROOT)
        wxStyle |= wxTR_LINES_AT_ROOT;
    if (style & TVS_EDITLABELS)
        wxStyle |= wxTR_EDIT_LABELS;
    return new wxTreeCtrl(parent, id, at, size, wxStyle);
}

wxWindow* MakeTrackBar(wxWindow* parent, wxWindowID id, uint32_t style, wxPoint at, wxSize size) {
    long wxStyle = (style & TBS_VERT) ? wxSL_VERTICAL : wxSL_HORIZONTAL;
    // TBS_NOTICKS overrides TBS_AUTOTICKS when both are set. The slider starts at 0 in a range of
    // 0 to 100.
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS))
        wxStyle |= wxSL_AUTOTICKS;
    return new wxSlider(parent, id, 0, 0, 100, at, size, wxStyle);
}

// The rectangle goes to wx unchanged, so it must already be in pixels relative to the parent. List
// boxes, scroll bars, list and tree views, track bars, tab strips and editors have no use for the
// request's text.
wxWindow* MakeBuiltIn(ControlClass kind, wxWindow* parent, const ControlRequest& request) {
    const wxWindowID id = WxControlFactory::WxIdOf(request.id);
    const wxString text = ToWx(request.text);
    const wxPoint at(request.rect.x, request.rect.y);
    const wxSize size(request.rect.width, request.rect.height);
    switch (kind) {
    case ControlClass::Button:
        return MakeButton(parent, id, text, request.style, at, size);
    case ControlClass::Edit:
        return MakeEdit(parent, id, text, request.style, at, size);
    case ControlClass::Static:
        return MakeStatic(parent, id, text, request.style, at, size);
    case ControlClass::ListBox:
        return MakeListBox(parent, id, request.style, at, size);
    case ControlClass::ScrollBar:
        return new wxScrollBar(parent, id, at, size, (request.style & SBS_VERT) ? wxSB_VERTICAL : wxSB_HORIZONTAL);
    case ControlClass::ComboBox:
        return MakeComboBox(parent, id, text, request.style, at, size);
    case ControlClass::ListView:
        return MakeListView(parent, id, request.style, at, size);
    case ControlClass::TreeView:
        return MakeTreeView(parent, id, request.style, at, size);
    case ControlClass::TrackBar:
        return MakeTrackBar(parent, id, request.style, at, size);
    case ControlClass::TabStrip:
        return new QorTabControl(parent, id, at, size);
    case ControlClass::Editor:
        return new wxStyledTextCtrl(parent, id, at, size);
    }
    return nullptr;
}

} // namespace

wxWindowID WxControlFactory::WxIdOf(uint32_t id) {
    return (id == 0xFFFF || id == 0xFFFFFFFF) ? wxID_ANY : wxWindowID(id);
}

void WxControlFactory::SetClassCreator(const std::string& className, Creator creator) {
    // Registering a class name again, in any mix of upper and lower case, replaces the earlier
    // creator. Controls already made are not affected.
    creators_[Lower(className)] = std::move(creator);
}

// Looks for a registered creator first and then for a built-in class, so a dialog can replace a
// built-in kind. The new window then gets its font, its enabled and visible state and its colour,
// in that order. Null means that no control was made, and nothing is recorded in made_ for it.
ControlHandle WxControlFactory::CreateControl(const ControlRequest& request) {
    wxWindow* window = nullptr;
    std::string registered;
    auto own = creators_.find(Lower(request.className));
    if (own != creators_.end()) {
        // The creator must make the window a child of the host it is given: ControlOrigin finds
        // direct children of the host only.
        window = own->second(host_, request);
        registered = request.className;
    } else if (auto kind = FindControlClass(request.className)) {
        window = MakeBuiltIn(*kind, host_, request);
        // The canonical name is kept instead of the template's spelling, because the colour rule
        // is asked by class name later.
        registered = ControlClassName(*kind);
    } else {
        unknownClasses_.push_back(request.className);
        std::cerr << "dialog control " << request.id << ": unknown class \"" << request.className << "\"\n";
        return nullptr;
    }
    // The class was known here, but its creator or style gave no window; unknownClasses_ is left
    // alone.
    if (!window)
        return nullptr;
    window->SetFont(host_->GetFont());
    // The state must be set before ApplyColour runs, which asks an edit whether it is enabled.
    if (request.style & WS_DISABLED)
        window->Disable();
    if (!(request.style & WS_VISIBLE))
        window->Hide();
    // The entry holds a weak reference, so it may outlast its window; ApplyColour skips an entry
    // whose window has been destroyed.
    made_.push_back({window, registered, request.style});
    ApplyColour(made_.back(), ColourFromRef(DialogBackgroundColour()));
    return window;
}

void WxControlFactory::ShowControl(ControlHandle control, bool show) {
    if (control)
        WindowOf(control)->Show(show);
}

// Measures in the host's font, the same one CreateControl gives to the controls, so the extents
// fit the texts they will show.
PixelSize WxControlFactory::TextExtent(std::string_view text) const {
    wxClientDC dc(host_);
    dc.SetFont(host_->GetFont());
    wxSize extent = dc.GetTextExtent(ToWx(text));
    return {extent.x, extent.y};
}

std::optional<PixelPoint> WxControlFactory::ControlOrigin(uint32_t id) const {
    wxWindow* control = host_->FindWindow(WxIdOf(id));
    // FindWindow also matches the host itself and searches nested windows, whose positions are
    // relative to another parent. Only a direct child has a position in the host's coordinates.
    if (!control || control == host_ || control->GetParent() != host_)
        return std::nullopt;
    wxPoint at = control->GetPosition();
    return PixelPoint{at.x, at.y};
}

// Works from what was recorded at creation, so it can be repeated after each theme switch. A null
// request means that the class takes no dialog colour, and the window is left as it is.
void WxControlFactory::ApplyColour(const Made& made, const wxColour& face) {
    wxWindow* window = made.window.get();
    if (!window)
        return;
    uint32_t style = made.style;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        // The request follows the edit's state now, not the one it was made with.
        style &= ~(ES_READONLY | WS_DISABLED);
        // An edit made writable but set read-only since then is thus coloured as read-only on the
        // next pass.
        if (!edit->IsEditable())
            style |= ES_READONLY;
        if (!edit->IsEnabled())
            style |= WS_DISABLED;
    }
    auto request = ColourRequestOf(made.className, style);
    // Push buttons draw their own face; the brush they ask for only fills around them.
    if (!request || *request == ColourRequest::Button)
        return;
    bool onFace = AnswerColourRequest(*request, made.className, std::cerr) == ControlColouring::DialogFace;
    // wxNullColour drops a colour set earlier and returns the control to its system default, which
    // an edit needs when it becomes writable again.
    window->SetBackgroundColour(onFace ? face : wxNullColour);
    window->Refresh();
}

void WxControlFactory::ApplyDialogColours() {
    // The colour is fetched once for the whole pass, so the host and its controls agree.
    wxColour face = ColourFromRef(DialogBackgroundColour());
    host_->SetBackgroundColour(face);
    for (const Made& made : made_)
        ApplyColour(made, face);
    host_->Refresh();
}

} // namespace qor
