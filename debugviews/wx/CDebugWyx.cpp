// The Wyx debug bar's window; see CDebugWyx.h.
#include "debugviews/wx/CDebugWyx.h"

#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxCoreCombo.h"
#include "debugviews/DebugBarFieldTexts.h"
#include "debugviews/DebugBarLayout.h"
#include "debugviews/DebugBarPlaces.h"
#include "debugviews/RegisterCommit.h"
#include "debugviews/wx/DebugBarIcons.h"
#include "debugviews/wx/WyxCoreComboBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

constexpr int WyxCoreCombo = 10301;
constexpr int WyxProgramCombo = 10334;

// Ties a button's command id to its picture and tooltip; CreateIconButton looks the id up here.
struct IconButton {
    int id;
    DebugBarIcon icon;
    const char* tip;
};

constexpr IconButton IconButtons[] = {
    {10136, DebugBarIcon::KyvReset, "Kyv Reset"},
    {10160, DebugBarIcon::KyvPause, "KyvXT Halt"},
    {DebugBarCommandId::WyxLoad, DebugBarIcon::WyxLoad, "Load Target"},
};

} // namespace

// The order matters: the controls must exist before they can be measured and placed, and the model
// gets its view only once there are controls to write to.
CDebugWyx::CDebugWyx(wxWindow* parent, DebugBarModel& model)
    : wxScrolledWindow(parent, TemplateId, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
      model_(model) {
    SetName("Debug");
    CreateControls();
    // The pane may be made smaller than the bar either way: it scrolls to every control.
    const wxSize area = PlaceControls();
    // An entry measures its frame only once the toolkit has drawn it: the places are made again
    // then, with the room the frames really take.
    Bind(wxEVT_IDLE, &CDebugWyx::OnFirstIdleOnScreen, this);
    SetVirtualSize(area);
    SetInitialSize(wxSize(area.x, -1));
    // SetInitialSize also makes its size the minimum. Taking that back lets the pane shrink below
    // the bar, which is when the scroll bars are needed.
    SetMinSize(wxDefaultSize);
    SetScrollRate(10, 10);
    model_.SetView(this);
    if (auto* combo = dynamic_cast<WyxCoreComboBox*>(Control(WyxCoreCombo))) {
        // A maker of the window on demand has placed its own hook, which reaches this window.
        ownsComboHook_ = !model_.Hooks().fillWyxCoreCombo;
        // The hook captures this window, so the destructor has to know whether it is the one to
        // remove it.
        if (ownsComboHook_)
            model_.Hooks().fillWyxCoreCombo = [this] { FillCoreCombo(); };
        combo->Bind(wxEVT_COMBOBOX, &CDebugWyx::OnCoreChosen, this);
    }
    if (wxWindow* programs = Control(WyxProgramCombo))
        programs->Bind(wxEVT_CHOICE, &CDebugWyx::OnProgramChosen, this);
}

// Polling stops first, so that no poll runs while the view is being taken away. The hook is
// cleared only if this window placed it; one placed by another maker stays for that maker.
CDebugWyx::~CDebugWyx() {
    model_.StopPoll();
    if (ownsComboHook_)
        model_.Hooks().fillWyxCoreCombo = nullptr;
    model_.SetView(nullptr);
}

// Refills the core list from the chip flags, then brings the model's selected core in line with
// what the list shows.
void CDebugWyx::FillCoreCombo() {
    auto* combo = dynamic_cast<WyxCoreComboBox*>(Control(WyxCoreCombo));
    if (!combo)
        return;
    wyx::FillWyxCoreCombo(*combo, model_.ChipFlags());
    // A fresh combo selects its first core; the Wyx commands act on the one it shows.
    const int shown = combo->GetSelection();
    // The model is told only of a difference. If the refilled list shows entry 0 while the model
    // still holds -1, core 0 is selected; if both agree, nothing is selected again. An empty list
    // gives -1.
    if (shown != model_.SelectedWyxCore())
        model_.SelectWyxCore(shown == wxNOT_FOUND ? -1 : shown);
}

// The model takes the new core before the link command starts, so code run by that command already
// finds it selected. Without a Wyx control the selection is still kept.
void CDebugWyx::OnCoreChosen(wxCommandEvent& event) {
    model_.SelectWyxCore(event.GetSelection());
    if (wyx::WyxCoreControl* control = model_.WyxControl())
        model_.RunLinkCommand([control] { control->OnCoreSelChange(); });
}

void CDebugWyx::OnProgramChosen(wxCommandEvent& event) {
    if (model_.Hooks().wyxProgramChosen)
        model_.Hooks().wyxProgramChosen(event.GetSelection());
}

// Makes one child window for each row of the control table. The places given here are provisional,
// since PlaceControls moves and sizes the controls afterwards. The window owns its children;
// `controls_` only keeps pointers to find them by id.
void CDebugWyx::CreateControls() {
    for (const DebugBarControl& row : DebugBarControls()) {
        // Table rows are in dialog units, a quarter of the average character width across and an
        // eighth of the character height down. With characters of 8 by 16 pixels, a row at 10, 10
        // starts at pixel 20, 20.
        const wxPoint place = ConvertDialogToPixels(wxPoint(row.x, row.y));
        const wxSize size = ConvertDialogToPixels(wxSize(row.width, row.height));
        const bool right = (row.style & DebugBarStyle::Right) != 0;
        wxWindow* control = nullptr;
        switch (row.kind) {
        case DebugBarControlKind::Group:
            control = new wxStaticBox(this, row.id, row.text, place, size);
            break;
        case DebugBarControlKind::Label:
            control = new wxStaticText(this, row.id, row.text, place, size);
            break;
        case DebugBarControlKind::Edit: {
            long style = wxTE_PROCESS_ENTER | (right ? wxTE_RIGHT : 0);
            if (row.style & DebugBarStyle::ReadOnly)
                style |= wxTE_READONLY;
            // Register ids get a field that knows its register; for other ids the answer is null
            // and a plain text entry takes the place.
            control = CreateRegisterField(row.id, place, size, style);
            if (control == nullptr)
                control = new wxTextCtrl(this, row.id, "", place, size, style);
            // The IP entry has no commit callback like the register fields, so its write hangs on
            // the loss of focus.
            if (row.id == KyvIpField)
                control->Bind(wxEVT_KILL_FOCUS, &CDebugWyx::OnIpFocusLost, this);
            control->Bind(wxEVT_TEXT_ENTER, &CDebugWyx::OnEnter, this);
            break;
        }
        case DebugBarControlKind::Button:
            control = new wxButton(this, row.id, row.text, place, size, wxBU_EXACTFIT);
            control->Bind(wxEVT_BUTTON, &CDebugWyx::OnButton, this);
            break;
        case DebugBarControlKind::IconButton:
            control = CreateIconButton(row.id, place, size);
            break;
        case DebugBarControlKind::Check:
            control = new wxCheckBox(this, row.id, row.text, place, size);
            // Only a box that stands for a Kyv flag bit writes to the target when clicked.
            if (KyvFlagBit(row.id) >= 0)
                control->Bind(wxEVT_CHECKBOX, &CDebugWyx::OnFlag, this);
            break;
        // The owner-drawn list gets callbacks instead of values, so it can ask for the present
        // chip flags, cut to the low six bits, and the present run state whenever it needs them.
        case DebugBarControlKind::DropList:
            // The drop-down height of the template is the open list's; the closed box is one row.
            if (row.style & DebugBarStyle::OwnerDrawn)
                control = new WyxCoreComboBox(
                    this, row.id, place, wxSize(size.x, -1), model_.Store(),
                    [this] { return static_cast<int>(model_.ChipFlags() & 0x3F); },
                    [this] { return model_.GetRunState(); });
            else
                control = new wxChoice(this, row.id, place, wxSize(size.x, -1));
            break;
        case DebugBarControlKind::Combo:
            control = new wxComboBox(this, row.id, "", place, wxSize(size.x, -1));
            break;
        case DebugBarControlKind::Spin:
            control = new wxSpinButton(this, row.id, place, size, wxSP_VERTICAL | wxSP_ARROW_KEYS);
            break;
        }
        // A hidden control is still entered in `controls_`, measured and placed, so ShowControl
        // can bring it up later without a new layout.
        if (row.style & DebugBarStyle::Hidden)
            control->Hide();
        controls_[row.id] = control;
    }
}

namespace {

// The room an entry takes around the widest of its texts, in its own font. `frame` is what the
// toolkit adds around a text (0: asked of the entry, which for one aligned to the right answers
// with its text's offset, growing with the entry).
DebugBarPixels EntryNeed(wxWindow& window, const std::vector<std::string>& texts, int frame = 0) {
    DebugBarPixels need;
    for (const std::string& text : texts) {
        const int textWidth = window.GetTextExtent(text).x;
        wxSize size;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(&window))
            size = edit->GetSizeFromTextSize(textWidth);
        else if (auto* combo = dynamic_cast<wxComboBox*>(&window))
            size = combo->GetSizeFromTextSize(textWidth);
        // With a known frame the width is worked out directly: a text of 40 pixels in a frame of
        // 10 needs 50. The height still comes from the toolkit's answer, and combo boxes keep the
        // toolkit's width too.
        if (frame > 0 && dynamic_cast<wxTextCtrl*>(&window))
            size.x = textWidth + frame;
        need.width = std::max(need.width, size.x);
        need.height = std::max(need.height, size.y);
    }
    return need;
}

} // namespace

