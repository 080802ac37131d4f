// The Float Helper window (template 242) over tools/tables/FloatConvert: every change of the
// formula converts it; an invalid one empties the result but keeps the last valid text, which
// "Insert into Sourcefile" puts on the clipboard before the dialog closes.
#pragma once
#include "platform/wx/QorDialog.h"

#include <functional>
#include <string>

namespace qor {

// Puts text on the clipboard; false when the clipboard could not be had.
using ClipboardWriter = std::function<bool(const std::string& text)>;

// The system clipboard.
bool WriteWxClipboard(const std::string& text);

class FloatHelper : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 242, IdExpression = 1002, IdResult = 1003;

    FloatHelper(wxWindow* parent, ClipboardWriter clipboard = WriteWxClipboard);
    // Set once the result went to the clipboard: the caller pastes it.
    bool InsertFlag() const { return insert_; }
    const std::string& ResultText() const { return result_; }

private:
    void OnExpression(wxCommandEvent& event);
    void OnInsert(wxCommandEvent& event);

    ClipboardWriter clipboard_;
    std::string result_;
    bool insert_ = false;
};

} // namespace qor
