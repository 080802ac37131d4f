// The find tools' windows; see FindToolDialogs.h.
#include "shell/wx/documents/FindToolDialogs.h"

#include "common/ResourceStrings.h"
#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxText.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/tooltip.h>

namespace qor {

namespace {

// The two document dialogs share these ids and the button ids below, so changing a common one,
// such as SearchCombo or NextButton, affects both.
constexpr uint32_t SearchCombo = 7010, ReplaceCombo = 7003, MatchCase = 7011, RegularExpressions = 7012,
                   WholeWord = 7013, InSelection = 7005, Backward = 7015, Forward = 7014;
constexpr uint32_t NextButton = 7016, PreviousButton = 7006, ReplaceButton = 7007, ReplaceAllButton = 7004;
constexpr uint32_t FilesCombo = 1701, FilesWholeWord = 1702, FilesMatchCase = 1703, FilesIncludePaths = 1704,
                   FilesSkipIgnored = 1705;

// Serves radio buttons and check boxes alike; a control that is missing or of another kind counts
// as unchecked.
bool Checked(const QorDialog& dialog, uint32_t id) {
    if (auto* radio = dynamic_cast<wxRadioButton*>(dialog.Item(id)))
        return radio->GetValue();
    if (auto* box = dynamic_cast<wxCheckBox*>(dialog.Item(id)))
        return box->GetValue();
    return false;
}

std::string ComboText(const QorDialog& dialog, uint32_t id) {
    auto* combo = wxDynamicCast(dialog.Item(id), wxComboBox);
    return combo ? FromWx(combo->GetValue()) : std::string();
}

// Without an activeEditor callback the lookup receives a null editor. When it yields no text, the
// field keeps what it had.
void TakeSelection(QorDialog& dialog, uint32_t comboId, const FindToolsParts& parts) {
    auto* combo = wxDynamicCast(dialog.Item(comboId), wxComboBox);
    if (!combo)
        return;
    if (std::optional<std::string> selected =
            SelectionForSearchField(parts.activeEditor ? parts.activeEditor() : nullptr))
        combo->SetValue(ToWx(*selected));
}

bool IsEnter(const wxKeyEvent& event) {
    return event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
}

// The search field takes the keys, its text selected so that typing replaces it.
void FocusSearchField(QorDialog& dialog, uint32_t comboId) {
    auto* combo = wxDynamicCast(dialog.Item(comboId), wxComboBox);
    if (!combo)
        return;
    combo->SetFocus();
    combo->SelectAll();
}

} // namespace

// Clear empties the text field along with the list, so the text is saved first and put back last.
// Callers can thus refresh the history without losing what the user typed.
void FillHistory(wxComboBox* combo, const LruList& history) {
    if (!combo)
        return;
    const wxString text = combo->GetValue();
    combo->Clear();
    for (const std::string& entry : HistoryTexts(history))
        combo->Append(ToWx(entry));
    combo->SetValue(text);
}

// The dialog keeps its own copy of parts before the argument is moved into the controller. This
// depends on parts_ being declared before controller_; the other order would copy from a
// moved-from object.
CDocFindDlg::CDocFindDlg(wxWindow* parent, FindToolsParts parts)
    : QorDialog(parent, TemplateId), parts_(parts), controller_(std::move(parts)) {
    if (auto* forward = dynamic_cast<wxRadioButton*>(Item(Forward)))
        forward->SetValue(true);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); }, NextButton);
    // Enter anywhere in the dialog searches and leaves the dialog open.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (IsEnter(event))
            OnNext();
        else
            event.Skip();
    });
}

// The history goes in first because FillHistory restores the old text, which the editor's
// selection may then replace. The focus comes last, once the window is shown, so that the final
// text is the one selected.
void CDocFindDlg::ShowAgain() {
    FillHistory(wxDynamicCast(Item(SearchCombo), wxComboBox), parts_.findHistory);
    TakeSelection(*this, SearchCombo, parts_);
    Show();
    Raise();
    FocusSearchField(*this, SearchCombo);
}

DocFindController::Form CDocFindDlg::ReadForm() const {
    DocFindController::Form form;
    form.text = ComboText(*this, SearchCombo);
    form.matchCase = Checked(*this, MatchCase);
    form.wholeWord = Checked(*this, WholeWord);
    // Only the Backward button is read: forward is simply the case where it is not set.
    form.backward = Checked(*this, Backward);
    return form;
}

void CDocFindDlg::OnNext() {
    controller_.Next(ReadForm());
    // Filled again after the search so that an entry the search added to the history appears at
    // once.
    FillHistory(wxDynamicCast(Item(SearchCombo), wxComboBox), parts_.findHistory);
    // The user goes on searching from the dialog.
    Raise();
    SetFocus();
}

CDocReplaceDlg::CDocReplaceDlg(wxWindow* parent, FindToolsParts parts)
    : QorDialog(parent, TemplateId), parts_(parts), controller_(std::move(parts)) {
    // Each button hands Run a lambda that names the controller call. The lambdas must stay without
    // captures, since Run takes a plain function pointer.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Run([](auto& c, const auto& f) { c.NextMatch(f); }); }, NextButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Run([](auto& c, const auto& f) { c.PreviousMatch(f); }); },
        PreviousButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Run([](auto& c, const auto& f) { c.Replace(f); }); }, ReplaceButton);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Run([](auto& c, const auto& f) { c.ReplaceAll(f); }); },
        ReplaceAllButton);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateButtons(); }, InSelection);
    // The dialog has no Cancel button for the toolkit to press on Escape: Escape closes it as
    // Close does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (IsEnter(event))
            Run([](auto& c, const auto& f) { c.NextMatch(f); });
        else if (event.GetKeyCode() == WXK_ESCAPE)
            Hide();
        else
            event.Skip();
    });
}

