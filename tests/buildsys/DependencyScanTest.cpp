// The dependency scan on temporary trees whose file times the tests set: which include and
// embed lines it follows, where it looks names up, the reason lines, and what the file-time
// cache answers for a later source. Times differ by fractions of a second where that matters,
// as builds on a fast machine produce them.
#include "buildsys/DependencyScan.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::WriteFileBytes;

// A time well in the past, so that "now" never interferes.
const fs::file_time_type Base = fs::file_time_type::clock::now() - std::chrono::hours(24);

struct Tree {
    std::string folder = test::ScratchFolder();
    FileTimeCache cache;
    DependencySearch search;
    std::vector<std::string> reasons;

    Tree() {
        search.includeFolders = {folder + "inc/"};
        search.installIncludeFolder = folder + "install/include/";
        search.context.projectFolder = folder;
    }

    // Writes the file at `at` milliseconds after Base; returns its path.
    std::string File(const std::string& name, const std::string& text, int at) {
        const std::string path = folder + name;
        fs::create_directories(fs::path(path).parent_path());
        WriteFileBytes(path, text);
        fs::last_write_time(path, Base + milliseconds(at));
        return path;
    }

    // The time an object written `at` milliseconds after Base has, as the file system gives it.
    static int64_t Time(int at) {
        const auto stamp = std::chrono::file_clock::to_sys(Base + milliseconds(at));
        return std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count();
    }

    bool Scan(const std::string& source, int objectAt) {
        return ScanDependencies(cache, search, fs::path(source).parent_path().string() + "/", source, Time(objectAt),
                                &reasons);
    }
};

