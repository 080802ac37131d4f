// The configuration record's reset and new-project values, and the project model around it:
// warnings seen once, the recent list, the title and the published variables.
#include "project/ProjectModel.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Finds a field by its exact name and returns a pointer into the table, or null for an unknown
// name. Callers assert on null before they use the member pointer.
const ConfigurationField* FieldNamed(const std::string& name) {
    for (const ConfigurationField& field : ConfigurationFields())
        if (name == field.name)
            return &field;
    return nullptr;
}

// Every number setting with the value a load starts from and the value a new project gets
// (-999: left as it was).
TEST(ProjectConfiguration, ResetAndNewValues) {
    // A marker for "not written". -1 could not serve, because it is a real value of IdataStart,
    // CodeHighStart and SplitAddress.
    constexpr int32_t Kept = -999;
    struct Row {
        const char* name;
        int32_t reset;
        int32_t newValue;
    } rows[] = {
        {"CodeSetting", Kept, Kept},
        {"Code", Kept, 0x400},
        {"XdataAfterCode", 0, 0},
        {"StackBySize", 0, 1},
        {"StackSize", 0x400, 0x400},
        {"IramStackLimit", Kept, 0},
        {"OptimizeMode", 0, Kept},
        {"COptimizationLevel", 2, 2},
        {"ShowOriginalCode", 0, 0},
        {"DisableCWarnings", 0, 0},
        {"OptimizerSwitch1", 1, 1},
        {"OptimizerSwitch2", 1, 1},
        {"AsmOption", 1, 1},
        {"IdataStart", -1, -1},
        {"CodeHighStart", -1, -1},
        {"DebugEnabled", 1, 1},
        {"AsmWarningLevel", 3, 3},
        {"TraceEnabled", 0, 0},
        {"LibraryMode", 0, 0},
        {"FixedSizeBootloader", 0, 0},
        {"BootloaderSize", 0x800, 2048},
        {"ProtectedAreaStart", 0x400, 1024},
        {"LibraryVersion", 0x1000, 0x1000},
        {"FirmwareSignature", 0x4B45, 0x4B45},
        {"OutputReserved1", 1, 1},
        {"OutputReserved2", 0, 0},
        {"OutputReserved3", 0, 0},
        {"FillPattern", 0xFFFF, 0xFFFF},
        {"OutputFileMode", 1, 1},
        {"SplitAddress", -1, -1},
        {"DfuVendorId", 0, 0},
        {"DfuProductId", 0, 0},
        {"DfuId", 0, 0},
        {"DfuLoadAddress", 0, 0},
        {"DebugOption", Kept, Kept},
    };
    for (const Row& row : rows) {
        const ConfigurationField* field = FieldNamed(row.name);
        ASSERT_NE(field, nullptr) << row.name;

        // 12345 appears nowhere in the table, so a field that a function leaves alone can be told
        // from one it sets. OptimizeMode goes to 0 on reset but stays 12345 for a new project;
        // Code does the reverse and becomes 0x400.
        ProjectConfiguration config;
        config.*field->member = 12345;
        ResetConfiguration(config);
        EXPECT_EQ(config.*field->member, row.reset == Kept ? 12345 : row.reset) << "reset " << row.name;

        // Seeded again, because the reset above may have overwritten it and a kept value would
        // then go unnoticed.
        config.*field->member = 12345;
        NewConfiguration(config, "/p/", "demo", 0, 0);
        EXPECT_EQ(config.*field->member, row.newValue == Kept ? 12345 : row.newValue) << "new " << row.name;
    }
}

// Section, line and item say where a field stands in the project file, and the notation says how
// its number is written there. The rows cover the notations Hex, Decimal, Packed and Derived.
TEST(ProjectConfiguration, FieldsNameTheirSectionAndNotation) {
    struct Row {
        const char* name;
        const char* section;
        int line;
        int item;
        FieldNotation notation;
    } rows[] = {
        {"XdataStack", "MAP", 3, 0, FieldNotation::Hex},
        {"COptimizationLevel", "OPTIMIZE", 1, 2, FieldNotation::Hex},
        {"AsmWarningLevel", "EMBED", 1, 5, FieldNotation::Decimal},
        {"DfuLoadAddress", "BINARY", 2, 12, FieldNotation::Decimal},
        {"BootloaderSize", "CREATELIB", 1, 0, FieldNotation::Packed},
        {"Code", "", 0, 0, FieldNotation::Derived},
    };
    for (const Row& row : rows) {
        const ConfigurationField* field = FieldNamed(row.name);
        ASSERT_NE(field, nullptr) << row.name;
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(field->section, row.section) << row.name;
        EXPECT_EQ(field->line, row.line) << row.name;
        EXPECT_EQ(field->item, row.item) << row.name;
        EXPECT_EQ(field->notation, row.notation) << row.name;
    }
}

