/*
 * Checks the version data of program files, the resource texts and the folder helpers against real
 * files, among them the running test program itself. A VersionInfo is loaded first and then asked
 * for strings by name; a failed load leaves an error code and no strings. The folder tests work
 * below a root of their own that is removed after each test. A scripted prompt takes the place of
 * the user there, so both the answer and the exact wording of the messages are under the test's
 * control.
 */
#include "common/VersionInfo.h"
#include "common/BuildVersion.h"
#include "common/Folders.h"
#include "common/ResourceStrings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Load without a path reads the running program, so this test passes only if the test program is
// itself built with the version data.
TEST(VersionInfo, OwnProgramCarriesTheBuildVersion) {
    VersionInfo info;
    ASSERT_TRUE(info.Load());
    EXPECT_EQ(info.LastError(), 0u);
    EXPECT_EQ(info.Translation(), 0x040904B0u);
    EXPECT_GT(info.DataSize(), 0u);
    std::string text = "unchanged";
    EXPECT_TRUE(info.ReadVersionString("FileVersion", text));
    EXPECT_EQ(text, QORLAN_VERSION_TEXT);
    EXPECT_TRUE(info.ReadVersionString("ProductName", text));
    EXPECT_EQ(text, "Qorlan");
    // The preset text shows that a string that is not found leaves the caller's variable alone.
    text = "unchanged";
    EXPECT_FALSE(info.ReadVersionString("Comments", text));
    EXPECT_EQ(text, "unchanged");

    // On Linux this path is a link to the running program, so it names the same file as the load
    // without a path.
    VersionInfo byPath;
    EXPECT_TRUE(byPath.Load("/proc/self/exe"));

    VersionInfo copy(info);
    EXPECT_TRUE(copy.ReadVersionString("FileVersion", text));
    VersionInfo moved(std::move(copy));
    EXPECT_TRUE(moved.ReadVersionString("FileVersion", text));
    // A moved-from object is empty: it has no data and its look-ups fail, but it can be assigned
    // to again, as the next lines do.
    EXPECT_EQ(copy.DataSize(), 0u);
    EXPECT_FALSE(copy.ReadVersionString("FileVersion", text));
    copy = moved;
    EXPECT_EQ(copy.Translation(), moved.Translation());
}

TEST(VersionInfo, OtherFilesHaveNone) {
    fs::path plain = fs::temp_directory_path() / "qorlan_version_plain.txt";
    // The unnamed stream is destroyed at the end of this statement, so the text is in the file
    // before Load opens it.
    std::ofstream(plain) << "no version here";
    // One path does not exist, the other is a readable file without version data. Both have to
    // fail with an error code other than zero.
    for (std::string path : {std::string("/nonexistent/qorlan/file.exe"), plain.string()}) {
        SCOPED_TRACE(path);
        VersionInfo info;
        EXPECT_FALSE(info.Load(path));
        EXPECT_NE(info.LastError(), 0u);
        std::string text;
        EXPECT_FALSE(info.ReadVersionString("FileVersion", text));
    }
    fs::remove(plain);
}

TEST(VersionInfo, ProgramVersionAsPackedDecimal) {
    // Each decimal digit takes four bits and the dot is dropped: 10.2 becomes 0x102 and 1.2
    // becomes 0x12, so the packed values of these two compare in version order.
    EXPECT_EQ(GetProgramVersionBcd("10.2"), 0x102u);
    EXPECT_EQ(GetProgramVersionBcd("1.2"), 0x12u);
    EXPECT_EQ(GetProgramVersionBcd(""), 0u);
    EXPECT_EQ(GetProgramVersionBcd(), GetProgramVersionBcd(QORLAN_VERSION_TEXT));
    EXPECT_EQ(GetProgramVersionText(), QORLAN_VERSION_TEXT);
    EXPECT_EQ(WineVersion(), nullptr);
}

TEST(ResourceStrings, TableLookUp) {
    std::string text;
    EXPECT_TRUE(LoadResString(1582, text));
    // Finding the text at position 0 checks only the beginning; what follows "Display format" is
    // left open.
    EXPECT_EQ(text.rfind("Enter an expression based on global symbols and literal values\nDisplay format", 0), 0u);
    // Unlike a version string that is not found, an unknown number does overwrite the text, with a
    // message that can be shown as it is. The number is printed unsigned, so the largest one does
    // not turn into -1.
    EXPECT_FALSE(LoadResString(4242, text));
    EXPECT_EQ(text, "No String for 4242");
    EXPECT_FALSE(LoadResString(4294967295u, text));
    EXPECT_EQ(text, "No String for 4294967295");
}

