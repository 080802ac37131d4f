// Export Configuration on a copy of the demo project: the new project's file and copies, the
// names that follow the new name, and the refusals that keep the user's files safe (a folder
// overlapping the project, two files of one name, links in the emptied folder).
#include "ProjectLoadFixture.h"

#include "project/ExportConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

// A test that exports builds a fresh fixture, the library and collision tests one per case, so
// what it changes through SetSection, Config() or AddFileToProject ends with it. Tests that change
// sections do so before Load; changes to the loaded model come between Load and Export.
struct ExportFixture : test::LoadedDemo {
    ExportFixture() {
        // Drop the ignored entry, so that every listed file is exported unless a test says so.
        SetSection("IGNORED", std::vector<std::string>{});
    }
    // Loads the demo and exports it as `name` into a folder beside the project.
    bool Export(const std::string& name, std::string folder = {}) {
        // A model that already has a project file is left alone: a second load would throw away
        // what the test changed in memory, such as LibraryMode or an added file. EXPECT is used
        // because the ASSERT macros return without a value, which a function returning bool does
        // not allow.
        if (model.State().ProjectFile.empty()) {
            EXPECT_EQ(Load(), 1);
        }
        // The folder is kept in the fixture for the checks after the export, and a later Export
        // replaces it. A folder passed in is used as spelt, with no slash added, which the overlap
        // test relies on.
        target = folder.empty() ? test::ScratchFolder("export") + name + "/" : folder;
        return ExportConfiguration(model, fakes.services, name, target);
    }
    // Reads the file from disk, so the checks see what was written and not what the model holds.
    std::vector<std::string> Section(const std::string& file, const char* keyword) {
        ProjectFileText exported = ProjectFileText::FromContent(test::ReadFile(file));
        // The section of <default> is tried first and one without a configuration name second, so
        // callers need not know which sort a keyword is.
        size_t header = exported.FindSection(keyword, "<default>");
        if (header == ProjectFileText::NotFound)
            header = exported.FindSection(keyword);
        // The marker keeps an absent section apart from one that is there but has no lines.
        return header == ProjectFileText::NotFound ? std::vector<std::string>{"(missing)"}
                                                   : exported.SectionLines(header);
    }
    std::string target;
};

