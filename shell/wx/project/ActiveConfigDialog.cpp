/*
 * Lists the configuration names and hands the row chosen on OK, together with the row selected at
 * the start, to ConfirmActiveConfig, which is given the switch actions.
 */
#include "shell/wx/project/ActiveConfigDialog.h"

#include "platform/wx/WxText.h"

#include <wx/listbox.h>

namespace qor {

namespace {
constexpr uint32_t ConfigList = 1324;
}

// initial_ is worked out from names_, not from the moved-from parameter, so names_ must stay
// declared before initial_.
CActiveConfig::CActiveConfig(wxWindow* parent, std::vector<std::string> names, const std::string& current,
                             ActiveConfigSwitch actions)
    : QorDialog(parent, TemplateId), names_(std::move(names)), initial_(ActiveConfigInitialIndex(names_, current)),
      actions_(std::move(actions)) {
    if (auto* list = wxDynamicCast(Item(ConfigList), wxListBox)) {
        for (const std::string& name : names_)
            list->Append(ToWx(name));
        if (initial_ >= 0)
            list->SetSelection(initial_);
        // A double click is sent on as a press of the OK button, so both take the same path.
        list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
            wxCommandEvent ok(wxEVT_BUTTON, IdOk);
            ok.SetEventObject(this);
            ProcessWindowEvent(ok);
        });
    }
}

bool CActiveConfig::TransferDataFromWindow() {
    auto* list = wxDynamicCast(Item(ConfigList), wxListBox);
    // Without a list box the choice is -1, the same value wx gives for no selection.
    ConfirmActiveConfig(names_, initial_, list ? list->GetSelection() : -1, actions_);
    return true;
}

} // namespace qor
