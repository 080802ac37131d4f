// "Select Active Configuration": the project's configurations, the current one selected; OK
// (or a double click) switches when another one is chosen.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/ActiveConfigChoice.h"

#include <string>
#include <vector>

namespace qor {

class CActiveConfig : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 199;

    CActiveConfig(wxWindow* parent, std::vector<std::string> names, const std::string& current,
                  ActiveConfigSwitch actions);

    bool TransferDataFromWindow() override;
    int InitialIndex() const { return initial_; }

private:
    std::vector<std::string> names_;
    int initial_;
    ActiveConfigSwitch actions_;
};

} // namespace qor
