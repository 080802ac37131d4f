// A yes/no question with "Don't ask me again": YES ends with QorDialog::IdOk, NO with IdCancel,
// and the check box counts on both answers.
#pragma once
#include "platform/wx/QorDialog.h"

#include <string>

namespace qor {

class CMessageBoxEx : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 196;

    explicit CMessageBoxEx(wxWindow* parent);

    void SetMessage(const std::string& text);
    void SetDontAsk(bool flag);
    // Read after either answer.
    bool DontAsk() const;
};

} // namespace qor
