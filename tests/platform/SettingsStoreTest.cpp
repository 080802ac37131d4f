/*
 * Checks the settings store in memory, as text and as a file, then the path of a user's settings
 * file. Values go in through typed setters, ToText writes them out, and FromText reads them back,
 * noting a numbered problem for a line it cannot use and going on with the next. Save and Load do
 * the same through a file, and the save tests also look for leftovers in the folder. The last test
 * changes the process environment, so it saves the old values first.
 */
#include "platform/SettingsStore.h"
#include "platform/UserSettingsPath.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qor;

TEST(SettingsStore, SectionAndValueNamesIgnoreCase) {
    SettingsStore s;
    s.SetString("Cproject", "recent1", "/p/a.dcp");
    s.SetString("CProject", "Bin", "/opt/qorlan/bin/");
    // The first spelling stays: setting a value under CProject adds to Cproject and makes no
    // second section. Value names behave alike, so COM below keeps its capitals while its number
    // changes from 3 to 4.
    EXPECT_EQ(s.SectionNames(), std::vector<std::string>{"Cproject"});
    EXPECT_EQ(s.GetString("CPROJECT", "RECENT1", ""), "/p/a.dcp");
    EXPECT_EQ(s.GetString("cproject", "bin", ""), "/opt/qorlan/bin/");
    s.SetInt("settings", "COM", 3);
    s.SetInt("Settings", "com", 4);
    EXPECT_EQ(s.ValueNames("SETTINGS"), std::vector<std::string>{"COM"});
    EXPECT_EQ(s.GetInt("Settings", "COM", 0), 4);
}

TEST(SettingsStore, TypedDefaults) {
    SettingsStore s;
    EXPECT_EQ(s.GetInt("Settings", "visualstyle", 7), 7);
    EXPECT_EQ(s.GetString("Settings", "EditStyle", "*Qorlan"), "*Qorlan");
    s.SetString("Settings", "COM", "2");
    s.SetInt("Settings", "EditStyle", 1);
    // A value of the other type reads as missing, as a profile read of the wrong type did.
    EXPECT_EQ(s.GetInt("Settings", "COM", 0), 0);
    EXPECT_EQ(s.GetString("Settings", "EditStyle", "*Qorlan"), "*Qorlan");
    EXPECT_EQ(s.TypeOf("Settings", "COM"), SettingType::String);
    EXPECT_FALSE(s.TypeOf("Settings", "nothing").has_value());
}

// These characters have a meaning in the text form: ] closes a section header, = ends a value name
// and a line break ends the line, so such names could not be read back as they were.
TEST(SettingsStore, RefusesNamesThatCannotBeWritten) {
    SettingsStore s;
    EXPECT_FALSE(s.SetInt("Bad]", "x", 1));
    EXPECT_FALSE(s.SetInt("S", "a=b", 1));
    EXPECT_FALSE(s.SetString("S", "line\nbreak", "v"));
    EXPECT_TRUE(s.SetString("S", "", "default value"));
    // A refused set must not leave an empty section behind.
    EXPECT_FALSE(s.HasSection("Bad]"));
}

TEST(SettingsStore, TextRoundTripKeepsEveryByte) {
    SettingsStore s;
    // Quotes, backslashes, control characters and bytes that are not valid UTF-8 all have to
    // survive. A \x escape takes all the hex digits that follow, so the blank after \x01 must
    // stay: without it the d and e of del would join the number.
    std::string awkward = "quote\" back\\ nl\n cr\r tab\t ctl\x01 del\x7F high\xC0\xFF";
    s.SetString("Settings", "EditStyle", awkward);
    s.SetInt("Settings", "min", INT32_MIN);
    s.SetInt("Settings", "max", INT32_MAX);
    s.SetString("Settings", "", "");
    SettingsStore back;
    std::vector<std::string> problems;
    back.FromText(s.ToText(), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back.GetString("settings", "editstyle", ""), awkward);
    EXPECT_EQ(back.GetInt("Settings", "min", 0), INT32_MIN);
    EXPECT_EQ(back.GetInt("Settings", "max", 0), INT32_MAX);
    EXPECT_TRUE(back.HasValue("Settings", ""));
    EXPECT_EQ(back.ToText(), s.ToText());
}

