/*
 * Loads files into a fake editor, saves them again and compares the bytes on disk with the text in
 * the control. Loading turns CR LF into LF, and saving puts back the kind of line end that the
 * load found. A save therefore depends on the load before it, and an editor that never loaded a
 * file writes CR LF. The last tests call WriteEditorFile and the two line end conversions without
 * an editor.
 */
#include "shell/editor/EditorControlFile.h"
#include "tests/shell/support/FakeEditorControl.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

class EditorFile : public testing::Test {
protected:
    // ScratchFolder() gives a path that ends in a separator. parent_path() strips that separator
    // and does not go up a folder, so dir_ / name adds just one.
    void SetUp() override { dir_ = fs::path(::qor::test::ScratchFolder()).parent_path(); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(EditorFile, CrLfFileLoadsWithLineFeedsAndSavesBackIdentical) {
    const std::string bytes = "first\r\nsecond\r\n\r\nlast";
    ::qor::test::WriteFileBytes(Path("a.s"), bytes);
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(Path("a.s")));
    EXPECT_EQ(editor.ControlText(), "first\nsecond\n\nlast");
    EXPECT_EQ(editor.Lexer(), 34);
    // Loading must not count as an edit, or an undo could bring back the text from before the
    // load.
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.CanUndo());
    ASSERT_TRUE(editor.SaveFile(Path("b.s")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("b.s")), bytes);
}

TEST_F(EditorFile, EveryByteButLineEndsRoundTrips) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        // CR and LF are left out because loading and saving treat them specially; the other 254
        // values, NUL first, must pass unchanged.
        if (b != '\n' && b != '\r')
            bytes.push_back(static_cast<char>(b));
    }
    // The right side is built before the append, so the result is 254 + 2 + 254 = 510 bytes.
    bytes += "\r\n" + bytes;
    ::qor::test::WriteFileBytes(Path("all.bin"), bytes);
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(Path("all.bin")));
    std::string text;
    ASSERT_TRUE(editor.GetTextString(text));
    // The one CR LF shrinks to LF, so 509 bytes are expected. This also shows that GetTextString
    // gives high bytes back as single bytes, not as UTF-8 pairs.
    EXPECT_EQ(text.size(), bytes.size() - 1);
    ASSERT_TRUE(editor.SaveFile(Path("all.bin")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("all.bin")), bytes);
}

TEST_F(EditorFile, LoneCarriageReturnsStayAsTheyAre) {
    // Of the two CRs before the LF, just the second belongs to the line end. The control holds
    // "\r\n" there, and saving adds the CR again.
    const std::string bytes = "a\rb\r\r\nc\r";
    ::qor::test::WriteFileBytes(Path("cr.c"), bytes);
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(Path("cr.c")));
    EXPECT_EQ(editor.ControlText(), "a\rb\r\nc\r");
    ASSERT_TRUE(editor.SaveFile(Path("cr.c")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("cr.c")), bytes);
}

TEST_F(EditorFile, MissingFileAndEmptyPath) {
    FakeEditorControl editor;
    editor.SetText("keep");
    EXPECT_FALSE(editor.LoadFile(Path("missing.c")));
    EXPECT_EQ(editor.ControlText(), "keep");
    // An empty path counts as success but does nothing, unlike the missing file above, which
    // fails; both leave the text alone.
    EXPECT_TRUE(editor.LoadFile(""));
    EXPECT_EQ(editor.ControlText(), "keep");
    EXPECT_FALSE(editor.LoadFile(dir_.string())); // a folder is no file
}

TEST_F(EditorFile, ReloadOfAnEmptiedFileEmptiesTheEditor) {
    ::qor::test::WriteFileBytes(Path("e.c"), "old text\r\n");
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(Path("e.c")));
    ::qor::test::WriteFileBytes(Path("e.c"), "");
    // Zero bytes read is a valid load. If it were taken for a failure or for nothing to do, the
    // old text would stay in the editor.
    ASSERT_TRUE(editor.LoadFile(Path("e.c")));
    EXPECT_EQ(editor.ControlText(), "");
}

TEST_F(EditorFile, FailedSaveKeepsTheOldFileAndTheModifiedState) {
    ::qor::test::WriteFileBytes(Path("k.c"), "old\r\n");
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(Path("k.c")));
    editor.TypeText("new ");
    EXPECT_TRUE(editor.IsModified());
    // A file path below a regular file cannot be written.
    EXPECT_FALSE(editor.SaveFile(Path("k.c") + "/x.c"));
    // The modified flag may be cleared only after a successful write, or the user's unsaved edit
    // would look saved.
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("k.c")), "old\r\n");
    ASSERT_TRUE(editor.SaveFile(Path("k.c")));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("k.c")), "new old\r\n");
    // This check needs a scratch folder that holds nothing from other tests.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename(), "k.c"); // no temporary file left behind
}

TEST_F(EditorFile, SaveKeepsPermissionsAndFollowsLinks) {
    ::qor::test::WriteFileBytes(Path("p.c"), "x");
    ASSERT_EQ(::chmod(Path("p.c").c_str(), 0640), 0);
    fs::create_symlink(Path("p.c"), Path("link.c"));
    ASSERT_TRUE(WriteEditorFile(Path("link.c"), "y\n"));
    // A save that renamed a new file over the link's own path would turn the link into a regular
    // file and leave p.c with "x".
    EXPECT_TRUE(fs::is_symlink(Path("link.c")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("p.c")), "y\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(Path("p.c").c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(EditorFile, SaveKeepsTheLineEndsTheFileHad) {
    struct Case {
        const char* name;
        const char* onDisk;
        const char* saved; // after typing "x" at the start
    } const cases[] = {
        {"crlf.s", "a\r\nb\r\n", "xa\r\nb\r\n"},
        {"lf.s", "a\nb\n", "xa\nb\n"},
        {"one-line.s", "a", "xa"},
        {"mixed.s", "a\r\nb\n", "xa\r\nb\r\n"},
    };
    // A single CR LF is enough to make the whole file CR LF: in mixed.s the bare LF after "b" is
    // saved as CR LF. A file with no line end at all gains none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::qor::test::WriteFileBytes(Path(c.name), c.onDisk);
        FakeEditorControl editor;
        ASSERT_TRUE(editor.LoadFile(Path(c.name)));
        editor.TypeText("x");
        ASSERT_TRUE(editor.SaveFile(Path(c.name)));
        EXPECT_EQ(::qor::test::ReadFileBytes(Path(c.name)), c.saved);
    }
    FakeEditorControl fresh; // a new file gets CR LF
    fresh.SetText("n\n");
    ASSERT_TRUE(fresh.SaveFile(Path("new.s")));
    EXPECT_EQ(::qor::test::ReadFileBytes(Path("new.s")), "n\r\n");
}

TEST(EditorLineEnds, Conversions) {
    EXPECT_EQ(CrLfToLf("a\r\nb\r\r\n\n\r"), "a\nb\r\n\n\r");
    // A CR goes before each LF even if one is there already. That makes "\r\r\n" survive: it loads
    // as "\r\n" and saves as "\r\r\n".
    EXPECT_EQ(LfToCrLf("a\nb\r\n"), "a\r\nb\r\r\n");
}

} // namespace
} // namespace qor
