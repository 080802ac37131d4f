/*
 * Ties the dialog's text fields to the words of one algorithm kept in an AlgorithmMemory. Leaving
 * a field runs FieldLeft, which hands the text to memory_ and then shows again what memory_
 * reports: one word, or all fields after another algorithm was selected. Enter only moves the
 * focus, so it takes the same path and there is one place that writes. The field ids are
 * consecutive, so an id less IdFirstWord is the word's index.
 */
#include "debugviews/wx/CEditAlg.h"

#include "platform/wx/WxText.h"

#include <wx/textctrl.h>

namespace qor {

namespace {
// With 16 words the last field is 1229 + 16 - 1 = 1244.
constexpr uint32_t LastField = CEditAlg::IdFirstWord + AlgorithmMemory::Words - 1;
}

CEditAlg::CEditAlg(TargetAccess& target, int algorithm, wxWindow* parent)
    : QorDialog(parent, TemplateId), memory_(target, algorithm) {
    // Focus events do not propagate to the parent window, so each field needs its own binding; ids
    // without a control are skipped.
    for (uint32_t id = IdAlgorithm; id <= LastField; ++id)
        if (wxWindow* field = Item(id))
            field->Bind(wxEVT_KILL_FOCUS, &CEditAlg::OnKillFocus, this);
    Bind(wxEVT_CHAR_HOOK, &CEditAlg::OnCharHook, this);
    ShowAll();
}

// The fields are destroyed after this object: their focus changes must no longer reach it.
CEditAlg::~CEditAlg() {
    for (uint32_t id = IdAlgorithm; id <= LastField; ++id)
        if (wxWindow* field = Item(id))
            field->Unbind(wxEVT_KILL_FOCUS, &CEditAlg::OnKillFocus, this);
}

void CEditAlg::SetField(uint32_t id, const std::string& text) {
    // ChangeValue raises no text event; an id that is no text control is passed over.
    if (auto* edit = wxDynamicCast(Item(id), wxTextCtrl))
        edit->ChangeValue(ToWx(text));
}

void CEditAlg::ShowAll() {
    SetField(IdAlgorithm, memory_.AlgorithmText());
    const auto words = memory_.WordTexts();
    for (size_t i = 0; i < words.size(); ++i)
        SetField(IdFirstWord + static_cast<uint32_t>(i), words[i]);
}

void CEditAlg::ShowWord(int word) {
    SetField(IdFirstWord + static_cast<uint32_t>(word), memory_.WordText(word));
}

void CEditAlg::FieldLeft(uint32_t id) {
    auto* edit = wxDynamicCast(Item(id), wxTextCtrl);
    if (!edit)
        return;
    const std::string text = FromWx(edit->GetValue());
    if (id == IdAlgorithm) {
        // A refused text is replaced by the algorithm still selected.
        if (memory_.SelectAlgorithm(text))
            ShowAll();
        else
            SetField(IdAlgorithm, memory_.AlgorithmText());
        return;
    }
    // Field 1231 is word 2.
    const int word = static_cast<int>(id - IdFirstWord);
    // A text that is no number writes nothing; either way the field shows the unit's word.
    memory_.CommitWord(word, text);
    ShowWord(word);
}

void CEditAlg::OnKillFocus(wxFocusEvent& event) {
    if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
        FieldLeft(static_cast<uint32_t>(window->GetId()));
    event.Skip();
}

void CEditAlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    wxWindow* focus = FindFocus();
    const bool inField =
        focus && focus->GetId() >= static_cast<int>(IdAlgorithm) && focus->GetId() <= static_cast<int>(LastField);
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && inField) {
        // Leaving the field writes it.
        focus->Navigate();
        // Without Skip the key ends here and never reaches the dialog's default button.
        return;
    }
    event.Skip();
}

} // namespace qor
