// What a load followed by a save must never lose: the project's own paths when it was named
// relative to the working folder, folder titles and file names with ';' in them, a board this
// installation does not know (with a chip it does not know), and the files after an entry that
// names the project folder itself.
#include "ProjectLoadFixture.h"

#include "project/ProjectFileItems.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::LoadedDemo;
using Lines = std::vector<std::string>;

// The working folder for one test, put back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
};

Lines SavedSection(const LoadedDemo& demo, const char* keyword, const std::string& config = "<default>") {
    const ProjectFileText saved = ProjectFileText::FromContent(test::ReadFile(demo.file));
    const size_t header = saved.FindSection(keyword, config);
    return header == ProjectFileText::NotFound ? Lines{} : saved.SectionLines(header);
}

Lines FilePaths(const ProjectModel& model) {
    Lines paths;
    for (size_t i = 0; i < model.State().ProjectFiles.Size(); ++i)
        paths.push_back(model.State().ProjectFiles[i].path);
    return paths;
}

// "qorlan demo.dcp": the project is held by its full path, so the paths it stores keep their
// base, and two open-close cycles leave the file as the first save wrote it.
TEST(ProjectKeepsItsData, ProjectNamedRelativeToTheWorkingFolder) {
    LoadedDemo demo;
    demo.Write();
    SettingsStore profile;
    demo.fakes.services.profile = &profile;
    WorkingFolder working(demo.dir);
    ASSERT_EQ(OpenProjectFile(demo.model, demo.fakes.services, "demo.dcp"), LoadResult::Loaded);
    const ProjectState& state = demo.model.State();
    EXPECT_EQ(state.ProjectFile, demo.file);
    EXPECT_EQ(state.ProjectDir, demo.dir);
    EXPECT_EQ(demo.model.Variables().Get("ProjectDir") + "/", demo.dir);
    EXPECT_EQ(demo.model.Recent().Entry(0), demo.file);
    EXPECT_EQ(demo.Config().HexFile, demo.dir + "build/demo.hex");
    const Lines includeFolders = demo.Config().IncludeFolders;

    ASSERT_TRUE(demo.Save());
    const std::string first = test::ReadFile(demo.file);
    EXPECT_EQ(SavedSection(demo, "HEX"), Lines{"demo.hex"});
    EXPECT_EQ(SavedSection(demo, "TARGETDIR"), Lines{"build\\"});
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_EQ(OpenProjectFile(demo.model, demo.fakes.services, "./demo.dcp"), LoadResult::Loaded);
        EXPECT_EQ(demo.Config().IncludeFolders, includeFolders);
        ASSERT_TRUE(demo.Save());
        EXPECT_EQ(test::ReadFile(demo.file), first) << cycle;
    }
}

TEST(ProjectKeepsItsData, ItemEscapesOfTitlesAndPaths) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"src\\util;v2.s", "src\\util%3Bv2.s"},
        {"100%.s", "100%.s"},   // a '%' that starts no escape stays as it is
        {"a%2b", "a%2b"},       // nor does one before other digits
        {"a%3B.s", "a%253B.s"}, // a name that looks like an escape keeps its '%'
        {"%25;%3b", "%2525%3B%253b"},
        {";;", "%3B%3B"},
        {"[old]", "%5Bold]"}, // a line it starts would be a section header
        {"a[b]", "a[b]"},
        {"%5B", "%255B"},
        {"a%5B", "a%5B"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeItemText(c.text), c.written) << c.text;
        EXPECT_EQ(UnescapeItemText(c.written), c.text) << c.text;
        EXPECT_EQ(EscapeItemText(c.text).find(';'), std::string::npos) << c.text;
    }
}

