// The project file's reader and writer over mutated project files: whatever a file holds, once
// it has loaded, a save and a second load give back every file (with its folder and ignored
// flag), every folder title in its place, the board text and the chip text, and the second
// load succeeds (a saved project always opens again). A second save writes the same bytes.
#include "ProjectLoadFixture.h"

#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// What a load made of the file, in a form two loads can be compared in: folders by their
// place in the tree, not by the numbers the file happened to give them.
struct LoadedState {
    Lines tree;  // depth-first: "F <depth> <title>" and "f <depth> <path> <ignored>"
    Lines files; // the file list, sorted: the tree gives the order
    std::string targetText, boardName, profileText;
    int32_t chipId = 0;

    bool operator==(const LoadedState&) const = default;
};

void Walk(const CProjectTree::Item& folder, int depth, Lines& out) {
    for (const auto& child : folder.children) {
        if (child->entry) {
            out.push_back("f " + std::to_string(depth) + " " + child->entry->path + " " +
                          (child->entry->ignored ? "1" : "0"));
        } else {
            out.push_back("F " + std::to_string(depth) + " " + child->name);
            Walk(*child, depth + 1, out);
        }
    }
}

LoadedState Capture(ProjectModel& model) {
    LoadedState state;
    Walk(model.Tree().Root(), 0, state.tree);
    for (size_t i = 0; i < model.State().ProjectFiles.Size(); ++i)
        state.files.push_back(model.State().ProjectFiles[i].path);
    std::sort(state.files.begin(), state.files.end());
    const ProjectConfiguration& config = model.Configuration();
    state.targetText = config.BoardName.empty() ? config.TargetText : config.BoardName;
    state.boardName = config.BoardName;
    state.profileText = config.TargetProfileText;
    state.chipId = config.Profile.Cpu().chipId;
    return state;
}

std::string ReplacedOnce(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

TEST(ProjectFileRoundTrip, MutatedFilesKeepTheirFilesFoldersBoardAndChip) {
    test::LoadedDemo demo;
    BoardMatch board;
    board.name = "Radio Board";
    board.legacyName = "RB1";
    ASSERT_FALSE(ParseTargetProfile(board.profile, "QORB710 FLASH"));
    demo.fakes.boards.Add(board);
    demo.Write();
    const std::string base = test::ReadFile(demo.file);
    const std::vector<std::string> seeds = {
        base,
        ReplacedOnce(ReplacedOnce(base, "Sources;0;1", "Sources%3Bold;0;1"), "1;src\\util.s", "1;src\\util%3Bv2.s"),
        ReplacedOnce(base, "1;src\\main.s\r\n", "1;src\\100%.s\r\n0;.\r\n1;src\\main.s\r\n"),
        ReplacedOnce(base, "QORB710 FLASH\r\nQORB710 FLASH\r\n[OS]", "Lost Board\r\nQORX999 FLASH\r\n[OS]"),
        ReplacedOnce(base, "QORB710 FLASH\r\nQORB710 FLASH\r\n[OS]", "\r\nQORX999 FLASH\r\n[OS]"),
        ReplacedOnce(base, "QORB710 FLASH\r\nQORB710 FLASH\r\n[OS]", "RB1\r\nQORB710\r\n[OS]"),
        ReplacedOnce(base, "[PROJECTTREE]\r\nSources;0;1\r\nIncludes;0;0\r\n",
                     "[PROJECTTREE]\r\nSources;0;1\r\nDeep;1;1\r\nIncludes;0;0\r\n"),
    };
    test::MutationFuzzOptions options;
    options.seed = 138;
    options.iterations = 400;
    options.maxLength = 4096;
    options.dictionary = {
        ";",  "%3B", "%25", "%5B", "\r\n",         "[FILETREE]\r\n", "[PROJECTTREE]\r\n", "[FILES]\r\n", ".", "..\\",
        "\\", "[",   "0;",  "-1;", "[TARGET]\r\n", "QORX999"};

    size_t loaded = 0;
    std::string failure;
    const auto load = [&demo] {
        demo.fakes.windows.ring.clear();
        ProjectLoader loader(demo.model, demo.fakes.services);
        return loader.LoadProject(false, false, true);
    };
    test::RunMutationFuzz(seeds, options, [&](std::string_view input) {
        if (!failure.empty())
            return;
        test::WriteFile(demo.file, std::string(input));
        std::filesystem::remove(demo.dir + "demo.bkp");
        demo.model.SetProjectFile(demo.file);
        if (load() != LoadResult::Loaded)
            return;
        ++loaded;
        const LoadedState first = Capture(demo.model);
        if (!demo.Save()) {
            failure = "the save failed";
        } else if (const std::string saved = test::ReadFile(demo.file); load() != LoadResult::Loaded) {
            const std::string shown = demo.prompt.Messages().empty() ? "" : demo.prompt.Messages().back().text;
            failure = "the saved file does not load again (" + shown + "):\n" + saved;
        } else if (const LoadedState second = Capture(demo.model); !(second == first)) {
            failure = "the second load differs:\n" + testing::PrintToString(first.tree) + "\n" +
                      testing::PrintToString(second.tree) + "\n" + first.targetText + " | " + second.targetText + "\n" +
                      first.profileText + " | " + second.profileText;
        } else if (!demo.Save() || test::ReadFile(demo.file) != saved) {
            failure = "a second save writes other bytes";
        }
        if (!failure.empty())
            failure += " for the input:\n" + std::string(input);
    });
    EXPECT_EQ(failure, "");
    // Most inputs must get through the load, or the property says little.
    EXPECT_GT(loaded, options.iterations / 4);
}

} // namespace
} // namespace qor
