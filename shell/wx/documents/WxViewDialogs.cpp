/*
 * Runs the modal dialogs that ask for a font, a colour or a keyword list, and turns the toolkit's
 * answers into plain values. A cancelled dialog gives an empty optional or false, and the strings
 * handed in for editing are written only after OK.
 */
#include "shell/wx/documents/WxViewDialogs.h"

#include "platform/wx/QorDialog.h"
#include "platform/wx/WxText.h"

#include <cstdio>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

constexpr uint32_t WordListDialogId = 110;
constexpr uint32_t KeywordSetControl = 7001;
constexpr uint32_t WordsControl = 7002;

} // namespace

std::optional<ViewFontChoice> WxViewDialogs::ChooseFont() {
    wxFontData data;
    data.EnableEffects(true);
    wxFontDialog dialog(parent_, data);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxFont font = dialog.GetFontData().GetChosenFont();
    ViewFontChoice choice;
    choice.face = FromWx(font.GetFaceName());
    // Adding 0.5 before the cast rounds to the nearest tenth: 10.5 points give 105, and a product
    // of 104.99 still gives 105.
    choice.tenthsOfPoints = static_cast<int>(font.GetFractionalPointSize() * 10 + 0.5);
    choice.bold = font.GetWeight() >= wxFONTWEIGHT_BOLD;
    choice.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
    choice.underline = font.GetUnderlined();
    return choice;
}

std::optional<uint32_t> WxViewDialogs::ChooseColour() {
    wxColourDialog dialog(parent_);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxColour colour = dialog.GetColourData().GetColour();
    // Red goes into the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    return static_cast<uint32_t>(colour.Red()) | static_cast<uint32_t>(colour.Green()) << 8 |
           static_cast<uint32_t>(colour.Blue()) << 16;
}

bool WxViewDialogs::EditWordList(std::string& keywordSet, std::string& words) {
    QorDialog dialog(parent_, WordListDialogId);
    auto* set = dynamic_cast<wxComboBox*>(dialog.Item(KeywordSetControl));
    auto* list = dynamic_cast<wxTextCtrl*>(dialog.Item(WordsControl));
    // Each cast gives null when the control is absent or of another kind, so both are tested
    // before they are filled.
    if (!dialog.Error().empty() || !set || !list) {
        std::fprintf(stderr, "qorlan: dialog %u cannot be shown: %s\n", unsigned(WordListDialogId),
                     dialog.Error().c_str());
        return false;
    }
    set->SetValue(ToWx(keywordSet));
    list->SetValue(ToWx(words));
    if (dialog.ShowModal() != QorDialog::IdOk)
        return false;
    keywordSet = FromWx(set->GetValue());
    words = FromWx(list->GetValue());
    return true;
}

} // namespace qor
