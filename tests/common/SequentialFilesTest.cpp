#include "common/SequentialFiles.h"
#include "common/AsmSourcefile.h"
#include "common/FileLineMessages.h"
#include "common/StringPtrArray.h"
#include "common/TextFileLines.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace qor {
namespace {

const std::string kFixtures = QOR_FIXTURES_DIR;

class Scratch {
public:
    explicit Scratch(const std::string& name) { root_ = fs::path(test::ScratchFolder("seq_" + name)).parent_path(); }
    ~Scratch() { fs::remove_all(root_); }
    std::string Path(const std::string& rel) const { return (root_ / rel).string(); }
    std::string Write(const std::string& rel, const std::string& content) const {
        std::ofstream(root_ / rel, std::ios::binary) << content;
        return Path(rel);
    }
    std::string Root() const { return root_.string(); }

private:
    fs::path root_;
};

std::vector<std::string> LinesOf(const TextFileLines& file) {
    return {file.Lines().begin(), file.Lines().end()};
}

using Lines = std::vector<std::string>;

// Both readers split alike; they differ only in whether a final line end gives an empty line.
TEST(LineSplitting, ReadersAcceptEveryLineEnd) {
    struct Case {
        const char* name;
        std::string content;
        Lines readLines;     // SequentialReadFile::Read
        Lines textFileLines; // TextFileLines
    } cases[] = {
        {"crlf", "A\r\nB\r\n", {"A", "B"}, {"A", "B", ""}},
        {"no final end", "A\r\nB", {"A", "B"}, {"A", "B"}},
        {"cr cr lf", "A\r\r\nB\n", {"A", "B"}, {"A", "B", ""}},
        {"lone cr", "A\rB\r", {"A", "B"}, {"A", "B", ""}},
        {"two lone crs", "A\r\rB", {"A", "", "B"}, {"A", "", "B"}},
        {"lf lines before a lone cr and a cr run", "A\nB\rC\r\r\nD\n", {"A", "B", "C", "D"}, {"A", "B", "C", "D", ""}},
        {"three lone crs then lf ends", "A\r\r\rB\nC\n", {"A", "", "", "B", "C"}, {"A", "", "", "B", "C", ""}},
        {"lf", "A\n\nB", {"A", "", "B"}, {"A", "", "B"}},
        {"only a line end", "\r\n", {""}, {"", ""}},
        {"empty", "", {}, {""}},
        {"nul and high bytes",
         std::string("a\0b\r\n\xC0\xFF", 7),
         {std::string("a\0b", 3), "\xC0\xFF"},
         {std::string("a\0b", 3), "\xC0\xFF"}},
    };
    Scratch scratch("split");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch.Write("f.txt", c.content);
        SequentialReadFile file;
        ASSERT_TRUE(file.Open(path));
        Lines lines;
        EXPECT_EQ(file.Read(lines), !c.readLines.empty());
        EXPECT_EQ(lines, c.readLines);
        TextFileLines whole;
        ASSERT_TRUE(whole.Load(path));
        EXPECT_EQ(LinesOf(whole), c.textFileLines);
        EXPECT_EQ(whole.Size(), c.content.size());
    }
}

TEST(LineSplitting, FixturesWithMixedEnds) {
    TextFileLines crcrlf(kFixtures + "/cr_cr_lf.txt");
    EXPECT_EQ(LinesOf(crcrlf), (Lines{"A", "B", ""}));
    // Each line is also a C string inside the buffer.
    EXPECT_STREQ(crcrlf[0].data(), "A");

    SequentialReadFile mixed;
    ASSERT_TRUE(mixed.Open(kFixtures + "/mixed_line_ends.txt"));
    Lines lines;
    ASSERT_TRUE(mixed.Read(lines));
    EXPECT_EQ(lines, (Lines{"crlf", "lf", "lone cr", "last"}));

    AsmSourcefile source;
    ASSERT_TRUE(source.Load(kFixtures + "/nul_and_high_bytes.bin"));
    ASSERT_EQ(source.Count(), 3u);
    EXPECT_EQ(source[0].text, std::string("a\0b", 3));
    EXPECT_EQ(source[1].text, "\xC0\xFF\xE9");
    EXPECT_EQ(source[2].text, std::string("end\0", 4));
}

TEST(LineSplitting, LongLine) {
    Scratch scratch("long");
    std::string big(1 << 20, 'x');
    std::string path = scratch.Write("big.s", big + "\r\n" + big);
    TextFileLines whole(path);
    ASSERT_EQ(whole.Count(), 2u);
    EXPECT_EQ(whole[0].size(), big.size());
    EXPECT_EQ(whole[1].size(), big.size());

    // A megabyte of lone CRs is a megabyte of empty lines, read in one pass.
    std::string crs(1 << 20, '\r');
    path = scratch.Write("crs.s", crs + "x");
    SequentialReadFile file;
    ASSERT_TRUE(file.Open(path));
    Lines lines;
    ASSERT_TRUE(file.Read(lines));
    EXPECT_EQ(lines.size(), crs.size() + 1);
    EXPECT_EQ(lines.back(), "x");
    ASSERT_TRUE(whole.Load(scratch.Write("crs.s", crs)));
    EXPECT_EQ(whole.Count(), crs.size() + 1);
}

