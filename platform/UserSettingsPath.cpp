/*
 * Builds the path from the environment on each call without touching the disk, and an empty string
 * passes up as the sign that no folder was found.
 */
#include "platform/UserSettingsPath.h"

#include <cstdlib>

namespace qor {

namespace {

std::string AbsoluteFolderFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty value is refused here too, so back() below has a character to read.
    if (!value || value[0] != '/')
        return {};
    std::string folder(value);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string UserSettingsFolder() {
    std::string base = AbsoluteFolderFromEnv("XDG_CONFIG_HOME");
    if (base.empty()) {
        base = AbsoluteFolderFromEnv("HOME");
        if (base.empty())
            return {};
        // HOME=/home/u gives /home/u/.config/Qorlan/ in the end.
        base += ".config/";
    }
    return base + "Qorlan/";
}

std::string UserSettingsPath(const std::string& program) {
    std::string folder = UserSettingsFolder();
    if (folder.empty())
        return {};
    return folder + program + ".ini";
}

} // namespace qor
