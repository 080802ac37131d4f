// The .ucf association in a scratch XDG tree: register, check, the codes of a changed
// association, and removal; the desktop database tools are recorded, not run.
#include "portscribe/UcfAssociation.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include "common/TextHelpers.h"
#include "platform/Process.h"

#include <filesystem>

namespace qor::portscribe {
namespace {

// Stands in for the desktop tools: a call is noted and answered with a preset result, so no
// database is generated and the scratch tree holds just what the association code writes.
class RecordingDesktopTools : public DesktopToolsIf {
public:
    bool Run(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return succeed;
    }
    std::vector<std::vector<std::string>> runs;
    // Set to false to make the tools report failure.
    bool succeed = true;
};

UcfAssociationPlaces Places(const std::string& program = "/opt/qorlan/bin/portscribe") {
    // Data and config folders share one scratch root and end with a slash, because the tests
    // append file names to them directly.
    const std::string root = qor::test::ScratchFolder();
    return {root + "data/", root + "config/", program, "/opt/qorlan/share/portscribe.png"};
}

size_t FilesBelow(const std::string& folder) {
    size_t count = 0;
    // The iterator throws for a folder that does not exist, so a missing folder is counted as 0
    // first. Directories are not counted, so empty ones may remain after a removal.
    if (std::filesystem::exists(folder)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

TEST(UcfAssociation, RegisterCheckAndRemove) {
    const UcfAssociationPlaces places = Places();
    RecordingDesktopTools tools;
    // The first argument chooses between checking (false) and registering (true). A check gives -1
    // while nothing is registered.
    EXPECT_EQ(UcfAssociation(false, places, tools), -1);
    ASSERT_EQ(UcfAssociation(true, places, tools), 0);
    EXPECT_EQ(UcfAssociation(false, places, tools), 0);
    ASSERT_EQ(tools.runs.size(), 2u);
    EXPECT_EQ(tools.runs[0], (std::vector<std::string>{"/usr/bin/update-mime-database", places.dataHome + "mime"}));
    const std::string entry = qor::test::ReadFileBytes(places.dataHome + "applications/kelvo-portscribe.desktop");
    // The line breaks on both sides of the searched text make it match a whole line, not a part of
    // a longer one.
    EXPECT_NE(entry.find("\nExec=\"/opt/qorlan/bin/portscribe\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-kelvo-ucf;\n"), std::string::npos);

    EXPECT_EQ(RemoveAssociation(places, tools), 0);
    EXPECT_EQ(FilesBelow(places.dataHome), 0u);
    // Removal takes out the entry but keeps the list and its section header.
    EXPECT_EQ(qor::test::ReadFileBytes(places.configHome + "mimeapps.list"), "[Default Applications]\n");
    EXPECT_EQ(UcfAssociation(false, places, tools), -1);
}

TEST(UcfAssociation, ChangedAssociationsGiveTheirCodes) {
    // The codes of a check: 0 intact, -1 not registered, -2 another program owns the type, -3 the
    // desktop entry is gone, -4 the entry lacks its lines, -5 it starts a different program.
    const UcfAssociationPlaces places = Places();
    RecordingDesktopTools tools;
    // Nothing has been registered yet, so the config folder is created here before the list is
    // written into it.
    std::filesystem::create_directories(places.configHome);
    qor::test::WriteFileBytes(places.configHome + "mimeapps.list",
                              "[Default Applications]\ntext/plain=editor.desktop\n[Added Associations]\nx=y\n");
    ASSERT_EQ(UcfAssociation(true, places, tools), 0);
    // The user's other defaults stay.
    const std::string apps = qor::test::ReadFileBytes(places.configHome + "mimeapps.list");
    // The new line goes to the end of its section, before the next header. At the end of the file
    // it would belong to Added Associations.
    EXPECT_EQ(apps,
              "[Default Applications]\ntext/plain=editor.desktop\napplication/x-kelvo-ucf=kelvo-portscribe.desktop\n"
              "[Added Associations]\nx=y\n");

    // Another program took over the type.
    qor::test::WriteFileBytes(places.configHome + "mimeapps.list",
                              "[Default Applications]\napplication/x-kelvo-ucf=other.desktop\n");
    EXPECT_EQ(UcfAssociation(false, places, tools), -2);
    // Registering again takes the type back, so the checks below get past the list and reach the
    // desktop entry.
    ASSERT_EQ(UcfAssociation(true, places, tools), 0);

    // The program moved.
    UcfAssociationPlaces moved = places;
    moved.programPath = "/usr/local/bin/portscribe";
    // The entry on disk still names the old program path, while the places passed in name the new
    // one.
    EXPECT_EQ(UcfAssociation(false, moved, tools), -5);

    const std::string entryPath = places.dataHome + "applications/kelvo-portscribe.desktop";
    qor::test::WriteFileBytes(entryPath, "[Desktop Entry]\nName=Portscribe\n");
    EXPECT_EQ(UcfAssociation(false, places, tools), -4);
    std::filesystem::remove(entryPath);
    EXPECT_EQ(UcfAssociation(false, places, tools), -3);

    tools.succeed = false;
    // When registering, -1 reports a failing tool.
    EXPECT_EQ(UcfAssociation(true, places, tools), -1);
}

// The real database tools accept what is written: the MIME database learns "*.ucf" and the
// desktop entry passes the freedesktop validator.
TEST(UcfAssociation, TheDesktopToolsAcceptTheFiles) {
    // The blank in the path makes the validator judge a quoted Exec line.
    const UcfAssociationPlaces places = Places("/opt/my apps/portscribe");
    ScriptedPrompt prompt;
    ProcessDesktopTools tools(prompt);
    ASSERT_EQ(UcfAssociation(true, places, tools), 0);
    // globs2 is generated by update-mime-database from the registered type, so finding the pattern
    // there proves that the real tool ran and accepted the input.
    EXPECT_NE(qor::test::ReadFileBytes(places.dataHome + "mime/globs2").find("application/x-kelvo-ucf:*.ucf"),
              std::string::npos);
    std::vector<std::string> output;
    const ToolRunResult validated = RunToolProcess(
        {{"/usr/bin/desktop-file-validate", places.dataHome + "applications/kelvo-portscribe.desktop"}, "", 30000},
        output, prompt);
    EXPECT_TRUE(validated.Succeeded()) << JoinStrings(output, "\n");
    EXPECT_EQ(RemoveAssociation(places, tools), 0);
}

TEST(UcfAssociation, ExecLineQuotesEveryReservedCharacter) {
    EXPECT_EQ(DesktopExecLine("/opt/my apps/portscribe"), "\"/opt/my apps/portscribe\" %f");
    // Two layers of escaping add up. A quote first becomes backslash-quote, then the backslash is
    // doubled, which leaves two backslashes before it; a backslash itself grows to four. A percent
    // sign is doubled because a single one starts a field code such as %f.
    EXPECT_EQ(DesktopExecLine("/o/a\"b$c`d%e\\f"), "\"/o/a\\\\\"b\\\\$c\\\\`d%%e\\\\\\\\f\" %f");
}

} // namespace
} // namespace qor::portscribe
