// The rule of "Select Active Configuration": the list opens on the configuration whose name is
// the current one (exactly: a prefix match would pick "Release2" for "Release"), and switching
// is save, set the name, load again; confirming the same entry does neither.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qor {

struct ActiveConfigSwitch {
    std::function<void()> saveProject;
    std::function<void(const std::string& name)> setCurrentConfig;
    std::function<void()> reloadProject; // keeping the name, without restoring windows
};

// The position of the current configuration in the list, or -1.
int ActiveConfigInitialIndex(const std::vector<std::string>& names, const std::string& current);

// Switches to the selected entry when it is one and differs from the initial one; true when it
// switched.
bool ConfirmActiveConfig(const std::vector<std::string>& names, int initialIndex, int selectedIndex,
                         const ActiveConfigSwitch& actions);

} // namespace qor