TEST(ExportConfiguration, WritesTheNewProjectWithNamesFromTheNewName) {
    ExportFixture f;
    ASSERT_EQ(f.Load(), 1);
    f.model.SetCurrentConfigName("Release");
    // Taken before the export, so that the comparison at the end shows the open project's file
    // untouched.
    const std::string before = test::ReadFile(f.file);
    ASSERT_TRUE(f.Export("demo-Release"));

    const std::string file = f.target + "demo-Release.dcp";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::is_directory(f.target + "build"));
    EXPECT_FALSE(fs::exists(f.target + "demo-Release.bkp"));
    EXPECT_EQ(test::ReadFile(f.target + "src/main.s"), test::ReadFile(f.dir + "src/main.s"));
    // The hex name is stored relative to TARGETDIR: "build\" and "demo-Release.hex" load again as
    // build/demo-Release.hex below the new folder, as the last check of this test shows.
    EXPECT_EQ(f.Section(file, "HEX"), std::vector<std::string>{"demo-Release.hex"});
    EXPECT_EQ(f.Section(file, "CREATELIB"), (std::vector<std::string>{"0", "libdemo-Release.a", "1000"}));
    EXPECT_EQ(f.Section(file, "BINARY").at(0), "demo-Release.bin");
    EXPECT_EQ(f.Section(file, "TARGETDIR"), std::vector<std::string>{"build\\"});
    // Listed paths are written with backslashes, although the copies are found on disk with
    // forward slashes.
    EXPECT_EQ(f.Section(file, "FILES"), (std::vector<std::string>{"src\\main.s", "src\\util.s", "inc\\defs.inc"}));
    EXPECT_EQ(f.Section(file, "TRAP"), std::vector<std::string>{"(missing)"});
    EXPECT_EQ(f.Section(file, "LRU-FIND"), std::vector<std::string>{"(missing)"});
    const std::string text = test::ReadFile(file);
    // rfind with position 0 can match at the very start of the text and nowhere else, so this is a
    // "begins with" test that also fixes the order of the first sections.
    EXPECT_EQ(text.rfind("[CURRENTCONFIG]\r\n<default>\r\n[NAME]\r\ndemo-Release\r\n[FILES]\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[WINDOWS]\r\n[BREAKPOINTS]\r\n[WATCH]\r\n[CONFIG]\r\n<default>\r\n"), std::string::npos);
    // The open project is as it was, in memory and on disk.
    EXPECT_EQ(f.model.State().ProjectName, "demo");
    EXPECT_EQ(f.model.State().CurrentConfigName, "Release");
    EXPECT_EQ(test::ReadFile(f.file), before);

    // The export loads as it is: no conversion, no question.
    test::FakeProjectServices services(f.prompt);
    // The second model has services of its own but shares the fixture's prompt, so a question
    // asked while opening the export would raise the message count taken below.
    ProjectModel exported;
    exported.Variables().Set("IncDir", f.dir + "install/include/", true);
    exported.Variables().Set("LibDir", f.dir + "install/lib/", true);
    const size_t messages = f.prompt.Messages().size();
    ASSERT_EQ(OpenProjectFile(exported, services.services, file), 1);
    EXPECT_EQ(f.prompt.Messages().size(), messages);
    EXPECT_FALSE(fs::exists(f.target + "demo-Release_old.dcp"));
    EXPECT_EQ(exported.State().ProjectName, "demo-Release");
    // The exported project has the one configuration <default>, although Release was current when
    // it was written.
    EXPECT_EQ(exported.State().ConfigurationNames, std::vector<std::string>{"<default>"});
    EXPECT_EQ(exported.State().ProjectFiles.Size(), 3u);
    EXPECT_EQ(exported.Configuration().HexFile, f.target + "build/demo-Release.hex");
}

// The name is the project name, a hyphen and the cleaned configuration name. Cleaning drops
// control characters and those not fit for a folder name, then spaces and dots at both ends: " .x.
// " gives "x", while "v1.2 fast" keeps its inner dot and space. If nothing is left, as for "<>",
// the hyphen goes too.
TEST(ExportConfiguration, ProposedNameHoldsNoCharacterAFolderNameShouldNot) {
    struct Case {
        const char* config;
        const char* name;
    };
    for (const Case& c : {Case{"<default>", "first-default"}, Case{"Release", "first-Release"},
                          Case{"a/b\\c:d*e?f\"g|h", "first-abcdefgh"}, Case{" .x. ", "first-x"}, Case{"<>", "first"},
                          Case{"tab\there", "first-tabhere"}, Case{"v1.2 fast", "first-v1.2 fast"}})
        EXPECT_EQ(ExportProjectName("first", c.config), c.name) << c.config;
}

// The library is the new name with "lib" in front, unless the name begins with it in either case:
// "LibFoo" and "libbar" stay as they are, while "li" is too short to match and becomes "libli.a".
TEST(ExportConfiguration, LibraryNamesAndEmbeddedImage) {
    struct Case {
        const char* name;
        const char* library;
    };
    for (const Case& c : {Case{"LibFoo", "LibFoo.a"}, Case{"libbar", "libbar.a"}, Case{"li", "libli.a"}}) {
        ExportFixture f;
        ASSERT_EQ(f.Load(), 1);
        // Set after the load, so the export has an image to leave out. The OS line expected below
        // is two quote characters, not an empty line.
        f.Config().EmbeddedImage = f.dir + "image.bin";
        ASSERT_TRUE(f.Export(c.name)) << c.name;
        const std::string file = f.target + c.name + ".dcp";
        EXPECT_EQ(f.Section(file, "CREATELIB").at(1), c.library);
        EXPECT_EQ(f.Section(file, "OS"), std::vector<std::string>{"\"\""});
    }
}

