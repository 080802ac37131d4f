// Which file a $INCLUDE reads, in a tree where a name can be found in several places: beside the
// including file, in the project folder, in an include path, in the main source's folder.
// Every candidate file defines a symbol of its own, so the symbols defined tell which was read.
#include "asm/HeadlessBuildEnvironment.h"
#include "support/KyvAssembly.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

// A file whose symbol is FROM_ followed by the tag.
void Candidate(const fs::path& path, const std::string& tag) {
    WriteFile(path, "FROM_" + tag + "\tEQU\t1\n");
}

// The tags of the FROM_ symbols a run defined, among those given.
std::vector<std::string> Defined(const KyvAssembly& run, std::initializer_list<const char*> tags) {
    std::vector<std::string> defined;
    for (const char* tag : tags)
        if (run.Symbol(std::string("FROM_") + tag).has_value())
            defined.emplace_back(tag);
    return defined;
}

// The main source lies in src/ below the project folder, the nested includer in src/lib/; the
// include path is a folder beside the project.
class KyvIncludeFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Use(ScratchFolder()); }
    void Use(const fs::path& folder) {
        root = folder;
        project = root / "project";
        source = project / "src";
        system = root / "system";
        fs::create_directories(source);
        fs::create_directories(system);
    }
    // Assembles src/main.asm with the project folder and the include path.
    KyvAssembly Assemble(const std::string& mainText) {
        WriteFile(source / "main.asm", mainText);
        HeadlessBuildEnvironment env;
        env.projectFolder = project.string() + "/";
        env.includePaths = {system.string()};
        return AssembleKyvFile(KyvAssemblyOptions("main.asm").In(source.string() + "/").Using(env));
    }

    fs::path root, project, source, system;
};

TEST_F(KyvIncludeFilesTest, SearchOrderOfEachKindOfName) {
    struct Case {
        const char* name;
        const char* statement; // in src/lib/nested.inc, which src/main.asm includes
        // Where the name's file lies, each with its tag; "TAG:name" for a file of another name
        // there, "TAG:name/" for a folder.
        std::vector<std::string> places;
        std::vector<std::string> read; // the tag of the file read
    };
    // Places (and tags): "LIB" beside the nested includer, "PROJECT", "SYSTEM" the include path, "SRC" the
    // main source's folder.
    const Case cases[] = {
        {"beside the includer first", "$INCLUDE \"x.inc\"", {"LIB", "PROJECT", "SYSTEM", "SRC"}, {"LIB"}},
        {"then the project folder", "$INCLUDE \"x.inc\"", {"PROJECT", "SYSTEM", "SRC"}, {"PROJECT"}},
        {"then the include paths", "$INCLUDE \"x.inc\"", {"SYSTEM", "SRC"}, {"SYSTEM"}},
        {"then the main source's folder", "$INCLUDE \"x.inc\"", {"SRC"}, {"SRC"}},
        {"unquoted as quoted", "$INCLUDE x.inc", {"LIB", "PROJECT"}, {"LIB"}},
        {"in parentheses as quoted", "$INCLUDE (x.inc)", {"PROJECT", "SYSTEM"}, {"PROJECT"}},
        {"angle brackets: the include paths first", "$INCLUDE <x.inc>", {"LIB", "PROJECT", "SYSTEM"}, {"SYSTEM"}},
        {"angle brackets: then the project folder", "$INCLUDE <x.inc>", {"LIB", "PROJECT"}, {"PROJECT"}},
        {"angle brackets: not beside the includer", "$INCLUDE <x.inc>", {"LIB", "SRC"}, {}},
        {"another case beside the includer before the exact name",
         "$INCLUDE \"x.inc\"",
         {"LIB:X.INC", "PROJECT"},
         {"LIB"}},
        {"another case in the project folder before the include path",
         "$INCLUDE \"x.inc\"",
         {"PROJECT:X.Inc", "SYSTEM"},
         {"PROJECT"}},
        {"two other cases in a folder tell no file",
         "$INCLUDE \"x.inc\"",
         {"LIB:X.INC", "LIB:x.INC", "PROJECT"},
         {"PROJECT"}},
        {"a folder of the name is passed over", "$INCLUDE \"x.inc\"", {"LIB:x.inc/", "PROJECT"}, {"PROJECT"}},
        {"a name with a folder", "$INCLUDE \"deep/x.inc\"", {"LIB:deep/x.inc", "PROJECT:deep/x.inc"}, {"LIB"}},
    };
    const fs::path base = root;
    int n = 0;
    for (const Case& c : cases) {
        Use(base / std::to_string(++n));
        const std::map<std::string, fs::path> folders = {
            {"LIB", source / "lib"}, {"PROJECT", project}, {"SYSTEM", system}, {"SRC", source}};
        for (const std::string& place : c.places) {
            const size_t colon = place.find(':');
            const std::string tag = place.substr(0, colon);
            const std::string file = colon == std::string::npos ? "x.inc" : place.substr(colon + 1);
            if (file.ends_with('/'))
                fs::create_directories(folders.at(tag) / file);
            else
                Candidate(folders.at(tag) / file, tag);
        }
        WriteFile(source / "lib" / "nested.inc", std::string(c.statement) + "\n");
        const auto run = Assemble("$INCLUDE \"lib/nested.inc\"\n");
        EXPECT_EQ(run.Count("Cannot find include file"), c.read.empty() ? 1 : 0) << c.name << "\n"
                                                                                 << run.AllDiagnostics();
        EXPECT_EQ(Defined(run, {"LIB", "PROJECT", "SYSTEM", "SRC"}), c.read) << c.name;
    }
}

