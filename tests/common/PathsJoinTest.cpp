// The project-path rules restated for POSIX folders: "/" for "\", a leading "/" for a drive.
#include "common/Folders.h"
#include "common/LineListFiles.h"
#include "common/Paths.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qor;

namespace {

// The tests append names straight to this result, so they count on it ending in a separator.
std::string Scratch() {
    return test::ScratchFolder();
}

} // namespace

TEST(PathJoin, Table) {
    struct Case {
        const char* base;
        const char* path;
        const char* joined;
    };
    // Climbing stops at the root: "../../x.c" leaves both "b" and "a" of "/a/b/" and gives "/x.c".
    // A path with its own root replaces the base, and an empty path stays empty instead of
    // yielding the base.
    const Case cases[] = {
        {"/a/b/", "../../x.c", "/x.c"},    {"/a/", "/y.c", "/y.c"}, {"C:\\a\\", "D:\\y.c", "D:/y.c"},
        {"\\a\\b\\", "..\\x.c", "/a/x.c"}, {"/a/", "", ""},         {"/a/", "m", "/a/m"},
        {"/a/", "src/m.c", "/a/src/m.c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathJoin(c.base, c.path), c.joined) << c.base << " + " << c.path;
    // PathJoin never expands references; PathMakeAbsolute does.
    PathExpander expand = [](const std::string& t) { return t == "$(LibDir)/" ? std::string("/opt/lib/") : t; };
    EXPECT_EQ(PathJoin("$(LibDir)/", "x.a"), "$(LibDir)/x.a");
    // The expander knows only the whole text "$(LibDir)/", so the base has to reach it before the
    // join. The joined "$(LibDir)/x.a" would come back unchanged.
    EXPECT_EQ(PathMakeAbsolute("$(LibDir)/", "x.a", expand), "/opt/lib/x.a");
}

TEST(PathMakeRelative, Table) {
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    };
    // From "/p/build/" to "/p/src/m.c" only "/p/" is shared, so one ".." leaves "build" and
    // "src/m.c" follows. With different drives no such climb exists, and the path stays absolute.
    const Case cases[] = {
        {"/p/src/m.c", "/p/", "src/m.c"}, {"/p/src/m.c", "/p/build/", "../src/m.c"},      {"/p/m.c", "/p/", "m.c"},
        {"/p/m.c", "/p/src/", "../m.c"},  {"C:\\p\\src\\m.c", "D:\\p\\", "C:/p/src/m.c"}, {"", "/p/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathMakeRelative(c.path, c.base), c.relative) << c.path << " vs " << c.base;
}

TEST(ReplaceFileExtension, Table) {
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    };
    // Leading dots of the new extension don't count: "o", ".o" and "..o" all give ".o". Only the
    // last extension is replaced, so "out.tar.gz" keeps its ".tar".
    const Case cases[] = {
        {"/p/main.s", "lis", "/p/main.lis"},         {"/p/main.s", ".o", "/p/main.o"},
        {"/p/main.s", "..o", "/p/main.o"},           {"/p/main", "o", "/p/main.o"},
        {"/p/my.dir/main", "o", "/p/my.dir/main.o"}, // a dotted folder keeps its name
        {"out.tar.gz", "zip", "out.tar.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceFileExtension(c.path, c.extension), c.result) << c.path;
}

TEST(CreateFolderPath, CreatesEveryLevelOnlyWithTrailingSeparator) {
    std::string base = Scratch();
    EXPECT_FALSE(CreateFolderPath(base + "x/y"));
    // The refusal leaves nothing half made: not even the first level "x" exists.
    EXPECT_FALSE(std::filesystem::exists(base + "x"));
    EXPECT_FALSE(CreateFolderPath(""));
    EXPECT_TRUE(CreateFolderPath(base + "x/y/"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "x/y"));
    EXPECT_TRUE(CreateFolderPath(base + "x\\z\\"));
    EXPECT_TRUE(std::filesystem::is_directory(base + "x/z"));
    EXPECT_TRUE(CreateFolderPath(base + "x/y/")); // existing already
    // A plain file now holds the name that the next call needs as a folder.
    std::ofstream(base + "file") << "";
    EXPECT_FALSE(CreateFolderPath(base + "file/sub/"));
}

TEST(TextFileLines, WriteSkipsEmptyAndReadsBack) {
    std::string path = Scratch() + "defs.txt";
    ASSERT_TRUE(WriteTextFileLines({"A=1", "", "B=\xC0"}, path, true));
    // The old entry must be gone after the read: the lines replace the vector's content and are
    // not appended to it.
    std::vector<std::string> lines{"stale"};
    ASSERT_TRUE(ReadTextFileLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=\xC0"}));
    ASSERT_TRUE(WriteTextFileLines({"A=1", ""}, path, false));
    // Binary mode shows the line ends as stored: each line, the empty one too, closes with CR LF.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "A=1\r\n\r\n");
    // An empty list still leaves a file behind, so reading it succeeds with no lines. Only the
    // missing file below makes the read fail.
    ASSERT_TRUE(WriteTextFileLines({}, path, false));
    EXPECT_TRUE(ReadTextFileLines(path, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(ReadTextFileLines(path + ".missing", lines));
}