// Both 0xA42F and 0xA43F start at 0x2003780, and 0xB6F0 gets the same address as the unknown
// family 0. The stack follows 0x400 above the start, so 0xB7F0 gives 0x9000000 and 0x9000400.
TEST(ProjectConfiguration, NewProjectXdataByChipFamily) {
    struct Row {
        int32_t family;
        int32_t xdata;
    } rows[] = {{0xA42F, 0x2003780}, {0xA43F, 0x2003780}, {0xB7F0, 0x9000000},
                {0xCFFF, 0x8E10000}, {0xB6F0, 0x4000000}, {0, 0x4000000}};
    for (const Row& row : rows) {
        ProjectConfiguration config;
        NewConfiguration(config, "/p/", "demo", row.family, 0);
        EXPECT_EQ(config.Xdata, row.xdata) << std::hex << row.family;
        EXPECT_EQ(config.XdataLinked, row.xdata);
        EXPECT_EQ(config.XdataStack, row.xdata + 0x400);
    }
}

TEST(ProjectConfiguration, NewProjectFilesFusesAndLists) {
    ProjectConfiguration config;
    // Values left from an earlier project. The libraries, definitions and key text must be
    // cleared, the include folders must survive, and the profile text must be copied to
    // TargetText.
    config.TargetProfileText = "QORB710 FLASH";
    config.Libraries = {"old.a"};
    config.UserDefinitions = {"OLD=1"};
    config.AesKeyText = "0x0001-0203-0405-0607-0809-0A0B-0C0D-0E0F";
    config.IncludeFolders = {"$(IncDir)", "/extra"};
    NewConfiguration(config, "/home/u/radio/", "radio", 0xB7F0, 0xB730);
    EXPECT_EQ(config.TargetDir, "/home/u/radio/build/");
    EXPECT_EQ(config.HexFile, "/home/u/radio/build/radio.hex");
    EXPECT_EQ(config.LibraryFile, "/home/u/radio/build/Libradio.a");
    EXPECT_EQ(config.TargetText, "QORB710 FLASH");
    EXPECT_TRUE(config.Libraries.empty());
    EXPECT_TRUE(config.UserDefinitions.empty());
    EXPECT_TRUE(config.AesKeyText.empty());
    EXPECT_EQ(config.IncludeFolders, (std::vector<std::string>{"$(IncDir)", "/extra"}));
    EXPECT_EQ(config.Fuses, (std::array<int32_t, 6>{1, 0, 0, 0, 7, 7}));

    // The same record is used again, so leftovers of the first call would show. The separator
    // follows the one the project folder ends in, and the third fuse is now 1 instead of 0.
    NewConfiguration(config, "C:\\work\\", "x", 0, 0xB710);
    EXPECT_EQ(config.TargetDir, "C:\\work\\build\\");
    EXPECT_EQ(config.Fuses, (std::array<int32_t, 6>{1, 0, 1, 0, 7, 7}));
}

// The answer is true when the name is new since the last reset, so a caller can warn on true
// alone. Names are compared with their case, and ResetConfiguration forgets them.
TEST(ProjectConfiguration, MarkWarningSeenOncePerLoad) {
    ProjectModel model;
    EXPECT_TRUE(model.MarkWarningSeen(":CacheProjectWarningSeen"));
    EXPECT_FALSE(model.MarkWarningSeen(":CacheProjectWarningSeen"));
    EXPECT_TRUE(model.MarkWarningSeen(":cacheprojectwarningseen"));
    model.ResetConfiguration();
    EXPECT_TRUE(model.MarkWarningSeen(":CacheProjectWarningSeen"));
}

TEST(ProjectConfiguration, OpeningOneProjectTwiceKeepsOneRecentEntry) {
    ProjectModel model;
    SettingsStore profile;
    // Fills the list from the top: i = 9 goes to entry 0 and i = 0 to entry 9, so /p/5.dcp starts
    // at entry 4.
    for (int i = 9; i >= 0; --i)
        model.Recent().SetEntry(static_cast<size_t>(9 - i), "/p/" + std::to_string(i) + ".dcp");
    model.SetProjectFile("/p/5.dcp");
    // The project moves from entry 4 to the front, entries 0 to 3 slide down by one and those
    // below stay. The second call must change nothing.
    model.UpdateRecentProjects(profile);
    model.UpdateRecentProjects(profile);
    std::vector<std::string> expected = {"/p/5.dcp", "/p/9.dcp", "/p/8.dcp", "/p/7.dcp", "/p/6.dcp",
                                         "/p/4.dcp", "/p/3.dcp", "/p/2.dcp", "/p/1.dcp", "/p/0.dcp"};
    for (size_t i = 0; i < RecentProjects::Count; ++i) {
        EXPECT_EQ(model.Recent().Entry(i), expected[i]) << i;
        // Stored keys count from 1 while entries count from 0. The "?" is returned for a key that
        // is not there, so a missing key fails the comparison.
        EXPECT_EQ(profile.GetString("Cproject", "recent" + std::to_string(i + 1), "?"), expected[i]) << i;
    }

    // A path not yet in the full list pushes every entry down by one, and /p/0.dcp falls off the
    // end.
    model.SetProjectFile("/p/new.dcp");
    model.UpdateRecentProjects(profile);
    EXPECT_EQ(model.Recent().Entry(0), "/p/new.dcp");
    EXPECT_EQ(model.Recent().Entry(9), "/p/1.dcp"); // the oldest dropped out
    EXPECT_EQ(profile.GetString("Cproject", "recent10", "?"), "/p/1.dcp");
}

