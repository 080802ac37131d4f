// The dialogs of the editor view commands: the font and colour dialogs of the toolkit and the
// keyword list dialog 110 from its template.
#pragma once
#include "shell/documents/SourceDocumentServices.h"

#include <wx/window.h>

namespace qor {

class WxViewDialogs : public ViewDialogsIf {
public:
    explicit WxViewDialogs(wxWindow* parent) : parent_(parent) {}

    std::optional<ViewFontChoice> ChooseFont() override;
    std::optional<uint32_t> ChooseColour() override;
    bool EditWordList(std::string& keywordSet, std::string& words) override;

private:
    wxWindow* parent_;
};

} // namespace qor