// A folder title and a file name with ';' in them come back whole, and so do the files and
// folders after them; breakpoints, windows and bookmarks in such a file keep their file.
TEST(ProjectKeepsItsData, SemicolonsInFolderTitlesAndFileNames) {
    LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    CProjectTree& tree = demo.model.Tree();
    CProjectTree::Item* sources = tree.FindFolder(1);
    ASSERT_NE(sources, nullptr);
    ASSERT_TRUE(CProjectTree::RenameFolder(sources, "Sources;old%3B"));
    const std::string odd = demo.dir + "src/util;v2.s";
    ASSERT_NE(AddFileToProjectTree(tree, demo.model.State().ProjectFiles, sources, odd, false), nullptr);
    demo.fakes.breakpoints.AddKyv({odd, 4, 0x500});
    demo.fakes.tags.SetTag(1, odd, 9);
    tree.RefreshProjectFiles(demo.model.State().ProjectFiles);
    ASSERT_TRUE(demo.Save());
    const Lines paths = FilePaths(demo.model);

    ProjectLoader again(demo.model, demo.fakes.services);
    ASSERT_EQ(again.LoadProject(false, false, false), LoadResult::Loaded);
    EXPECT_EQ(FilePaths(demo.model), paths);
    ASSERT_NE(demo.model.Tree().FindFolder(1), nullptr);
    EXPECT_EQ(demo.model.Tree().FindFolder(1)->name, "Sources;old%3B");
    ASSERT_NE(demo.model.Tree().FindFolder(2), nullptr);
    EXPECT_EQ(demo.model.Tree().FindFolder(2)->name, "Includes");
    const ProjectFileList& files = demo.model.State().ProjectFiles;
    ASSERT_NE(files.Find(odd), files.End());
    EXPECT_EQ(files[files.Find(odd)].folder, 1);
    bool breakpointKept = false;
    for (const KyvBreakpoint& breakpoint : demo.fakes.breakpoints.Kyv())
        breakpointKept = breakpointKept || (breakpoint.file == odd && breakpoint.line == 4);
    EXPECT_TRUE(breakpointKept);
    ASSERT_TRUE(demo.fakes.tags.Tag(1));
    EXPECT_EQ(demo.fakes.tags.Tag(1)->path, odd);

    // A file of an older version, which wrote names as they were, still reads: a '%' that
    // starts no escape is part of the name.
    LoadedDemo older;
    older.SetSection("FILETREE", Lines{"1;src\\100%.s", "2;inc\\defs.inc"}, "");
    ASSERT_EQ(older.Load(), LoadResult::Loaded);
    EXPECT_EQ(FilePaths(older.model), (Lines{older.dir + "src/100%.s", older.dir + "inc/defs.inc"}));
}

// A board this installation does not know stays the project's board; with a chip it does not
// know either, the saved file still opens (it is not taken for a profile without a board).
TEST(ProjectKeepsItsData, UnknownBoardAndChipAreKeptAsWritten) {
    const Lines targets[] = {
        {"Lost Board", "QORB710 FLASH"},
        {"Lost Board", "QORX999 FLASH"},
        {"", "QORX999 FLASH"}, // no board named, and a chip not known
    };
    for (const Lines& target : targets) {
        LoadedDemo demo;
        demo.SetSection("TARGET", target);
        ASSERT_EQ(demo.Load(), LoadResult::Loaded) << target[1];
        ASSERT_TRUE(demo.Save());
        const Lines saved = SavedSection(demo, "TARGET");
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[0], target[0]);
        for (int cycle = 0; cycle < 2; ++cycle) {
            ProjectLoader again(demo.model, demo.fakes.services);
            ASSERT_EQ(again.LoadProject(false, false, false), LoadResult::Loaded) << target[1] << cycle;
            ASSERT_TRUE(demo.Save());
            EXPECT_EQ(SavedSection(demo, "TARGET"), saved) << target[1];
        }
    }
    // The chip that is not known is kept as written.
    LoadedDemo unknownChip;
    unknownChip.SetSection("TARGET", Lines{"Lost Board", "QORX999 FLASH"});
    ASSERT_EQ(unknownChip.Load(), LoadResult::Loaded);
    ASSERT_TRUE(unknownChip.Save());
    EXPECT_EQ(SavedSection(unknownChip, "TARGET"), (Lines{"Lost Board", "QORX999 FLASH"}));

    // A project without a board keeps writing its profile on line 1.
    LoadedDemo noBoard;
    noBoard.SetSection("TARGET", Lines{"QORB710 FLASH", "QORB710 FLASH"});
    ASSERT_EQ(noBoard.Load(), LoadResult::Loaded);
    ASSERT_TRUE(noBoard.Save());
    const Lines written = SavedSection(noBoard, "TARGET");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], written[1]);
    EXPECT_TRUE(noBoard.prompt.Messages().empty());
}

// "." in [FILES] names the project folder: it is written back as ".", and every file after it
// stays in the project.
TEST(ProjectKeepsItsData, AnEntryNamingTheProjectFolderKeepsTheFilesAfterIt) {
    LoadedDemo demo;
    demo.SetSection("FILETREE", std::nullopt, "");
    demo.SetSection("FILES", Lines{"src\\main.s", ".", "src\\util.s", "inc\\defs.inc"}, "");
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    const Lines paths = FilePaths(demo.model);
    ASSERT_EQ(paths.size(), 4u);
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(demo.Save());
        EXPECT_EQ(SavedSection(demo, "FILES", ""), (Lines{"src\\main.s", ".", "src\\util.s", "inc\\defs.inc"}));
        ProjectLoader again(demo.model, demo.fakes.services);
        ASSERT_EQ(again.LoadProject(false, false, false), LoadResult::Loaded);
        EXPECT_EQ(FilePaths(demo.model), paths) << cycle;
    }
}

} // namespace
} // namespace qor
