// The "Settings" values: defaults, range rules, types, and the write-back.
#include "shell/app/ProfileSettings.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The written names are compared in order, so a new setting has to be added to this list at the
// place where it is written. DriverDir, ConfigDir and InstallerSkip are left out when the profile
// has none, and reading the result back must give the same settings.
TEST(ProfileSettings, EmptyProfileReadsTheDefaultsAndWritesThemAll) {
    SettingsStore store;
    ProfileSettings s = ReadProfileSettings(store);
    EXPECT_EQ(s, ProfileSettings{});
    EXPECT_EQ(s.visualStyle, 7);
    EXPECT_EQ(s.checkUpdates, 1);
    EXPECT_EQ(s.editStyle, "*Qorlan");
    EXPECT_EQ(s.logFile, "router.log");
    EXPECT_EQ(s.logChannel, 128);

    WriteProfileSettings(s, "/opt/qorlan/bin/", store);
    EXPECT_EQ(store.ValueNames("Settings"),
              (std::vector<std::string>{"COM",          "CheckUpdates", "curlibrary",   "logfile",   "logpath",
                                        "logchannel",   "logstereo",    "winmaxi",      "winX",      "winY",
                                        "winW",         "winH",         "Cdebugdocked", "CdebugX",   "CdebugY",
                                        "Adebugdocked", "AdebugX",      "AdebugY",      "regdocked", "regX",
                                        "regY",         "noask",        "viewcolor",    "EditStyle", "autocomplete",
                                        "autocalltip",  "autodoc",      "apihighlight", "tabcolors", "visualstyle"}));
    EXPECT_EQ(store.GetInt("Settings", "visualstyle", -1), 7);
    EXPECT_EQ(store.GetInt("Settings", "CheckUpdates", -1), 1);
    EXPECT_EQ(store.TypeOf("Settings", "EditStyle"), SettingType::String);
    EXPECT_EQ(store.GetString("CProject", "Bin", ""), "/opt/qorlan/bin/");
    EXPECT_FALSE(store.HasValue("Settings", "DriverDir"));
    EXPECT_FALSE(store.HasValue("Settings", "ConfigDir"));
    EXPECT_FALSE(store.HasValue("Settings", "InstallerSkip"));
    EXPECT_EQ(ReadProfileSettings(store), s);
}

// The member pointer lets one loop check different fields. A theme from 0 to 9 is kept and the
// neighbours -1 and 10 fall back to 7; the switches keep 0, while 5 and -3 read as 1. COM and winX
// come through as stored, so a negative window position is legal.
TEST(ProfileSettings, RangeRulesAndTypes) {
    struct Case {
        const char* name;
        int32_t stored;
        int32_t ProfileSettings::*member;
        int32_t expected;
    } cases[] = {
        {"visualstyle", 10, &ProfileSettings::visualStyle, 7},
        {"visualstyle", -1, &ProfileSettings::visualStyle, 7},
        {"visualstyle", 0, &ProfileSettings::visualStyle, 0},
        {"visualstyle", 9, &ProfileSettings::visualStyle, 9},
        {"autocomplete", 5, &ProfileSettings::autoComplete, 1},
        {"autocalltip", -3, &ProfileSettings::autoCallTip, 1},
        {"autodoc", 0, &ProfileSettings::autoDoc, 0},
        {"apihighlight", 0, &ProfileSettings::apiHighlight, 0},
        {"COM", 4, &ProfileSettings::com, 4},
        {"winX", -200, &ProfileSettings::winX, -200},
    };
    for (const Case& c : cases) {
        SettingsStore store;
        // The section is spelt in lower case here, so the cases also rely on section names being
        // matched without regard to case.
        store.SetInt("settings", c.name, c.stored);
        EXPECT_EQ(ReadProfileSettings(store).*c.member, c.expected) << c.name << "=" << c.stored;
    }
}

// Values are not converted between types: the string "3" does not become theme 3, and the number 5
// does not become a style name. Both read as their defaults.
TEST(ProfileSettings, AValueOfTheOtherTypeReadsAsItsDefault) {
    SettingsStore store;
    store.SetString("Settings", "visualstyle", "3");
    store.SetInt("Settings", "EditStyle", 5);
    ProfileSettings s = ReadProfileSettings(store);
    EXPECT_EQ(s.visualStyle, 7);
    EXPECT_EQ(s.editStyle, "*Qorlan");
}

// The correction happens on reading, so the write that follows replaces the stored 42 with 7 in
// the same store.
TEST(ProfileSettings, OutOfRangeThemeIsWrittenBackAsTheDefault) {
    SettingsStore store;
    store.SetInt("Settings", "visualstyle", 42);
    WriteProfileSettings(ReadProfileSettings(store), "/b/", store);
    EXPECT_EQ(store.GetInt("Settings", "visualstyle", -1), 7);
}

// "Cproject" and "CProject" differ only in case and must reach one section. The count of two is
// therefore that section and "Settings", and writing Bin must leave the recent1 value beside it
// intact.
TEST(ProfileSettings, RecentProjectSectionAndBinShareOneSection) {
    SettingsStore store;
    store.SetString("Cproject", "recent1", "/p/a.dcp");
    WriteProfileSettings(ProfileSettings{}, "/b/", store);
    EXPECT_EQ(store.SectionNames().size(), 2u);
    EXPECT_EQ(store.GetString("CProject", "recent1", ""), "/p/a.dcp");
    EXPECT_EQ(store.GetString("Cproject", "Bin", ""), "/b/");
}

// Without a stored value the folder is a fixed subfolder of the given base. The same store is
// asked again after the values are set, so an answer remembered from the first call would fail
// here. A missing closing slash is added, as for "/home/u/boards", and one already present is not
// doubled, as for "/home/u/drv/".
TEST(ProfileSettings, ConfigAndDriverFoldersAreReadOnEachUse) {
    SettingsStore store;
    EXPECT_EQ(ConfigFolder(store, "/opt/q/"), "/opt/q/config/");
    EXPECT_EQ(DriverFolder(store, "/opt/q/"), "/opt/q/drivers/");
    store.SetString("Settings", "ConfigDir", "/home/u/boards");
    store.SetString("Settings", "DriverDir", "/home/u/drv/");
    EXPECT_EQ(ConfigFolder(store, "/opt/q/"), "/home/u/boards/");
    EXPECT_EQ(DriverFolder(store, "/opt/q/"), "/home/u/drv/");
}

} // namespace
} // namespace qor
