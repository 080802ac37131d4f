/*
 * Shows a folder title for editing and keeps the edited text for the caller to read after OK.
 */
#include "shell/wx/project/ProjectFolderPropDialog.h"

#include "platform/wx/WxText.h"

#include <wx/textctrl.h>

namespace qor {

namespace {
constexpr uint32_t TitleField = 1780;
}

CProjectFolderProp::CProjectFolderProp(wxWindow* parent, const std::string& title)
    : QorDialog(parent, TemplateId), title_(title) {
    if (auto* field = wxDynamicCast(Item(TitleField), wxTextCtrl))
        field->ChangeValue(ToWx(title));
}

bool CProjectFolderProp::TransferDataFromWindow() {
    // The title is replaced here and not while typing, so a cancelled dialog still holds the
    // original; without the field it also stays unchanged.
    if (auto* field = wxDynamicCast(Item(TitleField), wxTextCtrl))
        title_ = FromWx(field->GetValue());
    return true;
}

} // namespace qor