// The dialog is hidden rather than destroyed between uses, so its check boxes keep their state;
// the buttons are matched to "in selection" before it shows.
void CDocReplaceDlg::ShowAgain() {
    FillHistory(wxDynamicCast(Item(SearchCombo), wxComboBox), parts_.findHistory);
    FillHistory(wxDynamicCast(Item(ReplaceCombo), wxComboBox), parts_.replaceHistory);
    TakeSelection(*this, SearchCombo, parts_);
    UpdateButtons();
    Show();
    Raise();
    FocusSearchField(*this, SearchCombo);
}

DocReplaceController::Form CDocReplaceDlg::ReadForm() const {
    DocReplaceController::Form form;
    form.text = ComboText(*this, SearchCombo);
    form.replacement = ComboText(*this, ReplaceCombo);
    form.matchCase = Checked(*this, MatchCase);
    form.wholeWord = Checked(*this, WholeWord);
    form.regularExpression = Checked(*this, RegularExpressions);
    form.inSelection = Checked(*this, InSelection);
    return form;
}

// Common path of the buttons and Enter: the form is read anew for each action, then both histories
// are refilled and the dialog takes the keys back from wherever the action moved them.
void CDocReplaceDlg::Run(void (*action)(DocReplaceController&, const DocReplaceController::Form&)) {
    action(controller_, ReadForm());
    FillHistory(wxDynamicCast(Item(SearchCombo), wxComboBox), parts_.findHistory);
    FillHistory(wxDynamicCast(Item(ReplaceCombo), wxComboBox), parts_.replaceHistory);
    Raise();
    SetFocus();
}

// The controller decides from the "in selection" box alone which of these three buttons are
// usable. Replace All is left as it is.
void CDocReplaceDlg::UpdateButtons() {
    const DocReplaceController::Buttons buttons = DocReplaceController::ButtonsFor(Checked(*this, InSelection));
    if (wxWindow* next = Item(NextButton))
        next->Enable(buttons.next);
    if (wxWindow* previous = Item(PreviousButton))
        previous->Enable(buttons.previous);
    if (wxWindow* replace = Item(ReplaceButton))
        replace->Enable(buttons.replace);
}

CFindDialog::CFindDialog(wxWindow* parent, bool offerIncludePaths, const LruList& findHistory,
                         const std::string& preset)
    : QorDialog(parent, TemplateId) {
    // The box is hidden, not removed, so TransferDataFromWindow still finds it and reads its
    // state.
    if (wxWindow* includePaths = Item(FilesIncludePaths))
        includePaths->Show(offerIncludePaths);
    auto* combo = wxDynamicCast(Item(FilesCombo), wxComboBox);
    FillHistory(combo, findHistory);
    // Runs after FillHistory, which would otherwise only restore the earlier text. An empty preset
    // leaves the field alone.
    if (combo && !preset.empty())
        combo->SetValue(ToWx(preset));
    std::string help;
    // SetAutoPop is static and changes how long tips stay up in the whole program, not just for
    // this field.
    if (combo && LoadResString(1701, help)) {
        // GTK wraps long tips itself; only the time a tip stays up can be set.
        wxToolTip::SetAutoPop(TipMilliseconds);
        combo->SetToolTip(ToWx(help));
    }
    // Enter is OK (while there is text), whichever control has the keys.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!IsEnter(event)) {
            event.Skip();
            return;
        }
        // Imitates a press of OK, using the toolkit's id for that button. The event is sent even
        // while OK is disabled, so TransferDataFromWindow has to check for empty text itself.
        wxCommandEvent ok(wxEVT_BUTTON, WxControlFactory::WxIdOf(IdOk));
        ok.SetEventObject(this);
        ProcessWindowEvent(ok);
    });
    // OK is off while there is nothing to find.
    const auto updateOk = [this] {
        if (wxWindow* ok = Item(IdOk))
            ok->Enable(!ComboText(*this, FilesCombo).empty());
    };
    updateOk();
    if (combo) {
        combo->Bind(wxEVT_TEXT, [updateOk](wxCommandEvent& event) {
            event.Skip();
            updateOk();
        });
        // Picking an entry from the list is handled as well as typing, so OK follows both ways of
        // changing the text.
        combo->Bind(wxEVT_COMBOBOX, [updateOk](wxCommandEvent& event) {
            event.Skip();
            updateOk();
        });
    }
    // The toolkit gives the first focus to the default button once the dialog shows: the text
    // typed at once must go into "Find What".
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // A focus set directly here would come before the toolkit's own; CallAfter delays it until
        // the pending events have been handled.
        if (event.IsShown())
            CallAfter([this] { FocusSearchField(*this, FilesCombo); });
    });
}

// Called when OK is chosen. False keeps the dialog open and leaves choice_ untouched, so Choice
// holds the user's input only after a true result; after a cancel it still has its defaults.
bool CFindDialog::TransferDataFromWindow() {
    // Nothing to find: OK is off, and Enter leaves the dialog open as well.
    if (ComboText(*this, FilesCombo).empty()) {
        FocusSearchField(*this, FilesCombo);
        return false;
    }
    choice_.text = ComboText(*this, FilesCombo);
    choice_.wholeWord = Checked(*this, FilesWholeWord);
    choice_.matchCase = Checked(*this, FilesMatchCase);
    choice_.includePaths = Checked(*this, FilesIncludePaths);
    choice_.skipIgnored = Checked(*this, FilesSkipIgnored);
    return true;
}

} // namespace qor
