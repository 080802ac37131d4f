// The installation folders of the programs, found from the executable's own location.
//
// An installed tree is <root>/bin/<program> beside <root>/lib, include, doc, tools, drivers and
// config. The machine-wide settings (what the installer wrote for all users) are the file
// MachineSettingsFileName in that root: its section "Qorlan" may move the root (value "", the
// key's default value), the executable folder ("bin"), the library folder ("lib") and the
// include folder ("inc"), and carries "InstallerVersion" for the update check.
//
// A build tree is laid out as an installation: its programs are in <build>/bin/ and the folders
// beside it are built too, so a program run from there finds the tools, start-up library and
// headers of that same build. A program of the build tree outside bin/ (a test, a benchmark)
// finds the build tree by its CMakeCache.txt a few folders above and takes the same folders.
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
    // For a program of a build tree outside its bin/ folder: the folder holding CMakeCache.txt,
    // which is then the root; else empty.
    std::string buildTree;
};

// The running program's own path (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();

InstallFolders DiscoverInstallFolders(const std::string& executablePath);

} // namespace qor