TEST(SequentialReadFile, LoadFailures) {
    Scratch scratch("fail");
    SequentialReadFile file;
    EXPECT_FALSE(file.Open(scratch.Path("missing.s")));
    EXPECT_EQ(file.Length(), 0u);
    EXPECT_FALSE(file.Open(scratch.Root())); // a folder is not a file
    EXPECT_FALSE(file.Open(""));
    std::string fifo = scratch.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(fifo)); // returns at once instead of waiting for a writer

    TextFileLines whole;
    EXPECT_FALSE(whole.Load(scratch.Path("missing.s")));
    EXPECT_EQ(whole.Count(), 0u);
    EXPECT_FALSE(whole.Load(scratch.Root()));

    AsmSourcefile source;
    EXPECT_FALSE(source.Load(scratch.Path("missing.s")));
    EXPECT_TRUE(source.Load(scratch.Write("empty.s", "")));
    EXPECT_EQ(source.Count(), 0u);
}

TEST(SequentialReadFile, StoredPathsFindTheFileIgnoringCase) {
    Scratch scratch("case");
    fs::create_directories(scratch.Path("inc"));
    scratch.Write("inc/defs.inc", "X EQU 1\r\n");
    SequentialReadFile file;
    ASSERT_TRUE(file.Open(scratch.Root() + "\\INC\\Defs.INC"));
    EXPECT_EQ(file.Content(), "X EQU 1\r\n");
}

TEST(SequentialWriteFile, AppendAndWrite) {
    SequentialWriteFile file;
    EXPECT_EQ(file.Capacity(), 0u);
    EXPECT_TRUE(file.AppendLine("AB"));
    EXPECT_EQ(file.Length(), 4u);
    EXPECT_EQ(file.Capacity(), 2048u);
    std::string longLine(3000, 'x');
    file.AppendLine(longLine);
    EXPECT_EQ(file.Capacity(), 4096u);
    file.AppendLine({});
    EXPECT_EQ(file.Content(), "AB\r\n" + longLine + "\r\n\r\n");

    Scratch scratch("write");
    SequentialWriteFile ab;
    ab.AppendLine("AB");
    ASSERT_TRUE(ab.WriteToFile(scratch.Path("out.lis")));
    EXPECT_EQ(test::ReadFileBytes(scratch.Path("out.lis")), "AB\r\n");
}

TEST(SequentialWriteFile, ReplacingAFileKeepsItsModeAndLeavesNoTemporary) {
    Scratch scratch("replace");
    std::string path = scratch.Write("user.s", "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    SequentialWriteFile file;
    file.AppendLine("new");
    ASSERT_TRUE(file.WriteToFile(path));
    EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Root()), fs::directory_iterator()), 1);

    // Through a symbolic link the file it names is replaced; the link stays.
    fs::create_symlink(path, scratch.Path("link.s"));
    ASSERT_TRUE(file.WriteToFile(scratch.Path("link.s")));
    EXPECT_TRUE(fs::is_symlink(scratch.Path("link.s")));
    EXPECT_EQ(test::ReadFileBytes(path), "new\r\n");
}

TEST(SequentialWriteFile, AFileForItsOwnerOnlyIsNeverReadableByOthers) {
    Scratch scratch("private");
    const std::string fresh = scratch.Path("new.efu");
    const std::string widened = scratch.Write("old.efu", "old\r\n");
    ASSERT_EQ(::chmod(widened.c_str(), 0644), 0);
    for (const std::string& path : {fresh, widened}) {
        ASSERT_TRUE(ReplaceFileContents(path, "AES\r\n", FileReaders::OwnerOnly));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
        EXPECT_EQ(test::ReadFileBytes(path), "AES\r\n");
    }
}

TEST(SequentialWriteFile, FailedWriteLeavesTheOldFile) {
    Scratch scratch("nowrite");
    SequentialWriteFile file;
    file.AppendLine("x");
    EXPECT_FALSE(file.WriteToFile(scratch.Path("no/such/folder/x.lis")));
    fs::create_directories(scratch.Path("dir.lis"));
    EXPECT_FALSE(file.WriteToFile(scratch.Path("dir.lis"))); // a folder is never replaced
    EXPECT_TRUE(fs::is_directory(scratch.Path("dir.lis")));
    EXPECT_FALSE(file.WriteToFile(""));

    std::string locked = scratch.Write("locked.s", "keep\r\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(file.WriteToFile(locked));
    EXPECT_EQ(test::ReadFileBytes(locked), "keep\r\n");
}

TEST(SequentialReadCache, EntriesFollowTheResolvedFile) {
    Scratch scratch("cache");
    std::string lower = scratch.Write("m.inc", "lower\n");
    SequentialReadCache cache;
    const auto* first = cache.Get(lower);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), lower);
    EXPECT_EQ(first->Content(), "lower\n");
    // Another spelling of the same file is the same entry.
    EXPECT_EQ(cache.Get(scratch.Path("M.INC")), first);
    EXPECT_EQ(cache.Get(scratch.Root() + "/./m.inc"), first);
    EXPECT_EQ(cache.Count(), 1u);

    // Once a second file differs only in case, it is a file of its own.
    std::string upper = scratch.Write("M.INC", "upper\n");
    const auto* second = cache.Get(upper);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Content(), "upper\n");

    EXPECT_EQ(cache.Get(scratch.Path("missing.inc")), nullptr);
    EXPECT_EQ(cache.Get(""), nullptr);
    EXPECT_EQ(cache.Count(), 2u);
}