TEST(SettingsStore, BadLinesAreReportedAndSkipped) {
    struct Case {
        const char* line;
        const char* problem;
    };
    const Case cases[] = {
        {"a=1", "value is neither"},
        {"a=\"open", "missing closing quote"},
        {"a=\"x\"y", "after the closing quote"},
        {"a=\"\\q\"", "unknown escape"},
        {"a=\"\\x4\"", "two hex digits"},
        {"a=#12x", "bad number"},
        {"a=#", "bad number"},
        {"a=#4294967296", "out of 32-bit range"},
        {"[open", "without closing"},
        {"just text", "neither [section]"},
    };
    for (const Case& c : cases) {
        SettingsStore s;
        std::vector<std::string> problems;
        s.FromText(std::string("[S]\r\nok=#1\r\n") + c.line + "\r\nafter=\"v\"\r\n", problems);
        // After a broken section header the following values belong nowhere and are reported too.
        ASSERT_EQ(problems.size(), c.line[0] == '[' ? 2u : 1u) << c.line;
        EXPECT_NE(problems[0].find("line 3: "), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_EQ(s.GetInt("S", "ok", 0), 1);
        if (c.line[0] != '[') {
            EXPECT_EQ(s.GetString("S", "after", ""), "v") << c.line;
        }
    }
    SettingsStore s;
    std::vector<std::string> problems;
    // Lines may end in LF or a lone CR, and the last needs no end. 4294967295 is the largest
    // number taken and wraps to -1 in 32 bits, while 4294967296 in the table above is refused.
    s.FromText("x=#1\n; comment\r[T]\ry=#4294967295", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "line 1: value outside a section");
    EXPECT_EQ(s.GetInt("T", "y", 0), -1);
}

TEST(SettingsStore, SaveAndLoadFile) {
    std::string folder = test::ScratchFolder();
    std::string path = folder + "deep/er/Qorlan.ini";
    SettingsStore s;
    s.SetInt("Settings", "visualstyle", 3);
    std::string error;
    ASSERT_TRUE(s.Save(path, error)) << error;
    ASSERT_TRUE(s.Save(path, error)) << error; // replacing works too
    SettingsStore back;
    std::vector<std::string> problems;
    ASSERT_TRUE(back.Load(path, problems));
    EXPECT_EQ(back.GetInt("SETTINGS", "VisualStyle", 7), 3);
    // No temporary file is left beside it.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder + "deep/er"))
        (void)e, ++files;
    EXPECT_EQ(files, 1u);
    // A missing file is an empty store, not an error.
    EXPECT_TRUE(back.Load(folder + "missing.ini", problems));
    // The store still held visualstyle from the load above, so Load must drop old contents even
    // when there is no file.
    EXPECT_TRUE(back.SectionNames().empty());
}

TEST(SettingsStore, FailedSaveLeavesNoTemporaryFile) {
    // The rename fails (a folder stands at the file's name) after the temporary file was written.
    std::string folder = test::ScratchFolder();
    std::string path = folder + "Qorlan.ini";
    // A file cannot be renamed over a folder, and the inner folder shows afterwards that nothing
    // was removed to make room.
    std::filesystem::create_directories(path + "/kept");
    SettingsStore s;
    s.SetInt("Settings", "COM", 9);
    std::string error;
    EXPECT_FALSE(s.Save(path, error));
    EXPECT_NE(error.find("Cannot write " + path), std::string::npos) << error;
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
        (void)e, ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(std::filesystem::is_directory(path + "/kept"));
}

// One byte over the limit is enough. The contents are a single comment line, so only the size can
// be the reason for refusing.
TEST(SettingsStore, OversizedFileIsRefused) {
    std::string path = test::ScratchFolder() + "big.ini";
    { std::ofstream(path) << std::string(SettingsStore::MaxFileBytes + 1, ';'); }
    SettingsStore s;
    std::vector<std::string> problems;
    EXPECT_FALSE(s.Load(path, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("larger than"), std::string::npos);
}

TEST(UserSettingsPath, FollowsXdgConfigHome) {
    // Copied into strings at once, because the pointer from getenv may no longer hold after
    // setenv.
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(UserSettingsPath("Qorlan"), "/x/cfg/Qorlan/Qorlan.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored in favour of .config under HOME. The folder is Qorlan
    // for Portscribe too, as the argument names only the file.
    EXPECT_EQ(UserSettingsPath("Portscribe"), "/home/u/.config/Qorlan/Portscribe.ini");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(UserSettingsPath("Qorlan"), "");
    // Without this, later tests in the same process would run with the variables unset.
    if (!savedXdg.empty())
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (!savedHome.empty())
        setenv("HOME", savedHome.c_str(), 1);
}
