// "Select Use Context": which module's use of a source file the debugger follows. OK needs
// exactly one selected row; a double click on a row chooses it at once.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/SelectUseRows.h"

#include <optional>
#include <string>
#include <vector>
#include <wx/listctrl.h>

namespace qor {

class CSelectUseDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 124;

    CSelectUseDialog(wxWindow* parent, const std::vector<SourceUse>& uses, const std::string& projectFolder);

    bool TransferDataFromWindow() override;
    // After OK: the position of the chosen use in the caller's list.
    std::optional<size_t> ChosenUse() const { return chosen_; }
    wxListCtrl* List() const;

private:
    std::vector<SelectUseRow> rows_;
    std::optional<size_t> chosen_;
};

} // namespace qor