TEST(ResourceStrings, FormatToBuffer128) {
    char buffer[128];
    EXPECT_EQ(FormatToBuffer128(buffer, "\\StringFileInfo\\%08X\\%s", 0x040904B0u, "FileVersion"), 36);
    EXPECT_STREQ(buffer, "\\StringFileInfo\\040904B0\\FileVersion");
    // 127 characters and the closing zero fill the buffer exactly. One more gives -1 and an empty
    // string, not a shortened text.
    std::string text127(127, 'a');
    EXPECT_EQ(FormatToBuffer128(buffer, "%s", text127.c_str()), 127);
    EXPECT_EQ(std::string(buffer), text127);
    EXPECT_EQ(FormatToBuffer128(buffer, "%s%c", text127.c_str(), 'b'), -1);
    EXPECT_STREQ(buffer, "");
}

// Everything below root is deleted after each test, so root must be a folder that holds nothing
// but the test's own files.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override { root = fs::path(test::ScratchFolder()).parent_path(); }
    void TearDown() override { fs::remove_all(root); }

    // Joined as plain text, so a closing slash, a backslash or a doubled separator reaches the
    // tested function as written.
    std::string Under(const std::string& relative) const { return root.string() + "/" + relative; }

    fs::path root;
};

// Gives the same answer to every question and keeps questions and notices in one list, in the
// order they came.
class ScriptedPrompt : public FolderPromptIf {
public:
    explicit ScriptedPrompt(bool answer) : answer(answer) {}
    bool AskYesNo(const std::string& text) override {
        texts.push_back(text);
        return answer;
    }
    void ShowNotice(const std::string& text) override { texts.push_back(text); }

    bool answer;
    std::vector<std::string> texts;
};

TEST_F(FolderTest, CreateDirectoryPathCreatesEveryEndedPart) {
    EXPECT_TRUE(CreateDirectoryPath(Under("a/b/")));
    EXPECT_TRUE(fs::is_directory(root / "a"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));

    // A last part without a separator after it is taken as a file name: "c/d" creates c but not d.
    EXPECT_TRUE(CreateDirectoryPath(Under("c/d")));
    EXPECT_TRUE(fs::is_directory(root / "c"));
    EXPECT_FALSE(fs::exists(root / "c" / "d"));

    // Backslashes separate as well, and a doubled one adds no empty part.
    EXPECT_TRUE(CreateDirectoryPath(Under("e\\f\\\\g\\")));
    EXPECT_TRUE(fs::is_directory(root / "e" / "f" / "g"));

    // A plain file in the place of a folder stops the creation, whereas folders that already exist
    // count as success.
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(CreateDirectoryPath(Under("file/h/")));
    EXPECT_FALSE(fs::exists(root / "file" / "h"));
    EXPECT_TRUE(CreateDirectoryPath(Under("a/b/")));
}

TEST_F(FolderTest, EnsureDirectoryAsksOnlyWhenMissing) {
    ScriptedPrompt yes(true), no(false);
    EXPECT_TRUE(EnsureDirectory(root.string(), &yes));
    EXPECT_TRUE(EnsureDirectory(root.string() + "/", nullptr));
    // No question was asked for the existing folder, which is also why a null prompt is enough
    // there.
    EXPECT_TRUE(yes.texts.empty());

    // Without a prompt nobody can agree, so the missing folder counts as refused and nothing is
    // created.
    EXPECT_FALSE(EnsureDirectory(Under("missing"), nullptr));
    EXPECT_FALSE(EnsureDirectory(Under("missing"), &no));
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_EQ(no.texts, std::vector<std::string>{"Path does not exist:\r\n" + Under("missing") +
                                                 "\r\nShould the directory be created?"});

    // Here the last part is created even without a closing slash, unlike with CreateDirectoryPath
    // alone.
    EXPECT_TRUE(EnsureDirectory(Under("made/inner"), &yes));
    EXPECT_TRUE(fs::is_directory(root / "made" / "inner"));
    EXPECT_TRUE(EnsureDirectory(Under("slash/inner/"), &yes));
    EXPECT_TRUE(fs::is_directory(root / "slash" / "inner"));

    std::ofstream(root / "file") << "x";
    // This prompt would answer yes, but a file in the way leads to a notice and not to a question,
    // so the call fails anyway.
    ScriptedPrompt notice(true);
    EXPECT_FALSE(EnsureDirectory(Under("file"), &notice));
    EXPECT_EQ(notice.texts, std::vector<std::string>{"Path\r\n" + Under("file") + "\r\nis not a directory!"});
    EXPECT_FALSE(EnsureDirectory(Under("file"), nullptr));
    EXPECT_FALSE(EnsureDirectory("", &yes));
}

} // namespace
} // namespace qor
