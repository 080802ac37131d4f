// Save As and Open around the .ucf file: what the dialogs propose, the remembered folder and
// the recent files.
#include "portscribe/ConfigFileCommands.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor::portscribe {
namespace {

using ::qor::test::ScriptedFileChooser;

// Drives the save and open commands through a scripted chooser and prompt, then checks the edited
// configuration, the settings, the recent list and the files on disk. The context refers to the
// four members declared above it, so they must stay ahead of it and outlive it. Each test takes
// one fixture through several calls, so later expectations build on the state earlier calls left.
struct Fixture {
    ScriptedFileChooser chooser;
    ScriptedPrompt prompt;
    SettingsStore settings;
    RecentFiles recent;
    ConfigFileContext context{chooser, prompt, settings, recent};
};

TEST(ConfigFileCommands, SaveAsProposesANameAndRemembersTheFolder) {
    Fixture f;
    const std::string folder = qor::test::ScratchFolder();
    EditedConfig config;
    config.record.VendorID = 0x1234;

    // With no answer scripted the chooser counts as cancelled, yet the request is still recorded
    // and can be inspected.
    EXPECT_FALSE(SaveConfigAs(f.context, config)); // cancelled
    ASSERT_EQ(f.chooser.requests.size(), 1u);
    EXPECT_EQ(f.chooser.requests[0].title, "Save to Config-File...");
    EXPECT_EQ(f.chooser.requests[0].folder, "./");
    EXPECT_EQ(f.chooser.requests[0].fileName, "New Configuration");
    EXPECT_TRUE(f.chooser.requests[0].confirmOverwrite);
    EXPECT_EQ(config.path, "");

    f.chooser.answer = folder + "dev.ucf";
    ASSERT_TRUE(SaveConfigAs(f.context, config));
    EXPECT_EQ(config.path, folder + "dev.ucf");
    // The folder is stored without its closing slash, so "/a/b/" is kept as "/a/b"; the next
    // dialog is offered it with the slash again.
    EXPECT_EQ(f.settings.GetString(PortscribeSettingsSection, "ConfigPath", ""), folder.substr(0, folder.size() - 1));
    EXPECT_EQ(f.recent.Paths(), std::vector<std::string>{folder + "dev.ucf"});
    EXPECT_NE(qor::test::ReadFileBytes(folder + "dev.ucf").find("VendorID=0x1234"), std::string::npos);

    // Called only for what it proposes now that a save has succeeded.
    SaveConfigAs(f.context, config);
    EXPECT_EQ(f.chooser.requests.back().folder, folder);
    EXPECT_EQ(f.chooser.requests.back().fileName, "dev.ucf");

    // A failed write keeps the chosen name but not the folder.
    f.chooser.answer = folder + "missing/x.ucf";
    EXPECT_FALSE(SaveConfigAs(f.context, config));
    EXPECT_EQ(config.path, folder + "missing/x.ucf");
    EXPECT_EQ(f.settings.GetString(PortscribeSettingsSection, "ConfigPath", ""), folder.substr(0, folder.size() - 1));
}

TEST(ConfigFileCommands, OpenLoadsAndListsEvenAFailedFile) {
    Fixture f;
    const std::string folder = qor::test::ScratchFolder();
    qor::test::WriteFileBytes(folder + "good.ucf", "[Good]\r\nProductID=0x42\r\n");
    // A key ahead of any section header makes the load fail.
    qor::test::WriteFileBytes(folder + "bad.ucf", "ProductID=0x42\r\n");
    EditedConfig config;

    EXPECT_FALSE(OpenConfigFile(f.context, config));
    f.chooser.answer = folder + "bad.ucf";
    EXPECT_FALSE(OpenConfigFile(f.context, config));
    // The cancelled dialog adds no message; the one counted here comes from the bad file.
    EXPECT_EQ(f.prompt.Messages().size(), 1u);
    f.chooser.answer = folder + "good.ucf";
    ASSERT_TRUE(OpenConfigFile(f.context, config));
    EXPECT_EQ(config.record.ProductID, 0x42u);
    EXPECT_EQ(f.chooser.requests.back().title, "Load Config-File...");
    // Newest first, so the good file opened last leads.
    EXPECT_EQ(f.recent.Paths(), (std::vector<std::string>{folder + "good.ucf", folder + "bad.ucf"}));
}

} // namespace
} // namespace qor::portscribe