// Measures what a control needs in pixels so that its text is not cut. A zero states no need in
// that direction; groups give only a width and drop lists only a height.
DebugBarPixels CDebugWyx::NeedOf(const DebugBarControl& row) const {
    wxWindow* control = Control(row.id);
    if (control == nullptr)
        return {};
    switch (row.kind) {
    case DebugBarControlKind::Group: {
        // The label sits behind the frame's corner with a gap either side.
        constexpr int LabelMargin = 16;
        return {control->GetTextExtent(row.text).x + LabelMargin, 0};
    }
    case DebugBarControlKind::Label: {
        const wxSize size = control->GetTextExtent(row.text);
        return {size.x, size.y};
    }
    case DebugBarControlKind::Edit: {
        auto* edit = dynamic_cast<wxTextCtrl*>(control);
        if (edit == nullptr)
            return {};
        // A register field with a display kind other than Hex is measured by the texts that kind
        // can show. Hex fields and plain entries are measured by the hex texts for their id.
        if (auto* field = dynamic_cast<QorDebugEdit*>(control);
            field && field->Field().Kind() != RegisterFieldKind::Hex)
            return EntryNeed(*edit, RegisterFieldTexts(field->Field()), entryFrame_);
        return EntryNeed(*edit, HexFieldTexts(row.id), entryFrame_);
    }
    case DebugBarControlKind::Combo: {
        auto* combo = dynamic_cast<wxComboBox*>(control);
        return combo ? EntryNeed(*combo, HexFieldTexts(row.id)) : DebugBarPixels{};
    }
    case DebugBarControlKind::Button:
    case DebugBarControlKind::IconButton:
    case DebugBarControlKind::Check: {
        const wxSize best = control->GetBestSize();
        return {best.x, best.y};
    }
    case DebugBarControlKind::DropList:
        // Its width is the units' (entries of any length are cut there as in the open list).
        return {0, control->GetBestSize().y};
    case DebugBarControlKind::Spin:
        break;
    }
    return {};
}