// The first export shows where outside and ignored files go; the second runs on the same loaded
// model with LibraryMode changed.
TEST(ExportConfiguration, FilesOutsideGoInByBareNameAndLibraryModeKeepsSourcesOnly) {
    ExportFixture f;
    ASSERT_EQ(f.Load(), 1);
    const std::string outside = test::ScratchFolder("lib");
    test::WriteFile(outside + "util.c", "int util;\n");
    test::WriteFile(f.dir + "src/main.c", "int main;\n");
    test::WriteFile(f.dir + "notes", "read me\n");
    test::WriteFile(f.dir + "src/dsp.o", "obj\n");
    test::WriteFile(f.dir + "src/skip.s", "skip\n");
    f.model.AddFileToProject(outside + "util.c", false, 0);
    for (const char* path : {"src/main.c", "notes", "src/dsp.o"})
        f.model.AddFileToProject(f.dir + path, false, 0);
    // The second argument marks the file as ignored: it must be neither listed nor copied.
    f.model.AddFileToProject(f.dir + "src/skip.s", true, 0);

    ASSERT_TRUE(f.Export("all"));
    // The list order is kept. util.c lies outside the project and so has no relative path to keep;
    // it lands at the top of the new folder under its bare name.
    EXPECT_EQ(f.Section(f.target + "all.dcp", "FILES"),
              (std::vector<std::string>{"src\\main.s", "src\\util.s", "inc\\defs.inc", "util.c", "src\\main.c", "notes",
                                        "src\\dsp.o"}));
    EXPECT_EQ(test::ReadFile(f.target + "util.c"), "int util;\n");
    EXPECT_FALSE(fs::exists(f.target + "src/skip.s"));

    // Changed in memory, which holds because Export does not load again. The two C files and the
    // object then drop out, while the assembler files, the include and the file without an
    // extension stay.
    f.Config().LibraryMode = 1;
    ASSERT_TRUE(f.Export("lib"));
    EXPECT_EQ(f.Section(f.target + "lib.dcp", "FILES"),
              (std::vector<std::string>{"src\\main.s", "src\\util.s", "inc\\defs.inc", "notes"}));
    EXPECT_FALSE(fs::exists(f.target + "src/main.c"));
}

// What the build reads without a listing goes along: headers beside the sources and in the
// include folders inside the project, libraries of its library folders, '@' definition files.
// Folders outside stay where they are, reached by absolute paths from the new folder.
TEST(ExportConfiguration, WhatTheBuildReadsGoesAlongAndFoldersOutsideBecomeAbsolute) {
    ExportFixture f;
    const std::string outside = test::ScratchFolder("shared");
    test::WriteFile(outside + "shared.h", "#define SHARED 1\n");
    test::WriteFile(outside + "far.txt", "FAR=1\n");
    // The way from the project folder to the outside one: /t/demo/ and /t/shared/ give
    // "../shared/". parent_path() only takes off the trailing slash here.
    const std::string up =
        fs::path(outside).parent_path().lexically_relative(fs::path(f.dir).parent_path()).generic_string() + "/";
    fs::create_directories(f.dir + "lib");
    fs::create_directories(f.dir + "defs");
    test::WriteFile(f.dir + "src/local.h", "#define LOCAL 1\n");
    test::WriteFile(f.dir + "src/local.inc", "LOCAL EQU 1\n");
    test::WriteFile(f.dir + "inc/more.h", "#define MORE 1\n");
    test::WriteFile(f.dir + "inc/notes.txt", "not read by the build\n");
    test::WriteFile(f.dir + "lib/dsp.a", "library\n");
    test::WriteFile(f.dir + "lib/dsp.s", "its source, not read by the build\n");
    test::WriteFile(f.dir + "defs/gain.txt", "GAIN=3\n");
    f.SetSection("INCLUDEPATHS", std::vector<std::string>{"inc", up});
    // One plain definition, one definitions file inside the project and one outside it, reached
    // through the relative path.
    f.SetSection("USERVARS", std::vector<std::string>{"DEBUG", "@defs\\gain.txt", "@" + up + "far.txt"});
    ASSERT_EQ(f.Load(), 1);
    // Added to the loaded configuration rather than to the file, so the export has to take library
    // folders from the model.
    f.Config().LibraryFolders.push_back("lib");

    ASSERT_TRUE(f.Export("full")) << (f.prompt.Messages().empty() ? "" : f.prompt.Messages().back().text);
    for (const char* copied : {"src/local.h", "src/local.inc", "inc/more.h", "lib/dsp.a", "defs/gain.txt", "far.txt"})
        EXPECT_TRUE(fs::exists(f.target + copied)) << copied;
    // A text file in an include folder and a source in a library folder are not copied. shared.h
    // stays behind because its folder is named by path instead.
    for (const char* left : {"inc/notes.txt", "lib/dsp.s", "shared.h"})
        EXPECT_FALSE(fs::exists(f.target + left)) << left;
    EXPECT_EQ(test::ReadFile(f.target + "defs/gain.txt"), "GAIN=3\n");
    const std::string file = f.target + "full.dcp";
    // The outside folder is written in full, since "../shared/" would lead somewhere else from the
    // new folder.
    EXPECT_EQ(f.Section(file, "INCLUDEPATHS"), (std::vector<std::string>{"inc", outside}));
    EXPECT_EQ(f.Section(file, "LIBRARYPATHS"), std::vector<std::string>{"lib"});
    EXPECT_EQ(f.Section(file, "USERVARS"), (std::vector<std::string>{"DEBUG", "@defs\\gain.txt", "@far.txt"}));
    EXPECT_EQ(f.Section(file, "PATH"), (std::vector<std::string>{"$(LibDir)", "$(IncDir)"}));
}

