/*
 * Checks the path functions in two groups: pure text work on names, and lookups that depend on
 * what is on disk. The text tests mostly run tables of input and expected result, with
 * SCOPED_TRACE naming the failing row. The lookup tests first build a small folder tree in a
 * ScratchTree, then compare the returned spelling with the one on disk. Several lookup functions
 * take the name as both input and output, so the tests set it again before a new search. The cases
 * with names that differ only in case need a file system that tells such names apart.
 */
#include "common/Paths.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utime.h>

namespace fs = std::filesystem;

namespace qor {
namespace {

// A fresh folder under the test's scratch directory, removed again at the end.
class ScratchTree {
public:
    explicit ScratchTree(const std::string& name) {
        // parent_path() takes off the trailing separator, so tests can write root + "/Proj". It
        // relies on ScratchFolder ending its result with one: without it, root_ would be the
        // folder above, and the destructor would remove that.
        root_ = fs::path(test::ScratchFolder("paths_" + name)).parent_path();
    }
    // remove_all doesn't follow symbolic links, so the links made by the status test go away
    // themselves and their targets are not reached through them.
    ~ScratchTree() { fs::remove_all(root_); }
    // A trailing slash in rel survives the join, which matters for Path("build/") used as a
    // project folder. An absolute rel would replace root_ altogether.
    std::string Path(const std::string& rel = "") const {
        return rel.empty() ? root_.string() : (root_ / rel).string();
    }
    void File(const std::string& rel, const std::string& content = "x") const {
        // An output stream creates no folders, so the parents must exist before the file is
        // opened.
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << content;
    }

private:
    fs::path root_;
};

// Results use "/" even where the input has "\". The extension comes without its dot, the directory
// with its closing separator. For "D:name" the drive is left out of the file name but stays in the
// path without extension.
TEST(PathTexts, PartsOfAPath) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
        const char* withoutExtension;
        const char* directory;
    } cases[] = {
        {"C:/x/y.txt", "y.txt", "y", "txt", "C:/x/y", "C:/x/"},
        {"D:name", "name", "name", "", "D:name", ""},
        {"C:\\a.b\\c", "c", "c", "", "C:/a.b/c", "C:/a.b/"}, // the dot of a folder is no extension
        {"file.txt", "file.txt", "file", "txt", "file", ""},
        {"..\\inc\\Defs.INC", "Defs.INC", "Defs", "INC", "../inc/Defs", "../inc/"},
        {"/p/src/a:b.s", "a:b.s", "a:b", "s", "/p/src/a:b", "/p/src/"}, // a colon inside a name
        {"dir/", "", "", "", "dir/", "dir/"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathFileName(c.path), c.fileName);
        EXPECT_EQ(PathBaseName(c.path), c.baseName);
        EXPECT_EQ(PathExtension(c.path), c.extension);
        EXPECT_EQ(PathWithoutExtension(c.path), c.withoutExtension);
        EXPECT_EQ(PathDirectory(c.path), c.directory);
    }
}

TEST(PathTexts, RootsAndAbsolutePaths) {
    EXPECT_TRUE(PathIsAbsolute("/p"));
    EXPECT_TRUE(PathIsAbsolute("\\p"));
    EXPECT_TRUE(PathIsAbsolute("c:\\p"));
    EXPECT_FALSE(PathIsAbsolute("p/q"));
    EXPECT_FALSE(PathIsAbsolute(""));
    // The drive letter comes back in upper case, so "c:" and "C:" compare as one root.
    // MakeRelative below expects the same of "C:\p\x.c" and "c:\p\".
    EXPECT_EQ(PathRoot("c:\\p"), "C:");
    EXPECT_EQ(PathRoot("\\p"), "/");
    EXPECT_EQ(PathRoot("p"), "");
}

// The base counts as a folder with or without its closing separator. For "..\inc\Defs.INC" the
// ".." removes "build" from "/p/build/", leaving "/p/inc/Defs.INC". A relative base has no root to
// stop at: "rel/dir" absorbs two of three "..", and the third stays in front as "../m.s". A result
// that ends on a ".." names a folder and gets a separator, as in "/p/".
TEST(PathTexts, MakeAbsolute) {
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/p/build/", "m.s", "/p/build/m.s"},
        {"/p/build", "m.s", "/p/build/m.s"},
        {"/p/build/", "..\\inc\\Defs.INC", "/p/inc/Defs.INC"},
        {"/p/build/", "../../../x", "/x"}, // never above the root
        {"\\p\\build\\", "./m.s", "/p/build/m.s"},
        {"/p/build/", "/q/m.s", "/q/m.s"},
        {"/p/build/", "C:\\q\\m.s", "C:/q/m.s"},
        {"C:\\proj\\", "src\\m.c", "C:/proj/src/m.c"},
        {"rel/dir", "../../../m.s", "../m.s"},
        {"", "m.s", "m.s"},
        {"/p/build/", "..", "/p/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        EXPECT_EQ(PathMakeAbsolute(c.base, c.path), c.expected);
    }
}

