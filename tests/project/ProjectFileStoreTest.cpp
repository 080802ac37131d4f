// The project file on disk: the backup copy, refused writes and the old-format conversion.
#include "project/ProjectFileStore.h"
#include "project/ProjectFileConversion.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include "ProjectTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Runs the reading and writing of project files against real files in a scratch folder, and checks
// the returned result, the messages shown and what is left on disk. A ScriptedPrompt stands in for
// the user: it records messages, and an answer has to be queued before the read that asks for it.
// The conversion tests share this text, which has no [CURRENTCONFIG] line and no [CONFIG] block;
// reading it brings up the conversion question. Where a conversion is refused or fails, the old
// file must keep its name and bytes, with no demo_old.dcp beside it.
const std::string OldFormat =
    "[NAME]\r\ndemo\r\n[FILES]\r\nmain.c\r\n\r\n[WINDOWS]\r\n[BREAKPOINTS]\r\n[WATCH]\r\n[TARGET]\r\nQORB710\r\n"
    "[OS]\r\n\"\"\r\n[MAP]\r\n400\r\n[HEX]\r\ndemo.hex\r\n[PATH]\r\nlib\r\ninc\r\n[LIBRARIES]\r\n[TRACE]\r\n1\r\n";

// The [NAME] value is "Other" while the file is demo.dcp, which shows that the backup takes its
// name from the path: demo.bkp has to exist and Other.bkp must not.
TEST(ProjectFileStore, BackupIsWrittenAndReadUnderTheFileName) {
    std::string dir = test::ScratchFolder();
    ScriptedPrompt prompt;
    std::vector<std::string> lines = {"[CURRENTCONFIG]", "<default>", "[NAME]", "Other", "[END]"};
    ASSERT_TRUE(WriteProjectFile(dir + "demo.dcp", lines, prompt));
    const std::string written = "[CURRENTCONFIG]\r\n<default>\r\n[NAME]\r\nOther\r\n[END]\r\n";
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), written);
    EXPECT_EQ(test::ReadFile(dir + "demo.bkp"), written);
    EXPECT_FALSE(fs::exists(dir + "Other.bkp"));

    // An empty or damaged project file is read from the backup.
    for (const char* damaged : {"", "[CURRENTCONFIG]\r\n\r\n[NAME]\r\n", "[CURRENTCONFIG]", "[NAME]\r\n\r\n"}) {
        // Only demo.dcp is overwritten, so the lines compared below can come only from the
        // demo.bkp made by the first write. The damaged forms are no content, a blank value, a
        // header that ends the file, and a file without [CURRENTCONFIG].
        test::WriteFile(dir + "demo.dcp", damaged);
        ProjectFileText text;
        EXPECT_TRUE(ReadProjectFile(dir + "demo.dcp", prompt, text)) << damaged;
        EXPECT_EQ(text.Lines(), lines) << damaged;
    }
    // Falling back to the backup is silent; neither the write nor the four reads show a message.
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST(ProjectFileStore, RefusedWriteLeavesFileAndBackup) {
    std::string dir = test::ScratchFolder();
    ScriptedPrompt prompt;
    ASSERT_TRUE(WriteProjectFile(dir + "demo.dcp", {"[CURRENTCONFIG]", "old"}, prompt));
    const std::string before = test::ReadFile(dir + "demo.dcp");
    // The file itself becomes read-only while the folder's rights stay as they were, so the backup
    // check below matters: a refused write must not have replaced demo.bkp with the new lines
    // first.
    fs::permissions(dir + "demo.dcp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(WriteProjectFile(dir + "demo.dcp", {"[CURRENTCONFIG]", "new"}, prompt));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot write project file");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), before);
    EXPECT_EQ(test::ReadFile(dir + "demo.bkp"), before);
}

TEST(ProjectFileStore, MissingFileCannotBeOpened) {
    std::string dir = test::ScratchFolder();
    ScriptedPrompt prompt;
    ProjectFileText text;
    EXPECT_FALSE(ReadProjectFile(dir + "none.dcp", prompt, text));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot open project file");
}

TEST(ProjectFileStore, OldFormatRefusedLeavesTheFile) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "demo.dcp", OldFormat);
    ScriptedPrompt prompt;
    prompt.Answer(PromptNo);
    ProjectFileText text;
    EXPECT_FALSE(ReadProjectFile(dir + "demo.dcp", prompt, text));
    // Answering No still counts as a failed read: the question comes first, then the report that
    // the file cannot be processed, and the caller gets false.
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Qorlan detected an old format project file.\nDo you want to convert to new format and save the old "
              "file under\n" +
                  dir + "demo_old.dcp ?");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompt.Messages()[1].text, "Cannot process project file");
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), OldFormat);
    EXPECT_FALSE(fs::exists(dir + "demo_old.dcp"));
}

