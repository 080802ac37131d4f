// The recent-project list: storage, removal, menu texts and opening an entry.
#include "shell/RecentProjects.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell/support/AppFakes.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Each path carries the number of its slot, so after a removal the digits show which entry moved
// where.
RecentProjects Numbered() {
  RecentProjects r;
  for (size_t i = 0; i < RecentProjects::Count; ++i) r.SetEntry(i, "/p/" + std::to_string(i) + ".dcp");
  return r;
}

// Reads the empty slots too, so a comparison also shows that the last slot was cleared.
std::vector<std::string> Entries(const RecentProjects& r) {
  std::vector<std::string> out;
  for (size_t i = 0; i < RecentProjects::Count; ++i) out.push_back(r.Entry(i));
  return out;
}

// Removing 4 moves 5 to 9 into slots 4 to 8 and empties slot 9. Index 10 is one past the end and
// must change nothing.
TEST(RecentProjects, RemoveMovesTheRestUp) {
  struct Case {
    size_t index;
    std::vector<std::string> expected;
  } cases[] = {
      {9, {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", ""}},
      {0, {"/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", "/p/9.dcp", ""}},
      {4, {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", "/p/9.dcp", ""}},
      {10, {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", "/p/9.dcp"}},
  };
  for (const Case& c : cases) {
    RecentProjects r = Numbered();
    r.Remove(c.index);
    EXPECT_EQ(Entries(r), c.expected) << c.index;
  }
}

TEST(RecentProjects, ReadAndWriteTheProfile) {
  SettingsStore store;
  store.SetString("CPROJECT", "recent1", "/a/x.dcp");
  // Section and key are spelled in another case than above, and both must still be found. The keys
  // count from 1, so RECENT3 fills slot 2.
  store.SetString("Cproject", "RECENT3", "/b/y.dcp");
  RecentProjects r;
  r.Read(store);
  EXPECT_EQ(r.Entry(0), "/a/x.dcp");
  EXPECT_EQ(r.Entry(1), "");
  EXPECT_EQ(r.Entry(2), "/b/y.dcp");
  EXPECT_EQ(r.ShownCount(), 1u);  // the empty second entry ends the menu

  // The empty slot 1 moves to 0 and y.dcp moves from slot 2 to 1, which is stored as recent2.
  r.Remove(0);
  r.Write(store);
  EXPECT_EQ(store.GetString("Cproject", "recent2", "?"), "/b/y.dcp");
  // Empty slots are written too: a missing key would return the default "?".
  EXPECT_EQ(store.GetString("Cproject", "recent10", "?"), "");
}

TEST(RecentProjects, MenuTextsAndCommandIds) {
  RecentProjects r;
  r.SetEntry(2, "/home/u/proj/radio.dcp");
  EXPECT_EQ(r.MenuText(2), "3 radio.dcp (/home/u/proj/)");
  EXPECT_EQ(RecentProjects::IndexOfCommand(32825), 0u);
  // The ids do not follow the slot order: 32883 is slot 5 but 32882 is slot 9, so the index cannot
  // be had by subtraction. A foreign id gives Count.
  EXPECT_EQ(RecentProjects::IndexOfCommand(32883), 5u);
  EXPECT_EQ(RecentProjects::IndexOfCommand(32882), 9u);
  EXPECT_EQ(RecentProjects::IndexOfCommand(32826), RecentProjects::Count);
}

TEST(RecentProjects, OpeningAnEntryByLoadResult) {
  struct Case {
    int loadResult;
    bool removed;
    bool closedAgain;
  } cases[] = {{1, false, false}, {2, false, true}, {0, true, true}, {3, true, true}};
  // Results 1 and 2 keep the entry, though 2 closes the project again; 0 and 3 remove it.
  for (const Case& c : cases) {
    RecentProjects r = Numbered();
    testing::FakeFrame frame;
    FakeBuildService build;
    build.sessionActive = true;
    frame.loadResult = c.loadResult;
    OpenRecentProject(r, 3, frame, build);
    EXPECT_EQ(build.calls, std::vector<std::string>{"StartTarget 0"});
    std::vector<std::string> expected = {"CloseProject", "CloseAssemblerProject", "ClearBuildCurrent",
                                         "ShowBuildPane", "LoadProject /p/3.dcp"};
    if (c.closedAgain) expected.push_back("CloseProject");
    EXPECT_EQ(frame.calls, expected) << c.loadResult;
    // After a removal slot 3 holds the entry that was in slot 4.
    EXPECT_EQ(r.Entry(3), c.removed ? "/p/4.dcp" : "/p/3.dcp") << c.loadResult;
  }
}

TEST(RecentProjects, EmptyEntryDoesNothing) {
  RecentProjects r;
  testing::FakeFrame frame;
  FakeBuildService build;
  OpenRecentProject(r, 0, frame, build);
  EXPECT_TRUE(frame.calls.empty());
}

} // namespace
} // namespace qor
