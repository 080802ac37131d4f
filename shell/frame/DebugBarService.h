// The shell's debug-views service over the debugger panes: the Wyx debug bar's commands and
// enable rules, the selected Wyx core, and the output pane's build errors, F4 list and target
// profile. The models are attached once the frame has made its panes; until then every command
// is refused and every rule disables.
#pragma once
#include "shell/services/DebugViewsServiceIf.h"

#include <functional>

namespace qor {

class DebugBarModel;
class ProjectPaneModel;

class DebugBarService : public DebugViewsServiceIf {
public:
    void Attach(DebugBarModel* bar, ProjectPaneModel* pane) {
        bar_ = bar;
        pane_ = pane;
    }

    // The memory views and the watch list of the frame; left empty, their commands do nothing.
    std::function<void(bool newWindow, const std::optional<std::string>& expression)> openMemoryView;
    std::function<void()> closeAllMemoryViews;
    std::function<void(const std::string& expression)> addWatchExpression;

    void RunDebugBarCommand(CommandId id) override;
    void UpdateDebugBarCommand(CommandUi& ui) override;
    int SelectedWyxCore() const override;
    void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) override;
    void CloseAllMemoryViews() override;
    void AddWatchExpression(const std::string& expression) override;
    int CountBuildErrors() const override;
    void GoToNextItem(bool previous) override;
    void ShowTargetProfile() override;

private:
    DebugBarModel* bar_ = nullptr;
    ProjectPaneModel* pane_ = nullptr;
};

} // namespace qor