// Measures the controls, has the layout worked out and moves each control to its place. `needs`
// and the resulting places run parallel to the table's rows, so each row must add exactly one
// need, even when its control is missing. The caller sets the returned area as the virtual size.
wxSize CDebugWyx::PlaceControls() {
    const std::vector<DebugBarControl>& rows = DebugBarControls();
    std::vector<DebugBarPixels> needs;
    std::vector<DebugBarSpanNeed> spans;
    for (const DebugBarControl& row : rows) {
        needs.push_back(NeedOf(row));
        // An even Kyv field in its pair look spans its partner's label and field.
        auto* field = dynamic_cast<QorDebugKyvEditReven*>(Control(row.id));
        const DebugBarControl* partnerLabel = field ? FindDebugBarControl(field->PartnerLabelId()) : nullptr;
        // The span runs from the left edge of the partner's label to the right edge of this field,
        // in dialog units. With the label at 10 and a field at 60 that is 30 wide, it goes from 10
        // to 90.
        if (field && partnerLabel)
            spans.push_back({row.templateId, partnerLabel->x, row.x + row.width,
                             EntryNeed(*field, PairLookTexts(field->Field()), entryFrame_).width});
    }
    // Four by eight dialog units make one average character cell, which gives the layout its scale
    // in pixels.
    const wxSize base = ConvertDialogToPixels(wxSize(4, 8));
    const DebugBarPlaces places = PlaceDebugBarControls(rows, needs, spans, DebugBarUnits{base.x, base.y});
    for (size_t i = 0; i < rows.size(); ++i)
        if (wxWindow* control = Control(rows[i].id)) {
            const DebugBarRect& r = places.controls[i];
            control->SetSize(r.x, r.y, r.width, r.height);
        }
    return wxSize(places.area.width, places.area.height);
}