TEST(ProjectFileStore, OldFormatConverts) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "demo.dcp", OldFormat);
    ScriptedPrompt prompt;
    prompt.Answer(PromptYes);
    ProjectFileText text;
    ASSERT_TRUE(ReadProjectFile(dir + "demo.dcp", prompt, text));
    // The sections from [TARGET] to [TRACE] now sit in one "<default>" block, while [NAME],
    // [FILES], [WINDOWS], [BREAKPOINTS] and [WATCH] stay ahead of it. [CURRENTCONFIG],
    // [TARGETDIR], [OPTIMIZE], [USERVARS] and [EMBED] are added with starting values, and the
    // blank line after main.c is dropped.
    const std::vector<std::string> expected = {
        "[CURRENTCONFIG]", "<default>", "[NAME]",   "demo",        "[FILES]",     "main.c",  "[WINDOWS]",
        "[BREAKPOINTS]",   "[WATCH]",   "[CONFIG]", "<default>",   "[TARGETDIR]", "build\\", "[TARGET]",
        "QORB710",         "[OS]",      "\"\"",     "[MAP]",       "400",         "[HEX]",   "demo.hex",
        "[PATH]",          "lib",       "inc",      "[LIBRARIES]", "[OPTIMIZE]",  "0",       "[USERVARS]",
        "[EMBED]",         "1;-1;-1",   "[TRACE]",  "1",           "[CONFIGEND]", "[END]"};
    EXPECT_EQ(text.Lines(), expected);
    EXPECT_EQ(test::ReadFile(dir + "demo_old.dcp"), OldFormat);
    // The converted file is there at once: a caller that never saves (a headless build) does not
    // leave the user without a project file.
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), JoinProjectFileLines(expected));
    // The read also leaves a folder for the configuration, named without the angle brackets of
    // "<default>".
    EXPECT_TRUE(fs::is_directory(dir + "default"));
}

// The converted file cannot be written: the old file stays the project file, and no copy of it
// is left behind under the other name.
TEST(ProjectFileStore, OldFormatThatCannotBeWrittenStaysWhereItWas) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "demo.dcp", OldFormat);
    // Read-only still allows the old text to be read, so the conversion can be offered and
    // accepted before the write fails.
    fs::permissions(dir + "demo.dcp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedPrompt prompt;
    prompt.Answer(PromptYes);
    ProjectFileText text;
    EXPECT_FALSE(ReadProjectFile(dir + "demo.dcp", prompt, text));
    EXPECT_EQ(prompt.Messages().back().text, "Cannot process project file");
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), OldFormat);
    EXPECT_FALSE(fs::exists(dir + "demo_old.dcp"));
}

TEST(ProjectFileStore, OldFormatWithoutMapStaysWhereItWas) {
    std::string dir = test::ScratchFolder();
    std::string noMap = OldFormat;
    // The 12 characters are the whole section: 7 for "[MAP]" with its line end and 5 for "400"
    // with its own. Header and value go together, so the section is missing, not just empty.
    noMap.replace(noMap.find("[MAP]\r\n400\r\n"), 12, "");
    test::WriteFile(dir + "demo.dcp", noMap);
    ScriptedPrompt prompt;
    prompt.Answer(PromptYes);
    ProjectFileText text;
    EXPECT_FALSE(ReadProjectFile(dir + "demo.dcp", prompt, text));
    EXPECT_EQ(prompt.Messages().back().text, "Cannot process project file");
    EXPECT_EQ(test::ReadFile(dir + "demo.dcp"), noMap);
    EXPECT_FALSE(fs::exists(dir + "demo_old.dcp"));
}

TEST(ProjectFileStore, OldFormatKeepsAnEarlierOldFileAndUsesTheBackup) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "demo.dcp", OldFormat);
    test::WriteFile(dir + "demo_old.dcp", "earlier");
    test::WriteFile(dir + "demo.bkp", "[CURRENTCONFIG]\r\nsaved\r\n");
    // demo_old.dcp is taken, so the name to keep the old file under gets a number: demo_old1.dcp.
    // The question below must offer this same name.
    EXPECT_EQ(OldFormatKeepName(dir + "demo.dcp"), dir + "demo_old1.dcp");

    ScriptedPrompt prompt;
    prompt.Answer(PromptYes);
    ProjectFileText text;
    ASSERT_TRUE(ReadProjectFile(dir + "demo.dcp", prompt, text));
    EXPECT_NE(prompt.Messages()[0].text.find(dir + "demo_old1.dcp ?"), std::string::npos);
    // The backup is already in the new format and wins over a conversion: the result is its two
    // lines, with nothing taken from the old text. The old file is still kept under the free name.
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"[CURRENTCONFIG]", "saved"}));
    EXPECT_EQ(test::ReadFile(dir + "demo_old.dcp"), "earlier");
    EXPECT_EQ(test::ReadFile(dir + "demo_old1.dcp"), OldFormat);
}

} // namespace
} // namespace qor
