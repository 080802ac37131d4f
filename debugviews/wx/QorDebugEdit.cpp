// The register fields' edit controls; see QorDebugEdit.h.
#include "debugviews/wx/QorDebugEdit.h"

#include <wx/stattext.h>

namespace qor {

QorDebugEdit::QorDebugEdit(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style,
                           RegisterFieldKind kind, int registerIndex, Owner owner)
    : QorCEdit(parent, id, place, size, style), field_(kind, registerIndex, id), owner_(std::move(owner)) {
    Bind(wxEVT_KILL_FOCUS, &QorDebugEdit::OnKillFocus, this);
}

// The field takes the format first, as both its background and its text are derived from it.
// Setting the background also removes the colour of a refused entry.
void QorDebugEdit::SetFormat(int format) {
    field_.SetFormat(format);
    SetBackgroundRef(field_.Background());
    Redisplay();
}

void QorDebugEdit::SetValue(uint64_t value) {
    field_.SetValue(value);
    SetBackgroundRef(field_.Background());
    Redisplay();
}

void QorDebugEdit::Redisplay() {
    // ChangeValue, unlike the text control's own SetValue, sends no text event, so a refresh
    // doesn't look like typing.
    ChangeValue(field_.Display(CurrentFixed()));
}

void QorDebugEdit::FillMenu(wxMenu& menu) {
    const std::vector<RegisterMenuItem> formats = field_.FormatMenu(CurrentFixed());
    if (formats.empty())
        return;
    menu.AppendSeparator();
    // SetFormat is virtual, so choosing a format in a QorDebugKyvEditReven also lays out its pair.
    for (const RegisterMenuItem& item : formats)
        AddMenuItem(menu, item, [this](int format) { SetFormat(format); });
}

void QorDebugEdit::OnKillFocus(wxFocusEvent& event) {
    // Skipped so that the native control still handles its loss of focus.
    event.Skip();
    if (owner_.commit && !HasFlag(wxTE_READONLY))
        owner_.commit(*this);
}

QorDebugKyvEditReven::QorDebugKyvEditReven(wxWindow* parent, int id, const wxPoint& place, const wxSize& size,
                                           long style, int index, Owner owner, int partnerId, int labelId,
                                           int partnerLabelId)
    : QorDebugKyvEditR(parent, id, place, size, style, index, std::move(owner), RegisterFieldKind::KyvReven),
      partnerId_(partnerId), labelId_(labelId), partnerLabelId_(partnerLabelId) {}

void QorDebugKyvEditReven::SetPartnerValue(uint64_t value) {
    Field().SetPartnerValue(value);
    Redisplay();
}

void QorDebugKyvEditReven::SetFormat(int format) {
    // Set ahead of the base call because LayoutPair reads the label and the pair look from the
    // field. The base call then sets the format the field now holds and updates colour and text.
    Field().SetFormat(format);
    LayoutPair();
    QorDebugEdit::SetFormat(Field().Format());
}

// Call it only once the controls are back in their single places, because LayoutPair then records
// the current rectangles as those places. Without an earlier layout there is nothing to redo.
void QorDebugKyvEditReven::Replaced() {
    if (!saved_)
        return;
    saved_ = false;
    LayoutPair();
}

void QorDebugKyvEditReven::LayoutPair() {
    wxWindow* parent = GetParent();
    wxWindow* partner = parent->FindWindow(partnerId_);
    wxWindow* label = parent->FindWindow(labelId_);
    wxWindow* partnerLabel = parent->FindWindow(partnerLabelId_);
    if (partner == nullptr || label == nullptr || partnerLabel == nullptr)
        return;
    // Recorded only once, since later calls may find the field already widened.
    if (!saved_) {
        fieldRect_ = GetRect();
        labelRect_ = label->GetRect();
        saved_ = true;
    }
    label->SetLabel(Field().Label());
    if (Field().PairLook()) {
        // GetRight is the last pixel inside, hence the + 1 in the widths. With the partner's label
        // at x 100 and the partner at x 120, 60 wide, right is 179 and the field becomes 80 wide.
        // Hidden controls keep their rectangles, so repeating this gives the same result.
        const wxRect partnerRect = partner->GetRect();
        const int left = partnerLabel->GetRect().x;
        const int right = partnerRect.GetRight();
        partner->Hide();
        partnerLabel->Hide();
        SetSize(left, partnerRect.y, right - left + 1, fieldRect_.height);
        label->SetSize(labelRect_.x, labelRect_.y, right - labelRect_.x + 1, labelRect_.height);
    } else {
        partner->Show();
        partnerLabel->Show();
        SetSize(fieldRect_);
        label->SetSize(labelRect_);
    }
}

} // namespace qor