// Idle events are let through and ignored until the window is really on screen. The handler then
// unbinds itself, so the second layout happens once.
void CDebugWyx::OnFirstIdleOnScreen(wxIdleEvent& event) {
    event.Skip();
    if (!IsShownOnScreen())
        return;
    Unbind(wxEVT_IDLE, &CDebugWyx::OnFirstIdleOnScreen, this);
    // The Kyv IP is aligned to the left: its frame is the same on both sides of the text.
    if (auto* ip = dynamic_cast<wxTextCtrl*>(Control(KyvIpField)))
        entryFrame_ = ip->GetSizeFromTextSize(0).x;
    // `entryFrame_` has to be set before this call, because NeedOf and the pair spans measure with
    // it. It is the width an entry asks for around a text of width 0, which is the frame alone.
    SetVirtualSize(PlaceControls());
    // An even Kyv field in its pair look takes it again over its partner's new place.
    for (int id = 10103; id <= 10109; id += 2)
        if (auto* field = dynamic_cast<QorDebugKyvEditReven*>(Control(id)))
            field->Replaced();
    // The layout may have changed the width WholeWidth reports, so whoever set the callback is
    // told after the new virtual size is in force.
    if (wholeWidthChanged)
        wholeWidthChanged();
}

// Adds the vertical scroll bar to the bar's full width, so a pane this wide shows every column
// even while that scroll bar is up. A virtual width of 600 and a scroll bar of 17 give 617.
int CDebugWyx::WholeWidth() const {
    return GetVirtualSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

// The picture and tooltip come from the IconButtons table; an id without an entry there would give
// a blank button.
wxWindow* CDebugWyx::CreateIconButton(int id, const wxPoint& place, const wxSize& size) {
    auto* button = new wxButton(this, id, wxEmptyString, place, size, wxBU_EXACTFIT | wxBU_NOTEXT);
    for (const IconButton& icon : IconButtons)
        if (icon.id == id) {
            button->SetBitmap(DrawDebugBarIcon(icon.icon));
            button->SetToolTip(icon.tip);
        }
    button->Bind(wxEVT_BUTTON, &CDebugWyx::OnButton, this);
    // Only the load button follows the selected core's state, so it alone gets an update handler.
    if (id == static_cast<int>(DebugBarCommandId::WyxLoad))
        button->Bind(wxEVT_UPDATE_UI, &CDebugWyx::OnUpdateWyxLoadIcon, this);
    return button;
}

// A core without a program shows the load icon, one that holds a program the reload icon.
void CDebugWyx::OnUpdateWyxLoadIcon(wxUpdateUIEvent&) {
    const int slot = model_.SelectedWyxCore();
    // The slot is checked against the store's range before it is used, since -1 means no core is
    // selected. The comparison relies on the order of the core states: Attached and those after it
    // count as holding a program.
    const bool holdsProgram = slot >= 0 && slot < wyx::WyxBreakpointStore::SlotCount &&
                              model_.Store().Slot(slot).State() >= wyx::WyxCoreSlot::Attached;
    // Update events come often; the bitmap is drawn again only when the state differs from the one
    // shown.
    if (holdsProgram == wyxLoadShowsReload_)
        return;
    wyxLoadShowsReload_ = holdsProgram;
    if (auto* button = dynamic_cast<wxButton*>(Control(DebugBarCommandId::WyxLoad)))
        button->SetBitmap(DrawDebugBarIcon(holdsProgram ? DebugBarIcon::WyxReload : DebugBarIcon::WyxLoad));
}

// An unknown id gives null. Callers either test for it or pass it through dynamic_cast, which
// keeps null as null.
wxWindow* CDebugWyx::Control(int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

bool CDebugWyx::IsControlShown(int id) const {
    wxWindow* control = Control(id);
    return control && control->IsShown();
}

void CDebugWyx::ShowControl(int id, bool shown) {
    if (wxWindow* control = Control(id))
        control->Show(shown);
}

void CDebugWyx::EnableControl(int id, bool enabled) {
    if (wxWindow* control = Control(id))
        control->Enable(enabled);
}

// An entry's content is its value, not its label, so the entry types are tried first and the label
// serves the remaining controls. An unknown id gives an empty string.
std::string CDebugWyx::ControlText(int id) const {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        return edit->GetValue().ToStdString();
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        return combo->GetValue().ToStdString();
    return control ? control->GetLabel().ToStdString() : std::string();
}

// ChangeValue sends no text event, unlike SetValue, so a value shown by the program is not taken
// for typing.
void CDebugWyx::SetControlText(int id, const std::string& text) {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(text);
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->ChangeValue(text);
    else if (control)
        control->SetLabel(text);
}

// The colour has red in its lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
void CDebugWyx::SetTextColour(int id, uint32_t colour) {
    if (wxWindow* control = Control(id)) {
        control->SetForegroundColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        control->Refresh();
    }
}

void CDebugWyx::SetCheck(int id, bool checked) {
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(id)))
        box->SetValue(checked);
}

