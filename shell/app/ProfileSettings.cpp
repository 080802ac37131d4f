// The "Settings" table: defaults, range rules, read and write order.
#include "shell/app/ProfileSettings.h"

#include "platform/Palette.h"

namespace qor {

namespace {

// Each row sets exactly one of its two member pointers. WriteProfileSettings looks at the text
// pointer first and otherwise uses the number pointer unchecked, so a row with both null must not
// be added. Reading does not go through this table: a new value also needs its own line in
// ReadProfileSettings, under the same name, and a row placed ahead of "noask" moves the count
// below.
const ProfileValueInfo WrittenValues[] = {
    {"COM", &ProfileSettings::com, nullptr},
    {"CheckUpdates", &ProfileSettings::checkUpdates, nullptr},
    {"curlibrary", nullptr, &ProfileSettings::curLibrary},
    {"logfile", nullptr, &ProfileSettings::logFile},
    {"logpath", nullptr, &ProfileSettings::logPath},
    {"logchannel", &ProfileSettings::logChannel, nullptr},
    {"logstereo", &ProfileSettings::logStereo, nullptr},
    {"winmaxi", &ProfileSettings::winMaxi, nullptr},
    {"winX", &ProfileSettings::winX, nullptr},
    {"winY", &ProfileSettings::winY, nullptr},
    {"winW", &ProfileSettings::winW, nullptr},
    {"winH", &ProfileSettings::winH, nullptr},
    {"Cdebugdocked", &ProfileSettings::cdebugDocked, nullptr},
    {"CdebugX", &ProfileSettings::cdebugX, nullptr},
    {"CdebugY", &ProfileSettings::cdebugY, nullptr},
    {"Adebugdocked", &ProfileSettings::adebugDocked, nullptr},
    {"AdebugX", &ProfileSettings::adebugX, nullptr},
    {"AdebugY", &ProfileSettings::adebugY, nullptr},
    {"regdocked", &ProfileSettings::regDocked, nullptr},
    {"regX", &ProfileSettings::regX, nullptr},
    {"regY", &ProfileSettings::regY, nullptr},
    {"noask", &ProfileSettings::noAsk, nullptr},
    {"viewcolor", &ProfileSettings::viewColor, nullptr},
    {"EditStyle", nullptr, &ProfileSettings::editStyle},
    {"autocomplete", &ProfileSettings::autoComplete, nullptr},
    {"autocalltip", &ProfileSettings::autoCallTip, nullptr},
    {"autodoc", &ProfileSettings::autoDoc, nullptr},
    {"apihighlight", &ProfileSettings::apiHighlight, nullptr},
    {"tabcolors", &ProfileSettings::tabColors, nullptr},
    {"visualstyle", &ProfileSettings::visualStyle, nullptr},
};

// Values of the table that sit before "Bin" in the write order.
constexpr size_t ValuesBeforeBin = 21;

// Folds whatever number is stored into 0 or 1: a stored 5 or -1 reads as 1. The default passes
// through the same test.
int32_t ReadSwitch(const SettingsStore& store, const char* name, int32_t defaultValue) {
    return store.GetInt(SettingsSection, name, defaultValue) != 0 ? 1 : 0;
}

// The store is asked with an empty default, so a missing value and one stored empty both end at
// the fallback. Callers may give the fallback without its final slash, as it is completed along
// with a stored folder.
std::string FolderValue(const SettingsStore& store, const char* name, const std::string& fallback) {
    std::string folder = store.GetString(SettingsSection, name, "");
    if (folder.empty())
        folder = fallback;
    // The emptiness test must come first, since back() is undefined on an empty string. It also
    // keeps an empty result empty instead of turning it into "/", the file system's root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// The span refers to the static table itself, so it stays valid for the whole run and callers need
// no copy.
std::span<const ProfileValueInfo> ProfileWrittenValues() {
    return WrittenValues;
}

ProfileSettings ReadProfileSettings(const SettingsStore& store) {
    // An untouched record supplies every default below, so the defaults are stated only in the
    // struct's member initialisers.
    const ProfileSettings d;
    ProfileSettings s;
    const char* S = SettingsSection;
    s.logFile = store.GetString(S, "logfile", d.logFile);
    s.logPath = store.GetString(S, "logpath", d.logPath);
    s.logChannel = store.GetInt(S, "logchannel", d.logChannel);
    s.logStereo = store.GetInt(S, "logstereo", d.logStereo);
    s.curLibrary = store.GetString(S, "curlibrary", d.curLibrary);
    s.com = store.GetInt(S, "COM", d.com);
    s.checkUpdates = store.GetInt(S, "CheckUpdates", d.checkUpdates);
    s.winMaxi = store.GetInt(S, "winmaxi", d.winMaxi);
    s.winX = store.GetInt(S, "winX", d.winX);
    s.winY = store.GetInt(S, "winY", d.winY);
    s.winW = store.GetInt(S, "winW", d.winW);
    s.winH = store.GetInt(S, "winH", d.winH);
    s.cdebugDocked = store.GetInt(S, "Cdebugdocked", d.cdebugDocked);
    s.cdebugX = store.GetInt(S, "CdebugX", d.cdebugX);
    s.cdebugY = store.GetInt(S, "CdebugY", d.cdebugY);
    s.adebugDocked = store.GetInt(S, "Adebugdocked", d.adebugDocked);
    s.adebugX = store.GetInt(S, "AdebugX", d.adebugX);
    s.adebugY = store.GetInt(S, "AdebugY", d.adebugY);
    s.regDocked = store.GetInt(S, "regdocked", d.regDocked);
    s.regX = store.GetInt(S, "regX", d.regX);
    s.regY = store.GetInt(S, "regY", d.regY);
    s.noAsk = store.GetInt(S, "noask", d.noAsk);
    s.viewColor = store.GetInt(S, "viewcolor", d.viewColor);
    s.editStyle = store.GetString(S, "EditStyle", d.editStyle);
    // These four go through ReadSwitch, while flags such as winMaxi, logStereo and noAsk keep
    // whatever number was stored. Code that uses those must test for nonzero, not compare with 1.
    s.autoComplete = ReadSwitch(store, "autocomplete", d.autoComplete);
    s.autoCallTip = ReadSwitch(store, "autocalltip", d.autoCallTip);
    s.autoDoc = ReadSwitch(store, "autodoc", d.autoDoc);
    s.apiHighlight = ReadSwitch(store, "apihighlight", d.apiHighlight);
    s.tabColors = store.GetInt(S, "tabcolors", d.tabColors);
    // The range rule runs on the way in and again in WriteProfileSettings, so a value such as 12
    // is neither used after a read nor written back.
    s.visualStyle = NormaliseVisualStyle(store.GetInt(S, "visualstyle", d.visualStyle));
    return s;
}

// Works on a copy, so correcting the visual style for the store leaves the caller's record as it
// was. The other values go out as they stand, the four switches included.
void WriteProfileSettings(const ProfileSettings& settings, const std::string& executableFolder, SettingsStore& store) {
    ProfileSettings s = settings;
    s.visualStyle = NormaliseVisualStyle(s.visualStyle);
    size_t index = 0;
    for (const ProfileValueInfo& v : WrittenValues) {
        // The count is compared before it is incremented: regY has index 20 and noask index 21, so
        // "Bin" is written just ahead of noask. The test sits inside the loop, so "Bin" would be
        // lost if the table had 21 rows or fewer.
        if (index++ == ValuesBeforeBin)
            store.SetString(ProjectSection, "Bin", executableFolder);
        if (v.text)
            store.SetString(SettingsSection, v.name, s.*v.text);
        else
            store.SetInt(SettingsSection, v.name, s.*v.number);
    }
}

// The root folder is joined as it is and must already end with '/': "/opt/qor/" gives
// "/opt/qor/config/", but "/opt/qor" would give "/opt/qorconfig/". A stored "ConfigDir" replaces
// the whole path and is not taken relative to the root.
std::string ConfigFolder(const SettingsStore& store, const std::string& rootFolder) {
    return FolderValue(store, "ConfigDir", rootFolder + "config");
}

// Follows the same rules as ConfigFolder, including the final slash that the root folder must
// bring.
std::string DriverFolder(const SettingsStore& store, const std::string& rootFolder) {
    return FolderValue(store, "DriverDir", rootFolder + "drivers");
}

} // namespace qor