TEST(PathTexts, MakeAbsoluteExpandsUserVariablesInBoth) {
    PathExpander expand = [](const std::string& text) {
        std::string out = text;
        // Both pairs deduce to pointers to char although the literals differ in length, which lets
        // one braced list hold them.
        for (auto [name, value] : {std::pair{"$(Proj)", "/p"}, std::pair{"$(Inc)", "include"}}) {
            // Each search starts again from the front of the text. It ends because neither value
            // contains the name it replaces.
            for (size_t at; (at = out.find(name)) != std::string::npos;)
                out.replace(at, std::string(name).size(), value);
        }
        return out;
    };
    EXPECT_EQ(PathMakeAbsolute("$(Proj)/build/", "$(Inc)/a.inc", expand), "/p/build/include/a.inc");
    // Both arguments are expanded before they are compared: "/p/src/m.c" seen from "/p/build/" is
    // "../src/m.c".
    EXPECT_EQ(PathMakeRelative("$(Proj)/src/m.c", "$(Proj)/build/", expand), "../src/m.c");
}

// A path that is already relative comes back as it is, with no check against the base. "/q/x.c"
// shares only the root with "/p/build/", so two ".." leave "build" and "p". A folder path keeps
// its trailing separator.
TEST(PathTexts, MakeRelative) {
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/p/src/m.c", "/p/build/", "../src/m.c"},
        {"\\p\\src\\m.c", "/p/build", "../src/m.c"},
        {"/p/build/m.c", "/p/build/", "m.c"},
        {"m.c", "/p/build/", "m.c"},
        {"../inc/d.inc", "/p/build/", "../inc/d.inc"},
        {"/q/x.c", "/p/build/", "../../q/x.c"}, // one root: relative on this system
        {"D:\\x.c", "/p/build/", "D:/x.c"},     // another root stays absolute
        {"C:\\p\\x.c", "c:\\p\\", "x.c"},
        {"/p/Src/m.c", "/p/src/", "../Src/m.c"}, // no such folders: different names stay different
        {"/p/src/out/", "/p/", "src/out/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + c.base);
        EXPECT_EQ(PathMakeRelative(c.path, c.base), c.expected);
    }
}

// A command line names the source and the output folder from the working folder: the source
// as seen from the output folder climbs out of it, whichever of the two is relative.
TEST(PathTexts, FromFolderTakesRelativeNamesFromTheWorkingFolder) {
    const fs::path working = fs::current_path();
    // The test can run from any folder, so the working folder's own name is read here and built
    // into the paths that leave that folder and come back.
    const std::string here = working.filename().string();
    const auto expand = [](const std::string& text) {
        // "$(Src)" is six characters long, so substr(6) keeps the rest from the slash on.
        return text.starts_with("$(Src)") ? "src" + text.substr(6) : text;
    };
    struct Case {
        std::string path;
        std::string folder;
        std::string expected;
    } cases[] = {
        {"src/a.asm", "out/", "../src/a.asm"},
        {"./src/a.asm", "./out", "../src/a.asm"},
        {"sub/a.asm", "o/..", "sub/a.asm"},
        {"sub/./a.asm", "./o/../o", "../sub/a.asm"},
        {"..\\" + here + "\\src\\a.asm", "out\\", "../src/a.asm"},
        {"a.asm", "../out/", "../" + here + "/a.asm"},
        {working.string() + "/src/a.asm", "out/", "../src/a.asm"},
        {"src/a.asm", working.string() + "/out/", "../src/a.asm"},
        {"/p/src/m.c", "/p/build/", "../src/m.c"},
        {"$(Src)/a.asm", "out/", "../src/a.asm"},
        {"src/a.asm", "", PathMakeRelative("src/a.asm", "")},
    };
    // The folder is reduced before the comparison: "o/.." is the working folder itself, so
    // "sub/a.asm" needs no climb. With "../out/" the output folder lies beside the working folder,
    // and the way back to the source has to name the working folder. An empty folder gives what
    // PathMakeRelative gives for an empty base.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " from " + c.folder);
        EXPECT_EQ(PathFromFolder(c.path, c.folder, expand), c.expected);
    }
}

