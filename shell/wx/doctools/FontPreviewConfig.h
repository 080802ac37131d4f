// The small dialog (template 300, "Font Preview") in which the font preview's sample text is
// edited.
#pragma once
#include "platform/wx/QorDialog.h"

#include <optional>
#include <string>

namespace qor {

class FontPreviewConfig : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 300, IdText = 1611;

    FontPreviewConfig(wxWindow* parent, const std::string& text);
    // The text after OK.
    std::string Text() const;

    // Runs the dialog modally: the new text after OK, nothing after Cancel.
    static std::optional<std::string> Ask(wxWindow* parent, const std::string& text);
};

} // namespace qor