// A file is read once until the cache is cleared, however it changes on disk meanwhile; a file
// replaced by a new one under its name is a new file.
TEST(SequentialReadCache, FilesAreReadOnceUntilCleared) {
    Scratch scratch("cache_clear");
    const std::string path = scratch.Write("m.inc", "first\n");
    SequentialReadCache cache;
    const auto* first = cache.Get(path);
    ASSERT_NE(first, nullptr);

    scratch.Write("m.inc", "rewritten\n"); // the same file, written over
    EXPECT_EQ(cache.Get(path), first);
    EXPECT_EQ(first->Content(), "first\n");

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    const auto* reread = cache.Get(path);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Content(), "rewritten\n");
    EXPECT_EQ(cache.Get(scratch.Path("M.INC")), reread);
    EXPECT_EQ(cache.Count(), 1u);

    ASSERT_TRUE(ReplaceFileContents(path, "replaced\n"));
    const auto* replaced = cache.Get(path);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, reread);
    EXPECT_EQ(replaced->Content(), "replaced\n");
    EXPECT_EQ(reread->Content(), "rewritten\n");
    EXPECT_EQ(cache.Get(path), replaced);
    EXPECT_EQ(cache.Count(), 2u);
}

TEST(StringPtrArray, GrowthSlotsAndWriting) {
    StringPtrArray items;
    EXPECT_EQ(items[0], "");
    items.Add("");
    EXPECT_EQ(items.Capacity(), 128u);
    EXPECT_EQ(items[0], "");
    items.Add("b");
    items.InsertAt(0, "a");
    items.InsertAt(99, "c");
    ASSERT_EQ(items.Count(), 4u);
    EXPECT_EQ(items[0], "a");
    EXPECT_EQ(items[1], "");
    EXPECT_EQ(items[3], "c");
    EXPECT_EQ(items[200], ""); // behind the end reads as empty
    EXPECT_TRUE(items.AppendToStringSlot(2, "+"));
    EXPECT_TRUE(items.SetAt(1, "x"));
    EXPECT_FALSE(items.SetAt(4, "x"));
    items.Append(items);
    EXPECT_EQ(items.Count(), 8u);
    EXPECT_EQ(items[6], "b+");
    for (int i = 0; i < 130; ++i)
        items.Add("n");
    EXPECT_EQ(items.Capacity(), 256u);

    Scratch scratch("strings");
    StringPtrArray two;
    two.Add("A");
    two.Add("");
    ASSERT_TRUE(two.WriteToFile(scratch.Path("two.txt")));
    EXPECT_EQ(test::ReadFileBytes(scratch.Path("two.txt")), "A\r\n\r\n");
    two.RemoveAll();
    EXPECT_EQ(two.Count(), 0u);
    EXPECT_EQ(two.Capacity(), 128u);
}

TEST(FileLineMessages, LinesInOrderErrorsOutrankWarnings) {
    FileLineMessages messages;
    messages.Add("m.s", 5, 'W', "first");
    messages.Add("m.s", 3, 'W', "three");
    messages.Add("m.s", 5, 'E', "second");
    messages.Add("m.s", 5, 'W', "third");
    const auto* lines = messages.FindFile("m.s");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].line, 3);
    EXPECT_EQ((*lines)[1].line, 5);
    EXPECT_EQ((*lines)[1].kind, 'E');
    EXPECT_EQ((*lines)[1].text, "first\nsecond\nthird");

    messages.Add("M.S", 1, 'W', "other spelling");
    EXPECT_EQ(messages.FileCount(), 2u);
    messages.Clear();
    EXPECT_EQ(messages.FindFile("m.s"), nullptr);
}

TEST(FileLineMessages, FindFileIgnoresCaseOnlyForTheSameFile) {
    Scratch scratch("annot");
    std::string lower = scratch.Write("m.s", "");
    FileLineMessages messages;
    messages.Add(lower, 1, 'E', "x");
    EXPECT_NE(messages.FindFile(scratch.Path("M.S")), nullptr); // resolves to m.s
    EXPECT_EQ(messages.FindFile(scratch.Path("N.S")), nullptr);
    scratch.Write("M.S", "");
    EXPECT_EQ(messages.FindFile(scratch.Path("M.S")), nullptr); // now a file of its own
}

} // namespace
} // namespace qor
