// What the shell asks of the debugger views: the Wyx debug bar's commands and their enable
// rules, memory views, watches and the output pane's lists. Implemented by a shell adapter over
// the debugger views; tests use FakeDebugViewsService.
#pragma once
#include "platform/CommandRouter.h"

#include <optional>
#include <string>

namespace qor {

class DebugViewsServiceIf {
public:
    virtual ~DebugViewsServiceIf() = default;
    // The debug bar's own commands (step, go, reset, breakpoints, pause, ...) and their rules.
    virtual void RunDebugBarCommand(CommandId id) = 0;
    virtual void UpdateDebugBarCommand(CommandUi& ui) = 0;
    // Index of the selected Wyx core, or -1.
    virtual int SelectedWyxCore() const = 0;
    // Restores the most recent memory view, or opens a new one when asked or when none exists;
    // shows `expression` (its default when none).
    virtual void OpenMemoryView(bool newWindow, const std::optional<std::string>& expression) = 0;
    virtual void CloseAllMemoryViews() = 0;
    virtual void AddWatchExpression(const std::string& expression) = 0;
    virtual int CountBuildErrors() const = 0;
    // Next (false) or previous (true) item of the output pane's current list, wrapping.
    virtual void GoToNextItem(bool previous) = 0;
    virtual void ShowTargetProfile() = 0;
};

} // namespace qor
