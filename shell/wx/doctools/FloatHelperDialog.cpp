// The Float Helper window; see FloatHelperDialog.h.
#include "shell/wx/doctools/FloatHelperDialog.h"

#include "platform/wx/WxText.h"
#include "tools/tables/FloatConvert.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

namespace qor {

// The locker opens the clipboard and closes it again on every way out.
bool WriteWxClipboard(const std::string& text) {
    wxClipboardLocker locker;
    if (!locker)
        return false;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)));
}

FloatHelper::FloatHelper(wxWindow* parent, ClipboardWriter clipboard)
    : QorDialog(parent, TemplateId), clipboard_(std::move(clipboard)) {
    Bind(wxEVT_TEXT, &FloatHelper::OnExpression, this, IdExpression);
    // Bound after the base's handler of button 1, so it runs first and replaces it.
    Bind(wxEVT_BUTTON, &FloatHelper::OnInsert, this, IdOk);
}

void FloatHelper::OnExpression(wxCommandEvent&) {
    auto* expression = dynamic_cast<wxTextCtrl*>(Item(IdExpression));
    auto* result = dynamic_cast<wxTextCtrl*>(Item(IdResult));
    if (!expression || !result)
        return;
    const std::optional<std::string> converted = FloatConvert(FromWx(expression->GetValue()));
    // result_ changes on a valid formula alone, so after an invalid edit the field is empty while
    // OnInsert still has the earlier text.
    if (converted)
        result_ = *converted;
    // ChangeValue sends no text event, unlike SetValue.
    result->ChangeValue(ToWx(converted.value_or(std::string())));
}

void FloatHelper::OnInsert(wxCommandEvent&) {
    // The flag needs both a converted text and a successful write. The dialog closes either way,
    // so callers must look at InsertFlag and not at the modal result.
    if (!result_.empty() && clipboard_(result_))
        insert_ = true;
    if (IsModal())
        EndModal(IdOk);
    else
        Hide();
}

} // namespace qor
