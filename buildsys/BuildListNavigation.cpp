// Stepping through the build pane's lists.
#include "buildsys/BuildListNavigation.h"

namespace qor {

// Works out the step from the list's count and selection and leaves the list unchanged; the caller
// selects the item. With three items, index 2 steps forward to 0 and index 0 back to 2.
std::optional<ListStep> NextListStep(BuildPaneTab tab, const BuildListIf& list, bool previous) {
    if (tab == BuildPaneTab::Project || tab == BuildPaneTab::Watch || tab == BuildPaneTab::Info)
        return std::nullopt;
    const int count = list.Count();
    if (count <= 0)
        return std::nullopt;
    const bool opens = tab != BuildPaneTab::CallStack;
    const int selection = list.Selection();
    if (selection < 0 || selection >= count)
        return ListStep{0, opens};
    ListStep step;
    if (previous)
        step.index = selection == 0 ? count - 1 : selection - 1;
    else
        step.index = selection + 1 >= count ? 0 : selection + 1;
    step.activate = opens;
    // Stepping onto a "Compiling " line would otherwise open its file.
    if (tab == BuildPaneTab::Build) {
        const std::string text = list.ItemText(step.index);
        step.activate = !text.empty() && text[0] == '!';
    }
    return step;
}

} // namespace qor
