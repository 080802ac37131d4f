// The recent-project entries of the Project menu: texts, command ids and opening an entry.
#include "shell/menus/RecentProjectMenu.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeBuildService.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Numbered fills every slot with a path that contains its index, so a shifted list can be
// recognised by the path found in a slot. Opening an entry is checked through the call lists of
// the fake frame and build service, in which the order of the calls matters.
RecentProjects Numbered() {
    RecentProjects r;
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        r.SetEntry(i, "/p/" + std::to_string(i) + ".dcp");
    return r;
}

TEST(RecentProjectMenu, MenuTextsAndCommandIds) {
    RecentProjects r;
    r.SetEntry(2, "/home/u/proj/radio.dcp");
    EXPECT_EQ(RecentProjectMenuText(r, 2), "3 radio.dcp (/home/u/proj/)");
    EXPECT_EQ(RecentProjectIndexOfCommand(32825), 0u);
    EXPECT_EQ(RecentProjectIndexOfCommand(32883), 5u);
    EXPECT_EQ(RecentProjectIndexOfCommand(32882), 9u);
    // The command ids are not consecutive: 32826 belongs to no entry and yields Count, which is
    // one past the last valid index.
    EXPECT_EQ(RecentProjectIndexOfCommand(32826), RecentProjects::Count);
}

TEST(RecentProjectMenu, OpeningAnEntryByLoadResult) {
    struct Case {
        int loadResult;
        bool removed;
        bool closedAgain;
    } cases[] = {{1, false, false}, {2, false, true}, {0, true, true}, {3, true, true}};
    for (const Case& c : cases) {
        RecentProjects r = Numbered();
        test::FakeFrame frame;
        FakeBuildService build;
        build.sessionActive = true;
        frame.loadResult = c.loadResult;
        OpenRecentProject(r, 3, frame, build);
        // The running session is toggled off through the start command before the project changes.
        EXPECT_EQ(build.calls, std::vector<std::string>{"StartTarget 0"});
        std::vector<std::string> expected = {"CloseProject", "CloseAssemblerProject", "ClearBuildCurrent",
                                             "ShowBuildPane", "LoadProject /p/3.dcp"};
        if (c.closedAgain)
            expected.push_back("CloseProject");
        EXPECT_EQ(frame.calls, expected) << c.loadResult;
        // Removing entry 3 moves the later ones up, so slot 3 then holds "/p/4.dcp".
        EXPECT_EQ(r.Entry(3), c.removed ? "/p/4.dcp" : "/p/3.dcp") << c.loadResult;
    }
}

TEST(RecentProjectMenu, EmptyEntryDoesNothing) {
    RecentProjects r;
    test::FakeFrame frame;
    FakeBuildService build;
    OpenRecentProject(r, 0, frame, build);
    EXPECT_TRUE(frame.calls.empty());
}

} // namespace
} // namespace qor
