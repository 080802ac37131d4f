// F4 and Shift+F4 over the lists of the build pane: which item becomes selected and whether
// it is then acted on as on a double-click, by the pane's current tab.
#pragma once
#include "buildsys/BuildList.h"

#include <optional>

namespace qor {

// The tabs of the build pane, in their order.
enum class BuildPaneTab { Project = 0, Build = 1, Watch = 2, CallStack = 3, FindInFiles = 4, Info = 5, Trace = 6 };

struct ListStep {
    int index = 0;
    // Act on the item as on its double-click (the Build, Find in Files and Trace lists).
    bool activate = false;
};

// The next (or previous) item of the tab's list with wrap-around, the first one when none is
// selected; nothing for a tab without a list or an empty list. On the Build tab a step onto a
// line that is no diagnostic only selects it.
std::optional<ListStep> NextListStep(BuildPaneTab tab, const BuildListIf& list, bool previous);

} // namespace qor