TEST(PathTexts, MakeRelativeSharesCaseVariantsOnlyWhenTheyAreOneFolder) {
    ScratchTree tree("relative_case");
    tree.File("Proj/src/m.c");
    fs::create_directories(tree.Path("Proj/build"));
    std::string root = tree.Path();
    // A stored "proj" finds the one folder "Proj": it is the same folder.
    EXPECT_EQ(PathMakeRelative(root + "/Proj/src/m.c", root + "/proj/build/"), "../src/m.c");
    // Once "proj" exists too, the two are different folders.
    fs::create_directories(tree.Path("proj/build"));
    // The shared part now ends at the scratch root: two ".." leave "build" and "proj", then the
    // path goes down through "Proj/src". Before, "Proj" itself was shared and one ".." was enough.
    EXPECT_EQ(PathMakeRelative(root + "/Proj/src/m.c", root + "/proj/build/"), "../../Proj/src/m.c");
}

TEST(PathTexts, OutputPathFor) {
    // Only the file name of the source counts. Its "..\src\" part is dropped and not resolved
    // against the output folder.
    EXPECT_EQ(OutputPathFor("/p/out/", "..\\src\\m.s"), "/p/out/m.s");
    EXPECT_EQ(OutputPathFor("\\p\\out", "m.s"), "/p/out/m.s");
}

TEST(PathLookup, ExactNameFirstThenOneCaseVariant) {
    ScratchTree tree("lookup");
    tree.File("inc/defs.inc");
    tree.File("two/Foo.inc", "upper");
    tree.File("two/foo.inc", "lower");
    std::string root = tree.Path();

    // The ".." is not cancelled as text: "build" must exist on disk before the lookup can step
    // back out of it. The same call succeeds once the folder is there, and its result still
    // contains "/build/../".
    EXPECT_EQ(ResolveExistingPath(root + "/build/..\\inc\\Defs.INC"), ""); // no build folder
    fs::create_directories(tree.Path("build"));
    EXPECT_EQ(ResolveExistingPath(root + "/build/..\\inc\\Defs.INC"), root + "/build/../inc/defs.inc");
    // Folders are matched like files: both "INC" and "DEFS.inc" take the spelling found on disk.
    EXPECT_EQ(ResolveExistingPath(root + "\\INC\\DEFS.inc"), root + "/inc/defs.inc");

    // Two files that differ only in case are two files; a third spelling names neither.
    EXPECT_EQ(ResolveExistingPath(root + "/two/Foo.inc"), root + "/two/Foo.inc");
    EXPECT_EQ(ResolveExistingPath(root + "/two/foo.inc"), root + "/two/foo.inc");
    // With two candidates and no exact match the lookup gives an empty result instead of picking
    // one.
    EXPECT_EQ(ResolveExistingPath(root + "/two/FOO.INC"), "");

    EXPECT_EQ(ResolveExistingPath(root + "/inc/missing.inc"), "");
    EXPECT_EQ(ResolveExistingPath("C:\\inc\\defs.inc"), "");
    EXPECT_EQ(ResolveExistingPath(""), "");
}

TEST(PathLookup, FindFileInDirectory) {
    ScratchTree tree("find");
    tree.File("inc/defs.inc", "0123456789");
    fs::create_directories(tree.Path("build"));
    fs::create_directories(tree.Path("inc/sub.inc"));
    PathContext context;
    // Relative search folders start here, so "..\inc" means the "inc" beside "build".
    context.projectFolder = tree.Path("build/");

    std::string name = "Defs.INC";
    FileStatus status;
    ASSERT_TRUE(FindFileInDirectory("..\\inc", name, &status, context));
    // The name is replaced by the full path in its disk spelling. Here "build/.." has been folded
    // away, unlike in the ResolveExistingPath result above.
    EXPECT_EQ(name, tree.Path("inc/defs.inc"));
    EXPECT_EQ(status.size, 10u);

    name = "sub.inc"; // a folder is not a file
    EXPECT_FALSE(FindFileInDirectory(tree.Path("inc"), name, nullptr, context));
    // A failed search leaves the caller's name as it was, so the same variable can go to the next
    // search. The status pointer may be null.
    EXPECT_EQ(name, "sub.inc");
    EXPECT_FALSE(FindFileInDirectory("", name, nullptr, context));

    context.expand = [&](const std::string& text) { return text == "$(IncDir)" ? tree.Path("inc") : text; };
    name = "defs.inc";
    // The first folder doesn't exist, and the search moves on instead of failing. The second is
    // found only after its reference is expanded.
    ASSERT_TRUE(FindFileInDirectories({tree.Path("nothing"), "$(IncDir)"}, name, nullptr, context));
    EXPECT_EQ(name, tree.Path("inc/defs.inc"));
}