TEST(DependencyScan, FileTimeCacheKeepsOwnAndYoungestTimes) {
    FileTimeCache cache;
    EXPECT_EQ(FileTimeCache::BucketOf("a"), 109u); // 97 << 17, modulo 193
    EXPECT_EQ(cache.Youngest("x.h"), 0);
    cache.Set("x.h", 10);
    cache.RaiseYoungest("x.h", 30);
    cache.RaiseYoungest("x.h", 20);
    cache.Set("x.h", 15);
    EXPECT_EQ(cache.OwnTime("x.h"), 15);
    EXPECT_EQ(cache.Youngest("x.h"), 30);
    EXPECT_EQ(cache.Youngest("X.h"), 0); // names compare byte for byte
    cache.RaiseYoungest("absent.h", 99);
    EXPECT_EQ(cache.Find("absent.h"), nullptr);
    // Many names in few buckets: every one is found again.
    for (int i = 0; i < 1000; ++i)
        cache.Set("f" + std::to_string(i), i + 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(cache.OwnTime("f" + std::to_string(i)), i + 1);
    cache.Clear();
    EXPECT_EQ(cache.Find("f1"), nullptr);
}

TEST(DependencyScan, HeaderTwoLevelsDownNewerThanTheObject) {
    Tree t;
    const std::string source = t.File("src/main.c", "#include \"top.h\"\nint main;\n", 0);
    t.File("inc/top.h", "#include \"deep.h\"\n", 0);
    const std::string deep = t.File("inc/deep.h", "/* newest */\n", 1500);
    EXPECT_TRUE(t.Scan(source, 1000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{deep + ": Object is older"});

    // The same tree against a younger object: nothing to do, by half a second.
    Tree again;
    again.File("inc/top.h", "#include \"deep.h\"\n", 0);
    again.File("inc/deep.h", "\n", 1500);
    EXPECT_FALSE(again.Scan(again.File("src/main.c", "#include \"top.h\"\n", 0), 2000));
    EXPECT_TRUE(again.reasons.empty());
}

TEST(DependencyScan, SecondSourceIsAnsweredFromTheCache) {
    Tree t;
    const std::string top = t.File("inc/top.h", "#include \"deep.h\"\n", 0);
    t.File("inc/deep.h", "\n", 1500);
    EXPECT_FALSE(t.Scan(t.File("src/one.c", "#include \"top.h\"\n", 0), 2000));
    // The header changes on disk; the cache of this build still answers with what it saw.
    t.File("inc/deep.h", "\n", 5000);
    EXPECT_TRUE(t.Scan(t.File("src/two.c", "#include \"top.h\"\n", 0), 1000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{top + ": Dependencies are younger"});
}

// H includes A, then B; obj1 < A < obj2 < B. The first source stops at A, so H's scan is not
// complete: the second source must still find B, or its stale object would be linked.
TEST(DependencyScan, AnIncompleteScanDoesNotAnswerForALaterSource) {
    Tree t;
    t.File("inc/h.h", "#include \"a.h\"\n#include \"b.h\"\n", 0);
    const std::string a = t.File("inc/a.h", "\n", 2000);
    const std::string b = t.File("inc/b.h", "\n", 4000);
    EXPECT_TRUE(t.Scan(t.File("src/one.c", "#include \"h.h\"\n", 0), 1000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{a + ": Object is older"});
    t.reasons.clear();
    EXPECT_TRUE(t.Scan(t.File("src/two.c", "#include \"h.h\"\n", 0), 3000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{b + ": Object is older"});
}

TEST(DependencyScan, IncludeLinesAndTheFilesTheyName) {
    struct Case {
        const char* source; // the including file, in src/
        const char* line;
        const char* named; // the file that must be found (made newer than the object)
    };
    const Case cases[] = {
        // Capitals, parentheses, quotes and a comment: the name is lower case and bare; the
        // file is found although its own name differs in case.
        {"main.s", "$INCLUDE (\"Limits.INC\") ; the limits\n", "inc/Limits.INC"},
        {"main.s", "#include\tlimits.inc\n", "inc/limits.inc"},
        // Indented includes count: the assembler and the preprocessor both take them.
        {"main.s", "\t$INCLUDE limits.inc\n", "inc/limits.inc"},
        {"main.c", "  #include \"both.h\"\n", "src/both.h"},
        {"main.s", "$embed table.bin\n", "src/table.bin"},
        {"main.s", "#incwyx filter.wyx, 3\n", "inc/filter.wyx"},
        {"main.s", "$INCWYX (filter.wyx),3 ; core 3\n", "inc/filter.wyx"},
        {"main.s", "$include <sys.inc>\n", "inc/sys.inc"},
        // The source's own folder comes before the include folders, also where only the
        // case of the name matches there.
        {"main.c", "#include \"both.h\"\n", "src/both.h"},
        {"main.c", "#include \"Both.H\"\n", "src/both.h"},
        {"main.c", "#include <sys.h>\n", "inc/sys.h"},
        // Not in the first include folder: the installation's include folder.
        {"main.c", "#include <only.h>\n", "install/include/only.h"},
    };
    for (const Case& c : cases) {
        Tree t;
        t.File("inc/both.h", "\n", 0);
        const std::string named = t.File(c.named, "\n", 2000);
        const std::string source = t.File(std::string("src/") + c.source, std::string(c.line), 0);
        EXPECT_TRUE(t.Scan(source, 1000)) << c.line;
        EXPECT_EQ(t.reasons, std::vector<std::string>{named + ": Object is older"}) << c.line;
    }
}

TEST(DependencyScan, LinesThatAreNoIncludesAndMissingFiles) {
    const char* const lines[] = {
        "#INCLUDE \"late.h\"\n",    // C keywords keep their case
        "#include \"missing.h\"\n", // found nowhere: no reason to rebuild
        "// #include \"late.h\"\n",
        "#include \"twin.h\"\n", // two names that differ only in case: neither is guessed
    };
    for (const char* line : lines) {
        Tree t;
        t.File("src/late.h", "\n", 2000);
        t.File("src/Twin.h", "\n", 2000);
        t.File("src/TWIN.h", "\n", 2000);
        EXPECT_FALSE(t.Scan(t.File("src/main.c", line, 0), 1000)) << line;
        EXPECT_TRUE(t.reasons.empty()) << line;
    }
}

TEST(DependencyScan, InvalidSyntaxIsAReasonToRebuild) {
    struct Case {
        const char* source;
        const char* line;
        const char* examined;
    };
    const Case cases[] = {
        {"main.c", "#include late.h", "#include late.h"},
        {"main.c", "#include \"late.h", "#include \"late.h"},
        {"main.s", "$INCLUDE", "$include"},
    };
    for (const Case& c : cases) {
        Tree t;
        const std::string source = t.File(std::string("src/") + c.source, std::string(c.line) + "\n", 0);
        EXPECT_TRUE(t.Scan(source, 1000)) << c.line;
        EXPECT_EQ(t.reasons, std::vector<std::string>{source + ": '" + c.examined + "', invalid include syntax"});
    }
}

// A nested name is looked for where the tool that reads the line looks: beside the including
// file first (not beside the top-level source), then where that tool goes on looking. Each
// case has a newer file where the tool finds the name and an older one where an earlier rule of
// the scan found it.
TEST(DependencyScan, NestedNamesAreLookedForWhereTheirToolLooks) {
    struct Case {
        const char* source; // in src/
        const char* line;
        std::vector<std::pair<const char*, const char*>> files; // path, text (all older)
        const char* named;                                      // made newer than the object; empty: nothing to rebuild
    };
    const Case cases[] = {
        // The assembler: beside the including file, before the top-level source's folder.
        {"main.s", "$include c.inc\n", {{"inc/c.inc", "$INCLUDE d.inc\n"}, {"src/d.inc", "\n"}}, "inc/d.inc"},
        // The preprocessor: the same for a header that a header includes.
        {"main.c",
         "#include \"drv.h\"\n",
         {{"inc/drv.h", "#include \"regs.h\"\n"}, {"src/regs.h", "\n"}},
         "inc/regs.h"},
        // The assembler's last resort is the top-level source's folder ...
        {"main.s", "$include c.inc\n", {{"inc/c.inc", "$include local.inc\n"}}, "src/local.inc"},
        // ... which the preprocessor never looks in for a nested name.
        {"main.c", "#include \"drv.h\"\n", {{"inc/drv.h", "#include \"local.h\"\n"}, {"src/local.h", "\n"}}, ""},
        // A system name: the include folders, never beside the including file.
        {"main.c",
         "#include \"sub/drv.h\"\n",
         {{"src/sub/drv.h", "#include <regs.h>\n"}, {"src/sub/regs.h", "\n"}},
         "inc/regs.h"},
        // An embedded file beside the including file; the data itself names nothing.
        {"main.s", "$include c.inc\n", {{"inc/c.inc", "$embed t.bin\n"}, {"src/t.bin", "\n"}}, "inc/t.bin"},
        {"main.s", "$embed t.bin\n", {{"src/t.bin", "$include late.inc\n"}}, ""},
        // A Wyx program's $INCLUDE: the project folder before the program's own folder.
        {"main.s",
         "$incwyx filter.wyx\n",
         {{"inc/filter.wyx", "$include coeffs.inc\n"}, {"inc/coeffs.inc", "\n"}},
         "coeffs.inc"},
    };
    for (const Case& c : cases) {
        Tree t;
        for (const auto& [path, text] : c.files)
            t.File(path, text, 0);
        t.File("src/late.inc", "\n", 2000);
        const std::string named = *c.named ? t.File(c.named, "\n", 2000) : std::string();
        const std::string source = t.File(std::string("src/") + c.source, c.line, 0);
        EXPECT_EQ(t.Scan(source, 1000), !named.empty()) << c.line << c.files[0].second;
        EXPECT_EQ(t.reasons,
                  named.empty() ? std::vector<std::string>{} : std::vector<std::string>{named + ": Object is older"})
            << c.line << c.files[0].second;
    }
}

// A source that is gone cannot be up to date: its old object would be linked.
TEST(DependencyScan, AMissingSourceIsNotUpToDate) {
    Tree t;
    const std::string gone = t.folder + "src/gone.s";
    EXPECT_TRUE(t.Scan(gone, 1000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{gone + ": File not found"});
}

// One header read by two tools in one build: what it includes is looked for by each tool's
// rule, so the first tool's answer is not taken for the second's.
TEST(DependencyScan, AHeaderReadByTwoToolsIsScannedForEach) {
    Tree t;
    t.File("inc/both.h", "#include \"only.h\"\n", 0);
    const std::string only = t.File("src/only.h", "\n", 3000);
    // The preprocessor never finds only.h: it does not look in the source's folder for it.
    EXPECT_FALSE(t.Scan(t.File("src/main.c", "#include \"both.h\"\n", 0), 2000));
    EXPECT_TRUE(t.reasons.empty());
    // The assembler does, last.
    EXPECT_TRUE(t.Scan(t.File("src/main.s", "$include both.h\n", 0), 2000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{only + ": Object is older"});
}

TEST(DependencyScan, AnIncludeCycleEnds) {
    Tree t;
    t.File("inc/a.h", "#include \"b.h\"\n", 0);
    t.File("inc/b.h", "#include \"a.h\"\n#include \"c.h\"\n", 0);
    const std::string c = t.File("inc/c.h", "\n", 0);
    EXPECT_FALSE(t.Scan(t.File("src/one.c", "#include \"a.h\"\n", 0), 1000));
    // Later, c.h is newer than a second object: found through the cycle as well.
    t.File("inc/c.h", "\n", 3000);
    t.cache.Clear();
    EXPECT_TRUE(t.Scan(t.File("src/two.c", "#include \"b.h\"\n", 0), 2000));
    EXPECT_EQ(t.reasons, std::vector<std::string>{c + ": Object is older"});
}

} // namespace
} // namespace qor