// wxItemContainer is the list interface choices and combo boxes share, so one cast serves both. A
// control without a list counts as empty.
int CDebugWyx::ControlItemCount(int id) const {
    if (auto* list = dynamic_cast<wxItemContainer*>(Control(id)))
        return static_cast<int>(list->GetCount());
    return 0;
}

// Chooses the field class and its register number by the control's id. Each field gets an owner
// with two callbacks, one asking the model for the fixed format and one bringing its commits to
// CommitField. Both capture this window, which must outlive the fields; as their parent it does.
wxWindow* CDebugWyx::CreateRegisterField(int id, const wxPoint& place, const wxSize& size, long style) {
    QorDebugEdit::Owner owner{[this] { return model_.CurrentFixedFormat(); },
                              [this](QorDebugEdit& field) { CommitField(field); }};
    // Kyv R0-R7: the even ones pair with the next; labels 10112-10119.
    if (id >= 10103 && id <= 10110) {
        // Id 10105, for example, gives n = 2: an even field whose partner is 10106 and whose
        // labels are 10114 and 10115. Id 10106 gives n = 3 and a single field.
        const int n = id - 10103;
        if (n % 2 == 0)
            return new QorDebugKyvEditReven(this, id, place, size, style, n, owner, id + 1, 10112 + n, 10113 + n);
        return new QorDebugKyvEditR(this, id, place, size, style, n, owner);
    }
    // Every second id is used here: 10152, 10154, 10156 and 10158 give numbers 8 to 11.
    if (id == 10152 || id == 10154 || id == 10156 || id == 10158)
        return new QorDebugKyvEditDR(this, id, place, size, style, 8 + (id - 10152) / 2, owner);
    if (id >= 10124 && id <= 10127)
        return new QorDebugEditHex(this, id, place, size, style, 13 + (id - 10124), owner);
    // The numbers do not follow the ids across the two Wyx groups: 10310 to 10317 give 17 to 24,
    // while the lower ids 10302 to 10309 give 25 to 32.
    if (id >= 10310 && id <= 10317)
        return new QorDebugWyxEditR(this, id, place, size, style, 17 + (id - 10310), owner);
    if (id >= 10302 && id <= 10309)
        return new QorDebugWyxEditX(this, id, place, size, style, 25 + (id - 10302), owner);
    if (id == 10320)
        return new QorDebugEditHex(this, id, place, size, style, 33, owner);
    if (id == 10318)
        return new QorDebugEditHex(this, id, place, size, style, 34, owner);
    return nullptr;
}

// Answers false for plain entries and Hex fields and leaves them unchanged, so the caller has to
// show those as text.
bool CDebugWyx::SetFieldValue(int id, uint64_t value, uint64_t partner, bool extended) {
    auto* field = dynamic_cast<QorDebugEdit*>(Control(id));
    if (field == nullptr || field->Field().Kind() == RegisterFieldKind::Hex)
        return false;
    // The extension and the partner's value go in before the value, so they are in place when
    // SetValue runs.
    field->Field().SetAccumulatorExtended(extended);
    field->Field().SetPartnerValue(partner);
    field->SetValue(value);
    return true;
}

