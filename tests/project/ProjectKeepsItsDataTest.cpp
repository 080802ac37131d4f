// What a load followed by a save must never lose: the project's own paths when it was named
// relative to the working folder, folder titles and file names with ';' in them, a board this
// installation does not know (with a chip it does not know), and the files after an entry that
// names the project folder itself.
#include "ProjectLoadFixture.h"

#include "project/ProjectFileItems.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace qor {
namespace {

// Files in the root folder whose names start with '[', hold ';' or '%' escapes keep their
// "excluded" flag through loads and saves, whether the file lists them in [FILETREE] or only in
// [FILES] (an older or hand-made file): an unescaped "[x].s" line would end the section and the
// file would be built.
TEST(ProjectKeepsItsData, AwkwardNamesKeepTheirExcludedFlagInEverySection) {
    const Lines names = {"[old].s", "a;b.s", "%3B.s", "100%.s", "[x];%5B.c", "plain.s"};
    for (const bool withTree : {true, false}) {
        SCOPED_TRACE(withTree ? "[FILETREE]" : "[FILES] only");
        LoadedDemo demo;
        Lines files, tree;
        for (const std::string& name : names) {
            files.push_back(EscapeItemText(name));
            tree.push_back("0;" + EscapeItemText(name));
        }
        demo.SetSection("FILES", files, "");
        demo.SetSection("PROJECTTREE", Lines{}, "");
        if (withTree)
            demo.SetSection("FILETREE", tree, "");
        else
            demo.SetSection("FILETREE", std::nullopt, "");
        demo.SetSection("IGNORED",
                        Lines{EscapeItemText("[old].s"), EscapeItemText("a;b.s"), EscapeItemText("[x];%5B.c")});
        ASSERT_EQ(demo.Load(), LoadResult::Loaded);

        const auto flags = [&demo] {
            std::vector<std::pair<std::string, bool>> all;
            const ProjectFileList& list = demo.model.State().ProjectFiles;
            for (size_t i = 0; i < list.Size(); ++i)
                all.emplace_back(list[i].path, list[i].ignored);
            std::sort(all.begin(), all.end());
            return all;
        };
        std::vector<std::pair<std::string, bool>> expected;
        for (const std::string& name : names)
            expected.emplace_back(demo.dir + name, name == "[old].s" || name == "a;b.s" || name == "[x];%5B.c");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(flags(), expected);

        // Saved and loaded twice: the same files, the same flags, the same bytes.
        ASSERT_TRUE(demo.Save());
        const std::string first = test::ReadFile(demo.file);
        const Lines ignored = SavedSection(demo, "IGNORED");
        EXPECT_EQ(ignored.size(), 3u);
        Lines written = SavedSection(demo, "FILES", "");
        EXPECT_EQ(written.size(), names.size());
        written.insert(written.end(), ignored.begin(), ignored.end());
        for (const std::string& line : written)
            EXPECT_NE(line.substr(0, 1), "[") << line;
        for (int cycle = 0; cycle < 2; ++cycle) {
            ProjectLoader again(demo.model, demo.fakes.services);
            ASSERT_EQ(again.LoadProject(false, false, false), LoadResult::Loaded);
            EXPECT_EQ(flags(), expected) << cycle;
            ASSERT_TRUE(demo.Save());
            EXPECT_EQ(test::ReadFile(demo.file), first) << cycle;
        }
        // A file that lists only [FILES] reads them the same way.
        ProjectFileText saved = ProjectFileText::FromContent(first);
        demo.text = saved;
        demo.SetSection("FILETREE", std::nullopt, "");
        demo.SetSection("PROJECTTREE", std::nullopt, "");
        ASSERT_EQ(demo.Load(), LoadResult::Loaded);
        EXPECT_EQ(flags(), expected);
    }
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// A project file changed on disk after it was read (a version-control update, another editor)
// is never written over unasked: the save asks, No keeps the file as it is on disk, Yes writes.
// A file that did not change is saved without a question.
TEST(ProjectKeepsItsData, AProjectFileChangedOutsideIsOverwrittenOnlyWhenTheUserSaysSo) {
    LoadedDemo demo;
    ASSERT_EQ(demo.Load(), LoadResult::Loaded);
    ASSERT_TRUE(demo.Save());
    EXPECT_TRUE(demo.prompt.Messages().empty());

    const std::string pulled = test::ReadFile(demo.file) + "; pulled\r\n";
    // Same size and time would hide nothing here: the text grows.
    test::WriteFile(demo.file, pulled);
    EXPECT_FALSE(demo.Save());
    ASSERT_EQ(demo.prompt.Messages().size(), 1u);
    EXPECT_EQ(demo.prompt.Messages()[0].text,
              demo.file + " : Project file has been modified outside Qorlan\nOverwrite it with the project as Qorlan "
                          "holds it ?");
    EXPECT_EQ(test::ReadFile(demo.file), pulled);
    // Asked again at the next save, as long as the two differ.
    demo.prompt.Answer(PromptNo);
    EXPECT_FALSE(demo.Save());
    EXPECT_EQ(test::ReadFile(demo.file), pulled);

    demo.prompt.Answer(PromptYes);
    EXPECT_TRUE(demo.Save());
    EXPECT_NE(test::ReadFile(demo.file), pulled);
    // Written by this save: the next one asks nothing.
    const size_t asked = demo.prompt.Messages().size();
    EXPECT_TRUE(demo.Save());
    EXPECT_EQ(demo.prompt.Messages().size(), asked);
}

} // namespace
} // namespace qor