TEST(ProjectConfiguration, ModelPublishesItsVariablesAndTitle) {
    ProjectModel model;
    std::vector<std::string> titles;
    // Set before the project name, since the titles collected here are compared as a complete list
    // at the end.
    model.titleChanged = [&](const std::string& title) { titles.push_back(title); };
    EXPECT_EQ(model.WindowTitle(), "Qorlan");

    InstallFolders folders;
    folders.root = "/opt/qorlan/";
    folders.include = "/opt/qorlan/include/";
    folders.lib = "/opt/qorlan/lib/";
    folders.bin = "/usr/bin/";
    model.SetInstallFolders(folders);
    model.SetProjectFile("/home/u/radio/radio.dcp");
    model.SetProjectName("radio");
    model.SetCurrentConfigName("Release");
    model.SetTargetDir("/home/u/radio/build/");
    model.SetProjectName("");

    const UserVariables& vars = model.Variables();
    // Published folders lose their trailing slash, while State().ProjectDir keeps it. Folders
    // below the install root are written in terms of $(QorlanDir); /usr/bin lies elsewhere and
    // stays absolute.
    EXPECT_EQ(vars.Get("QorlanDir"), "/opt/qorlan");
    EXPECT_EQ(vars.Get("IncDir"), "$(QorlanDir)/include");
    EXPECT_EQ(vars.Get("LibDir"), "$(QorlanDir)/lib");
    EXPECT_EQ(vars.Get("BinDir"), "/usr/bin");
    EXPECT_EQ(vars.Get("ProjectDir"), "/home/u/radio");
    EXPECT_EQ(model.State().ProjectDir, "/home/u/radio/");
    EXPECT_EQ(vars.Get("CurrentConfig"), "Release");
    EXPECT_EQ(vars.Get("TargetDir"), "/home/u/radio/build");
    EXPECT_EQ(vars.Get("ProjectName"), "");
    // Two titles for the two SetProjectName calls: setting the file, the configuration or the
    // target folder reports none, and an empty name brings back the bare title.
    EXPECT_EQ(titles, (std::vector<std::string>{"Qorlan - radio", "Qorlan"}));
    // Expansion goes on through nested variables: $(IncDir) becomes $(QorlanDir)/include and then
    // /opt/qorlan/include.
    EXPECT_EQ(vars.Expanded("$(IncDir)/sys"), "/opt/qorlan/include/sys");
}

TEST(ProjectConfiguration, LibraryIndexSourcesFollowTheOutput) {
    // Records requests instead of loading, so the test can compare what the model asked for in
    // order.
    struct Loader : LibraryIndexLoaderIf {
        std::vector<LibraryIndexRequest> requests;
        void Reload(const LibraryIndexRequest& request) override { requests.push_back(request); }
    } loader;
    ProjectModel model;
    model.ReloadLibraryIndex(); // nothing attached: nothing happens
    model.SetLibraryIndexLoader(&loader);
    ProjectConfiguration& config = model.Configuration();
    config.LibrariesAsRead = {"dsp.a"};
    config.TargetDir = "/p/build";
    config.HexFile = "/p/build/radio.hex";
    config.LibraryFile = "/p/build/Libradio.a";
    model.ReloadLibraryIndex();
    // With this mode the index is named after the library file instead of the hex file, so
    // radio.lix becomes Libradio.lix.
    config.LibraryMode = 2;
    model.ReloadLibraryIndex();
    // Without a target folder the request is still sent, but with an empty index path.
    config.TargetDir.clear();
    model.ReloadLibraryIndex();
    ASSERT_EQ(loader.requests.size(), 3u);
    EXPECT_EQ(loader.requests[0].projectIndexFile, "/p/build/radio.lix");
    EXPECT_EQ(loader.requests[0].libraries, std::vector<std::string>{"dsp.a"});
    // No library folder was set by the test; the request carries $(LibDir) unexpanded.
    EXPECT_EQ(loader.requests[0].libraryFolders, std::vector<std::string>{"$(LibDir)"});
    EXPECT_EQ(loader.requests[1].projectIndexFile, "/p/build/Libradio.lix");
    EXPECT_EQ(loader.requests[2].projectIndexFile, "");
}

} // namespace
} // namespace qor