// Each include is looked up once per folder and name: the same name written in files of two
// folders still reads the file beside each, however often it is included, and a missing file
// stops the assembly wherever it is met.
TEST_F(KyvIncludeFilesTest, OneNameInTwoFoldersAndAgain) {
    WriteFile(source / "a" / "part.inc", "$INCLUDE \"leaf.inc\"\n");
    WriteFile(source / "b" / "part.inc", "$INCLUDE \"leaf.inc\"\n");
    WriteFile(source / "a" / "leaf.inc", "FROM_A\tSET\tFROM_A+1\n");
    WriteFile(source / "b" / "leaf.inc", "FROM_B\tSET\tFROM_B+1\n");
    const auto run = Assemble("FROM_A\tSET\t0\nFROM_B\tSET\t0\n$INCLUDE \"a/part.inc\"\n$INCLUDE \"b/part.inc\"\n"
                              "$INCLUDE \"a/part.inc\"\n$INCLUDE \"A/Part.INC\"\n$INCLUDE \"b/part.inc\"\n");
    EXPECT_EQ(run.Count("Cannot find include file"), 0) << run.AllDiagnostics();
    EXPECT_EQ(run.Symbol("FROM_A"), 3);
    EXPECT_EQ(run.Symbol("FROM_B"), 2);
    // Each line names its file as it is spelt on disk, whatever spelling the statement used.
    int leafLines = 0;
    for (const AsmSourceLine& line : run.expanded) {
        if (line.text.View().starts_with("FROM_A\tSET\tFROM_A")) {
            EXPECT_EQ(line.FileName(), (source / "a" / "leaf.inc").string());
            ++leafLines;
        }
    }
    EXPECT_EQ(leafLines, 3);

    const auto missing = Assemble("$INCLUDE \"a/part.inc\"\n$INCLUDE \"a/none.inc\"\n$INCLUDE \"b/part.inc\"\n");
    EXPECT_EQ(missing.Count("Cannot find include file, Kyv assembly stopped"), 1) << missing.AllDiagnostics();
    EXPECT_EQ(missing.Symbol("FROM_B"), std::nullopt);
}

// An assembly of a source named relative to the working folder (as kyvasm is given it) finds a
// file beside a nested include file: the including file's folder is relative to the working
// folder, not to the project folder that holds the source.
TEST_F(KyvIncludeFilesTest, RelativeSourceFindsFileBesideNestedInclude) {
    WriteFile(source / "lib" / "nested.inc", "$INCLUDE \"leaf.inc\"\n");
    Candidate(source / "lib" / "leaf.inc", "LEAF");
    WriteFile(source / "main.asm", "$INCLUDE \"lib/nested.inc\"\n");
    const fs::path before = fs::current_path();
    ASSERT_EQ(::chdir(project.c_str()), 0);
    const KyvAssembly run = AssembleKyvFile(KyvAssemblyOptions("main.asm", "QOR_GENERIC").In("src/"));
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_EQ(run.Count("Cannot find include file"), 0) << run.AllDiagnostics();
    EXPECT_EQ(run.Symbol("FROM_LEAF"), 1);
    const AsmSourceLine* leaf = run.LineWithText("FROM_LEAF\tEQU\t1");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->FileName(), "src/lib/leaf.inc");
}

} // namespace
} // namespace qor::test