// Clearing drops the selection as well, so a caller that wants an entry selected calls
// SelectListEntry after this.
void CDebugWyx::SetListEntries(int id, const std::vector<std::string>& entries) {
    if (auto* list = dynamic_cast<wxItemContainer*>(Control(id))) {
        list->Clear();
        for (const std::string& entry : entries)
            list->Append(entry);
    }
}

void CDebugWyx::SelectListEntry(int id, int entry) {
    if (auto* list = dynamic_cast<wxItemContainer*>(Control(id)))
        list->SetSelection(entry);
}

// Writes an edited field back: ids 10302 to 10320 go to the selected Wyx core, the others to the
// Kyv through the session. Without a control, a valid slot or a session nothing is written, and
// the field is not marked as refused.
void CDebugWyx::CommitField(QorDebugEdit& field) {
    const int id = field.GetId();
    const std::string text = field.GetValue().ToStdString();
    CommitOutcome outcome = CommitOutcome::Nothing;
    if (id >= 10302 && id <= 10320) {
        wyx::WyxCoreControl* control = model_.WyxControl();
        const int slot = model_.SelectedWyxCore();
        if (control == nullptr || slot < 0 || slot >= wyx::WyxBreakpointStore::SlotCount)
            return;
        // The lambdas take the locals by reference and `outcome` is read right after the call, so
        // this code depends on RunLinkCommand finishing the work before it returns.
        model_.RunLinkCommand([&] {
            outcome =
                CommitWyxField(id, field.Field(), text, field.CurrentFixed(), *control, model_.Store().Slot(slot));
        });
    } else if (TargetAccess* target = model_.Session()) {
        model_.RunLinkCommand([&] {
            outcome = ApplyKyvCommit(KyvFieldWrites(id, &field.Field(), text, field.CurrentFixed()), *target);
            // A Kyv write can change what other fields show, so the views are refreshed, but only
            // when something was really written.
            if (outcome == CommitOutcome::Written)
                model_.RefreshAfterKyvWrite();
        });
    }
    if (outcome == CommitOutcome::Refused)
        field.ShowRefused();
}

// The event is skipped first because the toolkit needs it for its own focus handling, also on the
// early return. A read-only or disabled entry is left alone, so just passing through it writes
// nothing.
void CDebugWyx::OnIpFocusLost(wxFocusEvent& event) {
    event.Skip();
    auto* edit = dynamic_cast<wxTextCtrl*>(Control(KyvIpField));
    TargetAccess* target = model_.Session();
    if (edit == nullptr || target == nullptr || edit->HasFlag(wxTE_READONLY) || !edit->IsEnabled())
        return;
    CommitOutcome outcome = CommitOutcome::Nothing;
    model_.RunLinkCommand([&] {
        outcome = ApplyKyvCommit(KyvFieldWrites(KyvIpField, nullptr, edit->GetValue().ToStdString(), 5), *target);
        if (outcome == CommitOutcome::Written)
            model_.RefreshAfterKyvWrite();
    });
    if (outcome == CommitOutcome::Refused)
        edit->SetBackgroundColour(ColourOfRef(QorDebugEdit::ErrorBackground));
}

// The box has already changed when this runs, so its new state is the bit to write. The refresh
// follows only a successful write.
void CDebugWyx::OnFlag(wxCommandEvent& event) {
    TargetAccess* target = model_.Session();
    const int bit = KyvFlagBit(event.GetId());
    if (target == nullptr || bit < 0)
        return;
    model_.RunLinkCommand([&] {
        if (target->SetFlagBit(bit, event.IsChecked()))
            model_.RefreshAfterKyvWrite();
    });
}

// Button ids are command ids as well, so this one handler serves every button, with or without an
// icon.
void CDebugWyx::OnButton(wxCommandEvent& event) {
    model_.RunCommand(static_cast<CommandId>(event.GetId()));
}

// Enter writes nothing itself. It asks for the focus to move to the window, leaving the IP's write
// to OnIpFocusLost.
void CDebugWyx::OnEnter(wxCommandEvent&) {
    SetFocus();
}

} // namespace qor
