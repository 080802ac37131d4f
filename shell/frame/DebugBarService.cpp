// The shell's debug-views service over the debugger panes; see DebugBarService.h.
#include "shell/frame/DebugBarService.h"

#include "debugviews/DebugBarModel.h"
#include "debugviews/ProjectPaneModel.h"

namespace qor {

// Without a bar the command is dropped; UpdateDebugBarCommand disables it in the same state, so
// the two tests belong together.
void DebugBarService::RunDebugBarCommand(CommandId id) {
    if (bar_)
        bar_->RunCommand(id);
}

void DebugBarService::UpdateDebugBarCommand(CommandUi& ui) {
    if (!bar_) {
        ui.Enable(false);
        return;
    }
    bar_->UpdateCommand(ui);
}

int DebugBarService::SelectedWyxCore() const {
    return bar_ ? bar_->SelectedWyxCore() : -1;
}

// The request goes only to the callback; there is no fallback to the pane, as AddWatchExpression
// has.
void DebugBarService::OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) {
    if (openMemoryView)
        openMemoryView(newWindow, expression);
}

void DebugBarService::CloseAllMemoryViews() {
    if (closeAllMemoryViews)
        closeAllMemoryViews();
}

void DebugBarService::AddWatchExpression(const std::string& expression) {
    // The callback takes precedence, and the pane's first watch list is used only when none is
    // set, so an expression is never added through both. With neither, it is dropped.
    if (addWatchExpression)
        addWatchExpression(expression);
    else if (pane_)
        pane_->AddToWatch(ProjectPaneModel::Watch1Id, expression, -1, {});
}

// Zero also stands for a missing pane, so it does not prove that a build ran without errors.
int DebugBarService::CountBuildErrors() const {
    return pane_ ? pane_->CountBuildErrors() : 0;
}

void DebugBarService::GoToNextItem(bool previous) {
    if (pane_)
        pane_->GoToNextItem(previous);
}

void DebugBarService::ShowTargetProfile() {
    if (pane_)
        pane_->ShowTargetProfile();
}

} // namespace qor
