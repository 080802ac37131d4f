// Loading a project: the settings read from the file, required sections, board and target
// messages, the import-conflict check and the include and library folders.
#include "ProjectLoadFixture.h"

#include "common/Numbers.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LoadedDemo;
using Lines = std::vector<std::string>;

// Loads edited copies of the demo project and checks the settings, the result code, the prompts
// and what a later save does to the file. A test first changes the fixture's text, then calls
// Load, which writes that text to disk and runs the loader on it; fakes, prompt answers and a
// configuration name must be in place before that call. A FieldCase is one row of the settings
// table: the lines to put in a section, and the member pointer through which the loaded value is
// read back. A load that fails or is refused sets SkipNextSave, so that the next save leaves the
// file alone.
struct FieldCase {
    const char* section;
    Lines lines;
    int32_t ProjectConfiguration::*member;
    int32_t expected;
};

TEST(ProjectLoadFields, TableOfLoadedFields) {
    using C = ProjectConfiguration;
    // Rows that share a section and its lines check different settings decoded from them. For
    // example 4C080800 is one hex number that holds the protected start 0x4C0 and the size 0x800,
    // while 80600 has no start part and loads as 0x400. In [MAP] the third line gives the low 16
    // bits of XdataStack and the second the high ones: 9001234 and 5678 make 0x9005678. An empty
    // item is not zero: an empty optimization level loads as 2, an empty mode as
    // UnknownValueSigned.
    const FieldCase cases[] = {
        // Three [MAP] lines: the rest keeps its reset values, XdataLinked follows line 2.
        {"MAP", {"FFFFFFFF", "9000000", "9000400"}, &C::StackSize, 0x400},
        {"MAP", {"FFFFFFFF", "9000000", "9000400"}, &C::XdataLinked, 0x9000000},
        {"MAP", {"FFFFFFFF", "9001234", "5678"}, &C::XdataStack, 0x9005678},
        {"MAP", {"FFFFFFFF", "9000000", "9000400"}, &C::Code, 0x400},
        {"MAP", {"800", "9000000", "9000400"}, &C::Code, 0x800},
        {"MAP", {"FFFFFFFF", "9000000", "9000400", "1", "2", "300", "100", "40", "9001000"}, &C::StackBySize, 0},
        {"MAP", {"FFFFFFFF", "9000000", "9000400", "1", "1", "300", "100", "40", "9001000"}, &C::StackBySize, 1},
        {"MAP", {"FFFFFFFF", "9000000", "9000400", "1", "1", "300", "100", "40", "9001000"}, &C::StackSize, 0x300},
        {"MAP", {"FFFFFFFF", "9000000", "9000400", "1", "1", "300", "100", "40", "9001000"}, &C::IramStackLimit, 0x40},
        {"MAP",
         {"FFFFFFFF", "9000000", "9000400", "1", "1", "300", "100", "40", "9001000"},
         &C::XdataLinked,
         0x9001000},
        // [BINARY] items are number literals: FFFF is none, 0xFFFF and FFFFH are.
        {"BINARY", {"demo.bin", "19269;1;0;0;1;FFFF;0;-1;0;0;0;0"}, &C::FillPattern, UnknownValueSigned},
        {"BINARY", {"demo.bin", "19269;1;0;0;1;0xFFFF;0;-1;0;0;0;0"}, &C::FillPattern, 0xFFFF},
        {"BINARY", {"demo.bin", "19269;1;0;0;1;0FFFFH;3;-1;0;0;0;0"}, &C::OutputFileMode, 4},
        {"BINARY", {"demo.bin", "19269;1;0;0;1;1;0;-1;4660;22136;3;4096"}, &C::DfuProductId, 22136},
        {"BINARY", {"demo.bin", ""}, &C::SplitAddress, -1},
        {"CREATELIB", {"2"}, &C::LibraryMode, 2},
        {"CREATELIB", {"4C080800"}, &C::FixedSizeBootloader, 1},
        {"CREATELIB", {"4C080800"}, &C::BootloaderSize, 0x800},
        {"CREATELIB", {"4C080800"}, &C::ProtectedAreaStart, 0x4C0},
        {"CREATELIB", {"80600"}, &C::ProtectedAreaStart, 0x400},
        {"CREATELIB", {"0", "", "2003"}, &C::LibraryVersion, 0x2003},
        {"OPTIMIZE", {"1A;FFFFFFFF;1;0"}, &C::COptimizationLevel, -1},
        {"OPTIMIZE", {"1A;-1;1;0"}, &C::COptimizationLevel, -1},
        {"OPTIMIZE", {"1A;;1;0"}, &C::COptimizationLevel, 2},
        {"OPTIMIZE", {";3"}, &C::OptimizeMode, UnknownValueSigned},
        // Lines 3 and 4: far-pointer rewrite and call checks, 1 when the file lacks them.
        {"OPTIMIZE", {"0;2;0;0", "", "0", "0"}, &C::OptimizerSwitch1, 0},
        {"OPTIMIZE", {"0;2;0;0", "", "1", "0"}, &C::OptimizerSwitch2, 0},
        {"OPTIMIZE", {"0;2;0;0"}, &C::OptimizerSwitch2, 1},
        {"EMBED", {";5;;0"}, &C::AsmOption, UnknownValueSigned},
        {"EMBED", {";5;;0"}, &C::IdataStart, 5},
        {"EMBED", {";5;;0"}, &C::DebugEnabled, 0},
        {"EMBED", {";5;;0"}, &C::AsmWarningLevel, 3},
        {"TRACE", {""}, &C::TraceEnabled, UnknownValueSigned},
    };
    for (const FieldCase& c : cases) {
        // A new fixture for each row, because SetSection edits the text and Load fills the model;
        // with a shared one an earlier row's section would still be in place.
        LoadedDemo demo;
        demo.SetSection(c.section, c.lines);
        // The failure text reads lines[0], so a row needs at least one line; an empty string will
        // do, as in the [TRACE] row.
        ASSERT_EQ(demo.Load(), LoadResult::Loaded) << c.section << " " << c.lines[0];
        // Prints all the lines, since several rows differ only in a later one.
        EXPECT_EQ(demo.Config().*c.member, c.expected) << c.section << " " << ::testing::PrintToString(c.lines);
        EXPECT_TRUE(demo.prompt.Messages().empty());
    }
}

