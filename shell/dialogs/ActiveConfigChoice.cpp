/*
 * Looks up the current configuration in a list of names and runs the switch to another one through
 * three callbacks, each of which may be empty.
 */
#include "shell/dialogs/ActiveConfigChoice.h"

namespace qor {

int ActiveConfigInitialIndex(const std::vector<std::string>& names, const std::string& current) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == current)
            return static_cast<int>(i);
    return -1;
}

bool ConfirmActiveConfig(const std::vector<std::string>& names, int initialIndex, int selectedIndex,
                         const ActiveConfigSwitch& actions) {
    // An initialIndex of -1 equals no valid selection, so any entry then counts as a change.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(names.size()) || selectedIndex == initialIndex)
        return false;
    if (actions.saveProject)
        actions.saveProject();
    if (actions.setCurrentConfig)
        actions.setCurrentConfig(names[static_cast<size_t>(selectedIndex)]);
    if (actions.reloadProject)
        actions.reloadProject();
    return true;
}

} // namespace qor