TEST(PathLookup, FileStatusTellsKindsAndFollowsLinksOnRequest) {
    ScratchTree tree("status");
    tree.File("f.txt", "12345");
    fs::create_directories(tree.Path("dir"));
    fs::create_symlink(tree.Path("f.txt"), tree.Path("link"));
    // The target "gone" is never created. Making a link doesn't need one, and the dangling rows
    // depend on that.
    fs::create_symlink(tree.Path("gone"), tree.Path("dangling"));
    struct Case {
        const char* name;
        bool followLinks;
        bool found;
        FileStatus::Kind kind;
    } cases[] = {
        {"f.txt", true, true, FileStatus::Kind::File},     {"dir", true, true, FileStatus::Kind::Folder},
        {"link", true, true, FileStatus::Kind::File},      {"link", false, true, FileStatus::Kind::Link},
        {"dangling", true, false, FileStatus::Kind::File}, {"dangling", false, true, FileStatus::Kind::Link},
        {"missing", true, false, FileStatus::Kind::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.followLinks ? "" : " (link itself)"));
        FileStatus status;
        ASSERT_EQ(GetFileStatus(tree.Path(c.name), status, c.followLinks), c.found);
        // The kind means something only for an entry that was found. The File in the rows with
        // found set to false is never compared.
        if (c.found) {
            EXPECT_EQ(status.kind, c.kind);
        }
    }
    const struct utimbuf times { 1767323045, 1767323045 }; // 2026-01-02 03:04:05 UTC
    ASSERT_EQ(::utime(tree.Path("f.txt").c_str(), &times), 0);
    FileStatus file, link;
    ASSERT_TRUE(GetFileStatus(tree.Path("f.txt"), file));
    ASSERT_TRUE(GetFileStatus(tree.Path("link"), link));
    EXPECT_EQ(file.size, 5u);
    // The mode of a new file depends on the process's umask, so the expected value is read from
    // the file system, not written as a constant.
    EXPECT_EQ(file.permissions, static_cast<uint32_t>(fs::status(tree.Path("f.txt")).permissions()));
    EXPECT_EQ(file.modifiedTime, 1767323045);
    // Equal device and inode numbers show that GetFileStatus follows links unless told otherwise:
    // a link's own status would carry the link's inode.
    EXPECT_EQ(std::make_pair(file.device, file.inode), std::make_pair(link.device, link.inode));
}

TEST(PathLookup, ResolveIncludeName) {
    ScratchTree tree("include");
    tree.File("proj/only_project.inc");
    tree.File("proj/src/both.inc", "current");
    // "both.inc" exists in two folders with contents of different length, 7 and 6 bytes, so path
    // and size tell which one was taken.
    tree.File("sys/both.inc", "system");
    tree.File("sys/only_system.inc");
    IncludeSearch search;
    search.context.projectFolder = tree.Path("proj/");
    search.includePaths = {tree.Path("sys")};
    std::string current = tree.Path("proj/src/");

    std::string name = "  <only_project.inc>  ";
    ASSERT_TRUE(ResolveIncludeName(name, current, search));
    // Spaces and angle brackets are stripped. The project folder is searched although includePaths
    // lists only "sys".
    EXPECT_EQ(name, tree.Path("proj/only_project.inc"));

    name = "\"both.inc\"";
    FileStatus status;
    ASSERT_TRUE(ResolveIncludeName(name, current, search, &status));
    EXPECT_EQ(name, tree.Path("proj/src/both.inc"));
    EXPECT_EQ(status.size, 7u); // "current": the status of the file found

    name = "<both.inc>";
    ASSERT_TRUE(ResolveIncludeName(name, current, search));
    // Angle brackets skip the including file's folder. The quoted form above found the copy there
    // first.
    EXPECT_EQ(name, tree.Path("sys/both.inc"));

    name = "only_system.inc";
    ASSERT_TRUE(ResolveIncludeName(name, "", search));
    EXPECT_EQ(name, tree.Path("sys/only_system.inc"));

    name = "\\abs\\x.inc";
    // The marker value would be overwritten if the status were filled in. An absolute name only
    // gets its separators turned and succeeds even though no such file was made here.
    status.size = 99;
    EXPECT_TRUE(ResolveIncludeName(name, current, search, &status));
    EXPECT_EQ(name, "/abs/x.inc");
    EXPECT_EQ(status.size, 99u); // taken without a search

    name = " x";
    EXPECT_FALSE(ResolveIncludeName(name, current, search));
    name = "\"missing.inc\"";
    EXPECT_FALSE(ResolveIncludeName(name, current, search));
    // The quotes are gone even though the search failed, so a caller who needs the original
    // spelling must keep a copy.
    EXPECT_EQ(name, "missing.inc");
}

} // namespace
} // namespace qor