// The surviving old.txt shows that the definitions file is looked for before the target is
// emptied. "@gone.txt" is taken from the project folder, as the path in the message shows.
TEST(ExportConfiguration, AMissingDefinitionsFileIsReportedBeforeAnythingIsCopied) {
    ExportFixture f;
    f.SetSection("USERVARS", std::vector<std::string>{"@gone.txt"});
    ASSERT_EQ(f.Load(), 1);
    const std::string target = test::ScratchFolder("target");
    test::WriteFile(target + "old.txt", "old\n");
    EXPECT_FALSE(f.Export("x", target));
    EXPECT_TRUE(fs::exists(target + "old.txt"));
    ASSERT_FALSE(f.prompt.Messages().empty());
    EXPECT_EQ(f.prompt.Messages().back().text,
              "Can not copy " + f.dir + "gone.txt\r\nThe definitions file does not exist.\r\nAborting");
}

TEST(ExportConfiguration, FolderOverlappingTheProjectIsRefusedBeforeAnythingIsDeleted) {
    ExportFixture f;
    ASSERT_EQ(f.Load(), 1);
    const std::string inside = f.dir + "inc/";
    // The folder above the project: /t/demo/ gives /t/demo at the first parent_path() and /t at
    // the second.
    const std::string holding = fs::path(f.dir).parent_path().parent_path().string() + "/";
    // The same folder, spelt through a link.
    const std::string link = test::ScratchFolder("link") + "project";
    fs::create_directory_symlink(fs::path(f.dir).parent_path(), link);
    // The project folder itself, the same without its slash and through a link, then a folder
    // inside it and one that holds it. Emptying one of these would delete project files.
    for (const std::string& folder : {f.dir, f.dir.substr(0, f.dir.size() - 1), link + "/", inside, holding}) {
        const size_t messages = f.prompt.Messages().size();
        EXPECT_FALSE(f.Export("x", folder)) << folder;
        // Exactly one message per refusal, and it names the folder as the caller spelt it, even
        // for the link.
        ASSERT_EQ(f.prompt.Messages().size(), messages + 1) << folder;
        EXPECT_NE(f.prompt.Messages().back().text.find(folder), std::string::npos);
        EXPECT_TRUE(fs::exists(f.dir + "inc/defs.inc"));
        EXPECT_TRUE(fs::exists(f.dir + "demo.dcp"));
        EXPECT_FALSE(fs::exists(folder + "x.dcp"));
    }

    // A folder that holds a file the export would copy.
    const std::string shared = test::ScratchFolder("shared");
    // The project lists this very file, so emptying the folder first would destroy the source of
    // the copy. The old content must still be there after the refusal.
    test::WriteFile(shared + "util.c", "keep\n");
    f.model.AddFileToProject(shared + "util.c", false, 0);
    EXPECT_FALSE(f.Export("x", shared));
    EXPECT_EQ(test::ReadFile(shared + "util.c"), "keep\n");
}

