// Where each program keeps its per-user settings file: $XDG_CONFIG_HOME/Qorlan/<program>.ini,
// with ~/.config in place of an unset or relative XDG_CONFIG_HOME (as the XDG rules ask).
#pragma once
#include <string>

namespace qor {

// The per-user folder, ending with '/'; empty when neither XDG_CONFIG_HOME nor HOME give an
// absolute folder.
std::string UserSettingsFolder();

// The settings file of one program ("Qorlan", "Portscribe", "Glyphkiln"); empty as above.
std::string UserSettingsPath(const std::string& program);

} // namespace qor
