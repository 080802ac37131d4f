// Dialog 124 over a list of code locations.
#include "shell/wx/dialogs/WxLocationChooser.h"

#include "shell/wx/dialogs/SelectUseDialog.h"

namespace qor {

bool WxLocationChooser::ChooseLocation(const SourceLocationList& locations, size_t& chosen) {
    // One use is added per location in the same order, so the position the dialog reports is also
    // an index into `locations`.
    std::vector<SourceUse> uses;
    for (size_t i = 0; i < locations.Count(); ++i) {
        const CodeLocation& location = locations[i];
        SourceUse use;
        use.module = location.moduleName.empty() ? "Kyv" : location.moduleName;
        use.referringFile = location.scopes.empty() ? std::string() : location.scopes.front();
        uses.push_back(std::move(use));
    }
    // Without a folder function the rows are built with an empty project folder.
    CSelectUseDialog dialog(parent_, uses, projectFolder_ ? projectFolder_() : std::string());
    // On cancel `chosen` is left untouched, so callers must check the return value before using
    // it.
    if (dialog.ShowModal() != CSelectUseDialog::IdOk || !dialog.ChosenUse())
        return false;
    chosen = *dialog.ChosenUse();
    return true;
}

} // namespace qor