TEST(ProjectLoadFields, EmbeddedImageHeaderOverridesTheMap) {
    LoadedDemo demo;
    // The quotes let the file name contain a space, and what follows the closing quote is not part
    // of the name.
    demo.SetSection("OS", Lines{"\"boot image.bin\" extra"});
    demo.SetSection("MAP", Lines{"600", "9000000", "9000400", "1"});
    // Keyed by the full path, because the loader resolves the name against the project folder
    // before it asks for the header.
    demo.fakes.imageCheck.headers[demo.dir + "boot image.bin"] = {1, 0x600, 0x20, 0x9100000};
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    EXPECT_EQ(demo.Config().EmbeddedImage, demo.dir + "boot image.bin");
    // The map's 600 equals the code address in the image header, so it does not count as a setting
    // of its own and loads as -1. In the next case A00 differs from the header's 0x600 and is
    // kept.
    EXPECT_EQ(demo.Config().CodeSetting, -1);
    EXPECT_EQ(demo.Config().Code, 0x600);
    // [EMBED] is read after the map and sets IDATA again.
    EXPECT_EQ(demo.Config().IdataStart, -1);
    // The header's address replaces Xdata only; XdataLinked still follows the second [MAP] line.
    EXPECT_EQ(demo.Config().Xdata, 0x9100000);
    EXPECT_EQ(demo.Config().XdataAfterCode, 0);
    EXPECT_EQ(demo.Config().XdataLinked, 0x9000000);

    // A CODE setting of its own wins over the image's.
    LoadedDemo other;
    other.SetSection("OS", Lines{"\"img.bin\""});
    other.SetSection("MAP", Lines{"A00", "9000000", "9000400"});
    other.fakes.imageCheck.headers[other.dir + "img.bin"] = {1, 0x600, 0, 0};
    ASSERT_EQ(other.Load(), LoadResult::Loaded);
    EXPECT_EQ(other.Config().CodeSetting, 0xA00);
    EXPECT_EQ(other.Config().Code, 0xA00);

    // No image: the check is still asked, with the empty path.
    LoadedDemo none;
    ASSERT_EQ(none.Load(), LoadResult::Loaded);
    EXPECT_EQ(none.Config().EmbeddedImage, "");
    EXPECT_EQ(none.fakes.imageCheck.checked, Lines{""});
}

