// The per-user "Settings" values of Qorlan: read once at start into one record that every part
// of the IDE reads, and written back at exit. Each value has its default and, where it has one,
// its range rule; a value that is missing or stored with the other type reads as its default.
//
// The profile is the settings file of the program "Qorlan" (platform/UserSettingsPath.h); its
// sections "Settings", "Cproject" (recent projects) and "CProject" (the executable folder) are one
// section apart from "Settings", since section names compare without regard to case.
#pragma once
#include "platform/SettingsStore.h"

#include <cstdint>
#include <span>
#include <string>

namespace qor {

inline constexpr const char* ProfileProgramName = "Qorlan";
inline constexpr const char* SettingsSection = "Settings";
inline constexpr const char* ProjectSection = "CProject";

struct ProfileSettings {
    int32_t com = 0;          // serial port number minus one (0 = COM1)
    int32_t checkUpdates = 1; // run the update check 3000 ms after start
    std::string curLibrary;   // kept unchanged
    std::string logFile = "router.log";
    std::string logPath = "router.log";
    int32_t logChannel = 128;
    int32_t logStereo = 0;
    int32_t winMaxi = 1; // main window maximised
    int32_t winX = 0, winY = 0, winW = 0, winH = 0;
    int32_t cdebugDocked = 1; // build pane "Project / Debug"
    int32_t cdebugX = 0, cdebugY = 0;
    int32_t adebugDocked = 1; // output pane "Assembly Project / Debug"
    int32_t adebugX = 0, adebugY = 0;
    int32_t regDocked = 1; // debug bar "Processor Registers"
    int32_t regX = 0, regY = 0;
    int32_t noAsk = 0;
    int32_t viewColor = 1;
    std::string editStyle = "*Qorlan";
    int32_t autoComplete = 1; // the four switches hold 0 or 1 only
    int32_t autoCallTip = 1;
    int32_t autoDoc = 1;
    int32_t apiHighlight = 1;
    int32_t tabColors = 0;
    int32_t visualStyle = 7; // 0..9, anything else becomes 7

    bool operator==(const ProfileSettings&) const = default;
};

// One value written back at exit: its name and the member holding it (a number or a text).
struct ProfileValueInfo {
    const char* name;
    int32_t ProfileSettings::*number;
    std::string ProfileSettings::*text;
};

// The values written back at exit, in the order they are written ("Bin" of "CProject" comes
// between "regY" and "noask" and is not in this list).
std::span<const ProfileValueInfo> ProfileWrittenValues();

// Reads every value in the order the start-up reads them and applies the range rules.
ProfileSettings ReadProfileSettings(const SettingsStore& store);

// Writes every value back in the order of the exit, with "CProject"/"Bin" set to the executable
// folder. "DriverDir", "ConfigDir" and "InstallerSkip" are never written here.
void WriteProfileSettings(const ProfileSettings& settings, const std::string& executableFolder, SettingsStore& store);

// The folder of board definitions and editor style files: "Settings"/"ConfigDir" read on each
// call, else the root folder + "config/". Ends with '/'.
std::string ConfigFolder(const SettingsStore& store, const std::string& rootFolder);
// The folder of flash driver files: "Settings"/"DriverDir", else the root folder + "drivers/".
std::string DriverFolder(const SettingsStore& store, const std::string& rootFolder);

} // namespace qor
