// Find in Files over a project on a temporary tree: the files chosen (ignored entries, include
// folders' headers in name order), the heading, hit lines and summary, a refused pattern, and
// where a result line leads.
#include "buildsys/ProjectFileSearch.h"

#include "project/ProjectFileList.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// Each reading is a fixed step later than the one before, so a search takes one step.
class SteppingClock : public ClockIf {
public:
    explicit SteppingClock(uint64_t step) : step_(step) {}
    // Counts up from 1000 whatever the real time is. With a step of 200, a search that reads the
    // clock at its start and end sees 1000 and 1200, which gives the "0.2 Seconds" the tests
    // expect; one more reading in between would make it 0.4.
    uint64_t NowMilliseconds() const override {
        const uint64_t now = now_;
        now_ += step_;
        return now;
    }

private:
    uint64_t step_;
    // Mutable because the const reading itself moves the time on.
    mutable uint64_t now_ = 1000;
};

// Names are appended to the folder as they stand, so its path has to end in a separator.
struct ProjectSearch : ::testing::Test {
    std::string folder = ScratchFolder();
    ProjectFileList files;
    SteppingClock clock{200};

    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
        // Binary mode keeps the \r\n of the test texts on every platform, and the temporary stream
        // closes at the end of the statement, so the text is written out before a search opens the
        // file.
        std::ofstream(folder + name, std::ios::binary) << text;
    }
    // Write alone leaves a file on disk but out of the project's list; this puts it in both.
    void Add(const std::string& name, const std::string& text, bool ignored = false) {
        Write(name, text);
        files.Insert(folder + name, ignored, 0);
    }
};

TEST_F(ProjectSearch, OneHitInOneOfFourFiles) {
    Add("main.c", "int main(void)\r\n{\r\n    return Counter;\r\n}\r\n");
    Add("a.s", "\tLI R1,5\n");
    Add("b.s", "\tRET\n");
    Add("c.h", "extern int counterX;\n");
    const ProjectSearchResult r =
        SearchProjectFiles("Counter", ProjectSearchFiles(files, {}, {}), true, true, folder, clock);
    EXPECT_EQ(r.hits, 1);
    // The hit line keeps the source's four-space indent after the separating space, and loses its
    // \r.
    EXPECT_EQ(r.lines, (Lines{"Searching for \"Counter\"...", "main.c(3):     return Counter;",
                              "1 occurence found in 1 of 4 files in 0.2 Seconds"}));

    // With both flags off, "counter" also matches "Counter" in main.c and the start of "counterX"
    // in c.h: two hits in two files.
    const ProjectSearchResult two =
        SearchProjectFiles("counter", ProjectSearchFiles(files, {}, {}), false, false, folder, clock);
    EXPECT_EQ(two.hits, 2);
    EXPECT_EQ(two.lines.back(), "2 occurences found in 2 of 4 files in 0.2 Seconds");
}

TEST_F(ProjectSearch, SkippedIgnoredAndUnreadableFilesAreNotCounted) {
    Add("main.c", "x\n");
    Add("old.c", "x\n", true);
    // Listed but never written: it is still chosen, and only the search finds that it can't be
    // read, so the summary counts 1 file, not 2.
    files.Insert(folder + "gone.c", false, 0);
    ProjectSearchOptions options;
    options.skipIgnored = true;
    const std::vector<std::string> chosen = ProjectSearchFiles(files, {}, options);
    EXPECT_EQ(chosen, (Lines{folder + "main.c", folder + "gone.c"}));
    const ProjectSearchResult r = SearchProjectFiles("x", chosen, false, false, folder, clock);
    EXPECT_EQ(r.lines.back(), "1 occurence found in 1 of 1 files in 0.2 Seconds");
}

TEST_F(ProjectSearch, IncludeFoldersGiveTheirHeadersInNameOrder) {
    Add("main.c", "x\n");
    Write("inc/zeta.h", "x\n");
    // Written after zeta.h, so the expected order can't come from creation order.
    Write("inc/alpha.h", "x\n");
    Write("inc/notes.txt", "x\n");
    Write("inc/sub/deep.h", "x\n");
    ProjectSearchOptions options;
    options.projectFiles = false;
    options.includeFolders = true;
    EXPECT_EQ(ProjectSearchFiles(files, {folder + "inc"}, options),
              (Lines{folder + "inc/alpha.h", folder + "inc/zeta.h"}));
    options.projectFiles = true;
    // main.c plus the two headers; the trailing slash on the folder makes no difference.
    EXPECT_EQ(ProjectSearchFiles(files, {folder + "inc/"}, options).size(), 3u);
}

TEST_F(ProjectSearch, NothingToSearchAndRefusedPatterns) {
    Add("main.c", "x\n");
    // An empty pattern or an empty file list gives no lines at all, not even the heading.
    EXPECT_TRUE(SearchProjectFiles("", {folder + "main.c"}, false, false, folder, clock).lines.empty());
    EXPECT_TRUE(SearchProjectFiles("x", {}, false, false, folder, clock).lines.empty());
    const ProjectSearchResult refused = SearchProjectFiles("/a(/", {folder + "main.c"}, false, false, folder, clock);
    EXPECT_TRUE(refused.lines.empty());
    EXPECT_FALSE(refused.error.empty());
}

TEST_F(ProjectSearch, ResultLinesLeadToTheirFiles) {
    const std::optional<FindResultLocation> hit = FindResultPlace("src/main file.c(12): int x;", folder);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->path, folder + "src/main file.c");
    EXPECT_EQ(hit->line, 12);
    // The heading and summary name no place, so they give an empty optional.
    EXPECT_FALSE(FindResultPlace("Searching for \"x\"...", folder));
    EXPECT_FALSE(FindResultPlace("1 occurence found in 1 of 1 files in 0.0 Seconds", folder));
}

} // namespace
} // namespace qor::test