TEST(ProjectLoadFields, ProjectStateAfterLoad) {
    LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    const ProjectState& state = demo.model.State();
    EXPECT_EQ(state.ProjectName, "demo");
    EXPECT_EQ(state.CurrentConfigName, "<default>");
    EXPECT_EQ(state.ConfigurationNames, (Lines{"<default>", "Release"}));
    EXPECT_TRUE(state.ProjectValid);
    EXPECT_FALSE(state.SkipNextSave);
    // Stops here on a wrong count, as the checks below index the list.
    ASSERT_EQ(state.ProjectFiles.Size(), 3u);
    // The file stores relative paths with backslashes; after the load they are full paths with
    // forward slashes.
    EXPECT_EQ(state.ProjectFiles[0].path, demo.dir + "src/main.s");
    EXPECT_EQ(state.ProjectFiles[0].folder, 1);
    EXPECT_TRUE(state.ProjectFiles[2].ignored);
    EXPECT_EQ(demo.model.Tree().Root().children.size(), 2u);
    EXPECT_EQ(demo.model.Variables().Get("CurrentConfig"), "<default>");
    // The variable has no slash at its end, while the setting of the same name in the next check
    // does. Code that joins paths has to know which of the two it holds.
    EXPECT_EQ(demo.model.Variables().Get("TargetDir"), demo.dir + "build");
    EXPECT_EQ(demo.Config().TargetDir, demo.dir + "build/");
    EXPECT_EQ(demo.Config().HexFile, demo.dir + "build/demo.hex");
    EXPECT_EQ(demo.Config().LibraryFile, demo.dir + "build/Libdemo.a");
    EXPECT_EQ(demo.Config().Libraries, Lines{"dsp.a"});
    EXPECT_EQ(demo.Config().UserDefinitions, Lines{"DEBUG"});
    EXPECT_EQ(demo.Config().FirmwareVersion, "V1.2");
    EXPECT_EQ(demo.Config().TargetProfileText, "QORB710 FLASH");
    EXPECT_EQ(demo.fakes.watches.Expressions(), (Lines{"counter", "buffer[3]"}));
    ASSERT_EQ(demo.fakes.breakpoints.Kyv().size(), 2u);
    EXPECT_EQ(demo.fakes.breakpoints.Kyv()[1].file, demo.dir + "src/util.s");
    ASSERT_EQ(demo.fakes.breakpoints.Wyx().size(), 1u);
    EXPECT_EQ(demo.fakes.breakpoints.Wyx()[0].savedWord, 4660);
    ASSERT_TRUE(demo.fakes.tags.Tag(1));
    EXPECT_EQ(demo.fakes.tags.Tag(1)->line, 2);
    ASSERT_EQ(demo.fakes.histories.quickWatch.Size(), 2u);
    EXPECT_EQ(demo.fakes.histories.quickWatch.begin()->numbers[1], 1);
    EXPECT_EQ(std::next(demo.fakes.histories.quickWatch.begin())->text, "a,b \"x\" &com;");
    EXPECT_EQ(demo.fakes.boards.rebuilds, 1);
    // Looking at the last call also pins the order: the target profile is shown after the other
    // window calls of the load.
    EXPECT_EQ(demo.fakes.windows.calls.back(), "profile QORB710 FLASH");

    // The Release configuration, by its name: what it lacks keeps the reset values.
    LoadedDemo release;
    // The second line of the file names the current configuration. Load() is called without
    // keepConfigName, so changing this line is enough to make the loader read the Release block.
    release.text.Lines()[1] = "Release";
    ASSERT_EQ(release.Load(), LoadResult::Loaded);
    EXPECT_EQ(release.Config().COptimizationLevel, 4);
    EXPECT_EQ(release.Config().DebugEnabled, 0);
    EXPECT_EQ(release.Config().StackSize, 0x400);
    EXPECT_EQ(release.Config().Fuses, DefaultFuses(0xB710));
    EXPECT_EQ(release.Config().TargetDir, release.dir + "out/release/");
    EXPECT_TRUE(release.fakes.histories.find.Empty());
}

