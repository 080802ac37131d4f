// The installation folders of the programs, found from the executable's own location.
//
// An installed tree is <root>/bin/<program> beside <root>/lib, include, doc, tools, drivers and
// config. The machine-wide settings (what the installer wrote for all users) are the file
// MachineSettingsFileName in that root: its section "Qorlan" may move the root (value "", the
// key's default value), the executable folder ("bin"), the library folder ("lib") and the
// include folder ("inc"), and carries "InstallerVersion" for the update check.
//
// A program run from the build tree (a CMakeCache.txt in its folder or a few folders above)
// takes its data folders from resources/ of the source tree that the cache names.
#pragma once
#include <string>

namespace qor {

inline constexpr const char* MachineSettingsFileName = "Qorlan.machine.ini";
inline constexpr const char* MachineSettingsSection = "Qorlan";

// Every folder ends with '/'; all are empty when the executable's path is unknown.
struct InstallFolders {
    std::string root;
    std::string bin;
    std::string lib;
    std::string include;
    std::string doc;
    std::string tools;
    std::string drivers;
    std::string config;
    // The machine-wide settings file when one was found, else empty.
    std::string machineSettings;
    // Set for a run from the build tree; then buildTree is the folder holding CMakeCache.txt.
    bool sourceTree = false;
    std::string buildTree;
};

// The running program's own path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

InstallFolders DiscoverInstallFolders(const std::string& executablePath);

} // namespace qor
