/*
 * Sets and reads the message and the check box of a question dialog by looking up the controls on
 * each call, so the check box itself holds the only copy of the answer.
 */
#include "shell/wx/dialogs/MessageBoxEx.h"

#include "platform/wx/WxText.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

namespace qor {

namespace {
enum : uint32_t { MessageField = 1001, DontAskBox = 1310 };
}

CMessageBoxEx::CMessageBoxEx(wxWindow* parent) : QorDialog(parent, TemplateId) {}

void CMessageBoxEx::SetMessage(const std::string& text) {
    if (auto* field = wxDynamicCast(Item(MessageField), wxTextCtrl))
        field->ChangeValue(ToWx(text));
}

void CMessageBoxEx::SetDontAsk(bool flag) {
    if (auto* box = wxDynamicCast(Item(DontAskBox), wxCheckBox))
        box->SetValue(flag);
}

bool CMessageBoxEx::DontAsk() const {
    auto* box = wxDynamicCast(Item(DontAskBox), wxCheckBox);
    // Without a check box the answer is false.
    return box && box->GetValue();
}

} // namespace qor