// Takes out one required section at a time. A failed load can leave the model half filled, and
// saving that would destroy the user's file, so the test follows the failure through to the next
// save and compares the bytes on disk.
TEST(ProjectLoadFailures, MissingRequiredSectionFailsSilentlyAndTheSaveKeepsTheFile) {
    struct Missing {
        const char* keyword;
        const char* config;
    };
    const Missing required[] = {
        {"NAME", ""},
        {"WINDOWS", ""},
        {"BREAKPOINTS", ""},
        {"WATCH", ""},
        {"PATH", "<default>"},
        {"LIBRARIES", "<default>"},
        {"TARGETDIR", "<default>"},
        {"TARGET", "<default>"},
        {"OS", "<default>"},
        {"MAP", "<default>"},
        {"HEX", "<default>"},
        {"OPTIMIZE", "<default>"},
        {"USERVARS", "<default>"},
        {"EMBED", "<default>"},
        {"TRACE", "<default>"},
    };
    for (const Missing& m : required) {
        LoadedDemo demo;
        demo.SetSection(m.keyword, std::nullopt, m.config);
        // Written before the snapshot, so that it holds the edited text; Load then writes the same
        // text again, and a difference after the save can only come from the loader or the save.
        demo.Write();
        const std::string before = test::ReadFile(demo.file);
        EXPECT_EQ(demo.Load(), LoadResult::Failed) << m.keyword;
        EXPECT_TRUE(demo.prompt.Messages().empty()) << m.keyword;
        EXPECT_TRUE(demo.model.State().SkipNextSave);
        // A skipped save still returns true, so the result alone does not tell a caller that
        // nothing was written.
        EXPECT_TRUE(demo.Save());
        EXPECT_EQ(test::ReadFile(demo.file), before) << m.keyword;
        EXPECT_FALSE(std::filesystem::exists(demo.dir + "demo.bkp"));
        // The skip holds for one save only.
        EXPECT_FALSE(demo.model.State().SkipNextSave);
    }
}

// Without [FILETREE] the loader takes the files from [FILES]. The same three files are found, but
// there is no tree to place them in, so the third has folder 0. With both sections gone the load
// fails without a message.
TEST(ProjectLoadFailures, FileListNeedsFilesWhenThereIsNoFileTree) {
    LoadedDemo demo;
    demo.SetSection("FILETREE", std::nullopt, "");
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    EXPECT_EQ(demo.model.State().ProjectFiles.Size(), 3u);
    EXPECT_EQ(demo.model.State().ProjectFiles[2].folder, 0);

    LoadedDemo none;
    none.SetSection("FILETREE", std::nullopt, "");
    none.SetSection("FILES", std::nullopt, "");
    EXPECT_EQ(none.Load(), LoadResult::Failed);
    EXPECT_TRUE(none.prompt.Messages().empty());
}

TEST(ProjectLoadFailures, OnlyALoadedProjectGoesToTheRecentList) {
    LoadedDemo demo;
    SettingsStore profile;
    // Both fixtures use this one store, and it has to be set before Load for the recent list to
    // reach it.
    demo.fakes.services.profile = &profile;
    demo.SetSection("TRACE", std::nullopt);
    EXPECT_EQ(demo.Load(), LoadResult::Failed);
    EXPECT_EQ(demo.model.Recent().Entry(0), "");

    LoadedDemo loaded;
    loaded.fakes.services.profile = &profile;
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    // Loaded twice on purpose: the same path must not take a second entry, so Entry(1) stays
    // empty.
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    EXPECT_EQ(loaded.model.Recent().Entry(0), loaded.file);
    EXPECT_EQ(loaded.model.Recent().Entry(1), "");
    // Entries count from 0 in the model but from 1 in the stored keys, so Entry(0) is kept as
    // "recent1".
    EXPECT_EQ(profile.GetString(RecentProjectSection, "recent1", ""), loaded.file);
}

TEST(ProjectLoadFailures, UnknownConfigurationNameAndSettingsOnlyLoads) {
    LoadedDemo demo;
    // The demo has only <default> and Release. With keepConfigName set, the loader does not fall
    // back to the name in the file when it cannot find this one.
    demo.model.SetCurrentConfigName("Debug");
    EXPECT_EQ(demo.Load(true), LoadResult::Failed);
    EXPECT_TRUE(demo.prompt.Messages().empty());
    EXPECT_TRUE(demo.model.State().SkipNextSave);

    // Switching to a configuration that exists keeps the name and reads its block.
    LoadedDemo other;
    other.model.SetCurrentConfigName("Release");
    ASSERT_EQ(other.Load(true), LoadResult::Loaded);
    EXPECT_EQ(other.model.State().CurrentConfigName, "Release");
    EXPECT_EQ(other.Config().COptimizationLevel, 4);

    // A settings-only load neither needs [WINDOWS] nor opens windows or sets bookmarks.
    LoadedDemo settings;
    settings.SetSection("WINDOWS", std::nullopt, "");
    // Sets configOnly and skipDebugInfo together, so the checks below hold for the pair and do not
    // show which flag has which effect.
    ASSERT_EQ(settings.Load(false, true, true), LoadResult::Loaded);
    EXPECT_TRUE(settings.fakes.windows.opened.empty());
    EXPECT_FALSE(settings.fakes.tags.Tag(0));
    EXPECT_TRUE(settings.fakes.breakpoints.Wyx().empty());
}

