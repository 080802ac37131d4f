// The context menu of the build pane's Trace tab: "Save trace to file..." and, once a debug
// session has started and the program has trace statements, the "Trace Filter..." pop-up whose
// commands (ids below) the main frame's trace-filter handlers apply.
#pragma once
#include "shell/menus/PopupMenuModel.h"

#include <string>
#include <vector>

namespace qor {

namespace TraceMenuId {
inline constexpr int SaveTrace = 32885;
// Each range below holds this many ids: statements from this index on have no commands of
// their own, as their ids would fall into the next range.
inline constexpr int RangeSize = 256;
inline constexpr int Statement = 5000;     // + statement index: toggles the statement
inline constexpr int OnlyStatement = 5300; // + statement index: only this statement
inline constexpr int DisableAll = 5998;
inline constexpr int EnableAll = 5999;
inline constexpr int OnlyGroup = 6000; // + index of the group's first statement
inline constexpr int GroupNone = 6300;
inline constexpr int GroupAll = 6600;
} // namespace TraceMenuId

// One row of the trace statement table; statements of one group stand together.
struct TraceStatementRow {
    std::string name;
    bool enabled = false;
    std::string group;
};

// The Kyv run state from which the filter is offered (a session has started).
inline constexpr int TraceFilterRunState = 2;

// `selectedStatement` is the statement of the trace list's selected row, -1 without one.
std::vector<PopupItem> TraceTabMenu(const std::vector<TraceStatementRow>& statements, int selectedStatement,
                                    int kyvRunState);

} // namespace qor
