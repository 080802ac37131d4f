// The sample-text dialog of the font preview; see FontPreviewConfig.h.
#include "shell/wx/doctools/FontPreviewConfig.h"

#include "platform/wx/WxText.h"

#include <wx/textctrl.h>

namespace qor {

// Puts the given text into the template's field on construction and reads the field again on
// request; Ask ties both to one modal run, and its dialog object ends with that call.
FontPreviewConfig::FontPreviewConfig(wxWindow* parent, const std::string& text) : QorDialog(parent, TemplateId) {
    // ChangeValue sets the text without sending a text-changed event, which SetValue would do.
    if (auto* field = dynamic_cast<wxTextCtrl*>(Item(IdText)))
        field->ChangeValue(ToWx(text));
}

std::string FontPreviewConfig::Text() const {
    auto* field = dynamic_cast<wxTextCtrl*>(Item(IdText));
    return field ? FromWx(field->GetValue()) : std::string();
}

std::optional<std::string> FontPreviewConfig::Ask(wxWindow* parent, const std::string& text) {
    FontPreviewConfig dialog(parent, text);
    if (dialog.ShowModal() != IdOk)
        return std::nullopt;
    return dialog.Text();
}

} // namespace qor