TEST(ExportConfiguration, CollisionsAndMissingFilesAreFoundBeforeAnythingIsCopied) {
    // The text in `what` labels failures and also picks the extra setup for one case below, so the
    // two strings must stay equal.
    struct Case {
        const char* what;
        std::vector<std::string> outsideFiles; // below two sibling folders a/ and b/
        bool missing;
    };
    // Outside files are exported by bare name, so a/util.c and b/util.c both want util.c, and
    // a/x.dcp wants the name of the new project file, since the export is called "x".
    for (const Case& c :
         {Case{"two bare names", {"a/util.c", "b/util.c"}, false},
          Case{"bare name on the project file", {"a/x.dcp"}, false},
          Case{"bare name on a project file", {"a/main.c"}, false}, Case{"missing file", {"a/gone.c"}, true}}) {
        ExportFixture f;
        ASSERT_EQ(f.Load(), 1);
        const std::string outside = test::ScratchFolder("outside");
        fs::create_directories(outside + "a");
        fs::create_directories(outside + "b");
        // Here the clash is with a file of the project, which must lie at the top of its folder to
        // share the bare name main.c.
        if (std::string(c.what) == "bare name on a project file") {
            test::WriteFile(f.dir + "main.c", "in\n");
            f.model.AddFileToProject(f.dir + "main.c", false, 0);
        }
        for (const std::string& file : c.outsideFiles) {
            // In the missing case the file is listed but not created.
            if (!c.missing)
                test::WriteFile(outside + file, "out\n");
            f.model.AddFileToProject(outside + file, false, 0);
        }
        const std::string target = test::ScratchFolder("target");
        test::WriteFile(target + "old.txt", "old\n");
        EXPECT_FALSE(f.Export("x", target)) << c.what;
        // old.txt still there means the folder was not emptied; no src means copying had not
        // begun.
        EXPECT_TRUE(fs::exists(target + "old.txt")) << c.what;
        EXPECT_FALSE(fs::exists(target + "src")) << c.what;
        ASSERT_FALSE(f.prompt.Messages().empty());
        EXPECT_EQ(f.prompt.Messages().back().text.rfind("Can not copy ", 0), 0u) << f.prompt.Messages().back().text;
    }
}

// The target holds a nested folder, a hidden file, links to an outside file and an outside folder,
// and a link to nothing. The links must go while what they point to stays.
TEST(ExportConfiguration, EmptyingRemovesLinksWithoutFollowingThem) {
    const std::string outside = test::ScratchFolder("outside");
    test::WriteFile(outside + "precious.txt", "keep\n");
    fs::create_directories(outside + "tree/deep");
    test::WriteFile(outside + "tree/deep/file", "keep\n");
    const std::string target = test::ScratchFolder("target");
    fs::create_directories(target + "sub/inner");
    test::WriteFile(target + "sub/inner/old.s", "old\n");
    test::WriteFile(target + ".hidden", "old\n");
    fs::create_symlink(outside + "precious.txt", target + "file-link");
    fs::create_directory_symlink(outside + "tree", target + "sub/folder-link");
    // exists() follows links and answers false for this one, so an erase that asked it first would
    // leave the link behind. is_empty() below counts directory entries and would notice.
    fs::create_symlink(target + "nowhere", target + "dangling");

    EXPECT_TRUE(EraseFolderContents(target));
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(test::ReadFile(outside + "precious.txt"), "keep\n");
    EXPECT_EQ(test::ReadFile(outside + "tree/deep/file"), "keep\n");
    // An empty folder and one that does not exist both count as success, so callers need not check
    // first.
    EXPECT_TRUE(EraseFolderContents(target));
    EXPECT_TRUE(EraseFolderContents(target + "missing/"));
}

} // namespace
} // namespace qor