TEST(ProjectLoadFailures, UnreadableOrEmptyFile) {
    LoadedDemo demo;
    // Load writes this empty text over the copied file, so the loader finds a file that exists but
    // has no content. Unlike a missing section, this is reported to the user.
    demo.text = ProjectFileText();
    EXPECT_EQ(demo.Load(), LoadResult::Failed);
    ASSERT_EQ(demo.prompt.Messages().size(), 1u);
    EXPECT_EQ(demo.prompt.Messages()[0].text, "Empty project file");
    EXPECT_TRUE(demo.model.State().SkipNextSave);

    LoadedDemo missing;
    // Goes round LoadedDemo::Load, which would set the project file back to the demo's and write
    // it, so that the missing path would never be tried.
    missing.model.SetProjectFile(missing.dir + "none.dcp");
    ProjectLoader loader(missing.model, missing.fakes.services);
    EXPECT_EQ(loader.LoadProject(false, false, false), LoadResult::Failed);
    ASSERT_EQ(missing.prompt.Messages().size(), 1u);
    EXPECT_EQ(missing.prompt.Messages()[0].text, "Cannot open project file");
}

TEST(ProjectLoadTarget, BoardLookUpAndItsMessages) {
    // A board of the list: its profile, then line 2 over it; the save names the board.
    LoadedDemo board;
    BoardMatch match;
    match.name = "Radio Board";
    match.legacyName = "RB1";
    // ParseTargetProfile gives back something that tests as false when the text was understood,
    // hence ASSERT_FALSE for success.
    ASSERT_FALSE(ParseTargetProfile(match.profile, "QORB710 FLASH"));
    board.fakes.boards.Add(match);
    // "rb1" finds the board through its legacy name "RB1", so the look-up ignores case. Settings
    // and save then use the full name "Radio Board", which moves an old project to the new name.
    board.SetSection("TARGET", Lines{"rb1", "QORB710"});
    ASSERT_EQ(board.Load(), LoadResult::Loaded);
    EXPECT_TRUE(board.prompt.Messages().empty());
    EXPECT_EQ(board.Config().BoardName, "Radio Board");
    EXPECT_EQ(board.Config().TargetText, "Radio Board");
    // The text is formatted from the merged profile, not copied from the "QORB710" line of the
    // file.
    EXPECT_EQ(board.Config().TargetProfileText, FormatTargetProfile(board.Config().Profile));
    EXPECT_EQ(board.Config().Profile.Cpu().chipId, 0xB710);
    ASSERT_TRUE(board.Save());
    ProjectFileText saved = ProjectFileText::FromContent(test::ReadFile(board.file));
    EXPECT_EQ(saved.SectionLines(saved.FindSection("TARGET", "<default>")),
              (Lines{"Radio Board", board.Config().TargetProfileText}));

    struct Case {
        Lines target;
        const char* message;
    };
    // The first case has a second line to fall back on, so the memory settings in it are used. In
    // the second, the only line is taken as a board name, which leaves no memory settings and
    // calls for the stronger warning. Both still load, with one message and no board name.
    const Case cases[] = {
        {{"Lost Board", "QORB710 FLASH"},
         "Board Definition \"Lost Board\" is unknown!\r\nConfiguring project from previous memory settings"},
        {{"QORB710 FLASH"},
         "Board Definition \"QORB710 FLASH\" and previous memory settings are unknown!\r\nConfiguring project CPU "
         "defaults, please verify configuration before proceeding!"},
    };
    for (const Case& c : cases) {
        LoadedDemo demo;
        demo.SetSection("TARGET", c.target);
        ASSERT_EQ(demo.Load(), LoadResult::Loaded) << c.message;
        ASSERT_EQ(demo.prompt.Messages().size(), 1u);
        EXPECT_EQ(demo.prompt.Messages()[0].text, c.message);
        EXPECT_EQ(demo.prompt.Messages()[0].caption, "Board Definition not found!");
        EXPECT_EQ(demo.Config().Profile.Cpu().chipId, 0xB710);
        EXPECT_TRUE(demo.Config().BoardName.empty());
    }
}

