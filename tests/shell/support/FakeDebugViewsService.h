// Scripted stand-in for the debugger views in the shell's tests. The debug bar's enable rules
// come from `enabledCommands` and `checkedCommands`.
#pragma once
#include "shell/services/DebugViewsServiceIf.h"

#include <set>
#include <string>
#include <vector>

namespace qor {

// Logs the commands sent to the debugger views and answers state queries from public fields.
// UpdateDebugBarCommand looks up each command id in the two sets at the time of the call, so a
// test can change them between updates.
class FakeDebugViewsService : public DebugViewsServiceIf {
public:
    std::vector<std::string> calls;
    std::set<CommandId> enabledCommands;
    std::set<CommandId> checkedCommands;
    int selectedWyxCore = -1;
    int buildErrors = 0;

    void RunDebugBarCommand(CommandId id) override { calls.push_back("DebugBar " + std::to_string(id)); }
    void UpdateDebugBarCommand(CommandUi& ui) override {
        // The sets are independent: an id in neither is disabled and unchecked, and one in
        // `checkedCommands` alone is checked but still disabled.
        ui.Enable(enabledCommands.count(ui.Id()) != 0);
        ui.SetCheck(checkedCommands.count(ui.Id()) != 0 ? 1 : 0);
    }
    int SelectedWyxCore() const override { return selectedWyxCore; }
    void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) override {
        // A missing expression is logged as a marker, which keeps it distinct from an empty one: a
        // new window without one gives "OpenMemoryView new <default>".
        calls.push_back(std::string(newWindow ? "OpenMemoryView new " : "OpenMemoryView ") +
                        expression.value_or("<default>"));
    }
    void CloseAllMemoryViews() override { calls.push_back("CloseAllMemoryViews"); }
    void AddWatchExpression(const std::string& expression) override {
        calls.push_back("AddWatchExpression " + expression);
    }
    int CountBuildErrors() const override { return buildErrors; }
    void GoToNextItem(bool previous) override { calls.push_back(previous ? "GoToPreviousItem" : "GoToNextItem"); }
    void ShowTargetProfile() override { calls.push_back("ShowTargetProfile"); }
};

} // namespace qor