TEST(ProjectLoadTarget, ImportConflicts) {
    // An unsupported chip in any configuration: the message, then refused without a question.
    LoadedDemo unsupported;
    // Changes Release while <default> is current: the check covers the configurations that are not
    // being loaded too.
    unsupported.SetSection("TARGET", Lines{"QORD100 FLASH"}, "Release");
    unsupported.Write();
    const std::string before = test::ReadFile(unsupported.file);
    EXPECT_EQ(unsupported.Load(), LoadResult::Refused);
    ASSERT_EQ(unsupported.prompt.Messages().size(), 1u);
    EXPECT_EQ(unsupported.prompt.Messages()[0].caption, "Project Import Conflicts");
    EXPECT_EQ(unsupported.prompt.Messages()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(unsupported.prompt.Messages()[0].text,
              "Configuration \"Release\" (Target \"QORD100 FLASH\"):\r\n  Unsupported Chip QORD100 FLASH\r\n\r\n"
              "\r\nPlease remove or reconfigure QORDxxx targets before importing this project!");
    // Refusing works like failing here: the save reports success and the file keeps its bytes.
    EXPECT_TRUE(unsupported.Save());
    EXPECT_EQ(test::ReadFile(unsupported.file), before);

    // Another problem: the user decides. The retired model code is read as its successor.
    for (int answer : {PromptCancel, PromptOk}) {
        LoadedDemo demo;
        demo.SetSection("TARGET", Lines{"QORC202 NOSUCHMODE"}, "Release");
        // The answer has to be queued before Load, because the question comes up during it.
        demo.prompt.Answer(answer);
        EXPECT_EQ(demo.Load(), answer == PromptOk ? LoadResult::Loaded : LoadResult::Refused);
        ASSERT_EQ(demo.prompt.Messages().size(), 1u);
        const auto& shown = demo.prompt.Messages()[0];
        EXPECT_EQ(shown.buttons, PromptButtons::OkCancel);
        // With position 0, rfind can match only at the start of the text, so this is a prefix
        // test; the wording of the parse error after "Error at " is left open.
        EXPECT_EQ(shown.text.rfind("Configuration \"Release\" (Target \"QORC232 NOSUCHMODE\"):\r\n  Error at ", 0), 0u)
            << shown.text;
        EXPECT_NE(shown.text.find("\r\nPlease check Configuration Settings after opening this project or cancel "
                                  "operation!"),
                  std::string::npos);
        // After Cancel the next save must not touch the file; after OK the project is open and is
        // saved as usual.
        EXPECT_EQ(demo.model.State().SkipNextSave, answer == PromptCancel);
    }
}

TEST(ProjectLoadFolders, IncludeAndLibraryFoldersAreProbed) {
    LoadedDemo demo;
    // Four lines give three folders: "nothere" does not exist and is replaced by $(IncDir), which
    // is also the fourth line and is kept once.
    demo.SetSection("INCLUDEPATHS", Lines{"$(IncDir)\\extra", "nothere", "INC", "$(IncDir)"});
    // SetSection can only change a section that is already there, so the new one is inserted by
    // hand, right before [LIBRARIES] and thus inside the <default> block.
    demo.text.Lines().insert(demo.text.Lines().begin() +
                                 static_cast<std::ptrdiff_t>(demo.text.FindSection("LIBRARIES", "<default>")),
                             {"[LIBRARYPATHS]", "..\\gone"});
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    // "INC" names the folder inc, found ignoring case; a text equal to one in the list is left out.
    EXPECT_EQ(demo.Config().IncludeFolders, (Lines{"$(IncDir)", "$(IncDir)\\extra", "INC"}));
    EXPECT_EQ(demo.Config().LibraryFolders, Lines{"$(LibDir)"});
    ASSERT_EQ(demo.prompt.Messages().size(), 2u);
    // The message shows the fallback folder expanded and without its last slash, whereas the list
    // keeps the text $(IncDir), so a saved project still follows the variable.
    EXPECT_EQ(demo.prompt.Messages()[0].text,
              "Include Folder nothere not found,\nReverting to " + demo.dir + "install/include");
    EXPECT_EQ(demo.prompt.Messages()[1].text,
              "Library Folder ..\\gone not found,\nReverting to " + demo.dir + "install/lib");
}

} // namespace
} // namespace qor
