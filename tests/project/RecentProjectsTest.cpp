// The recent-project list: storage in the profile, removal and moving an entry to the top.
#include "project/RecentProjects.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Compares every slot of the fixed list of ten project paths after an entry is removed or moved to
// the top, so that shifted, dropped and emptied slots all show. Numbered gives a full list and
// Entries reads it back, empty slots included. The list reaches the settings store only through
// explicit Read and Write calls, which the last test runs around a removal.
RecentProjects Numbered() {
    RecentProjects r;
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        r.SetEntry(i, "/p/" + std::to_string(i) + ".dcp");
    return r;
}

std::vector<std::string> Entries(const RecentProjects& r) {
    std::vector<std::string> out;
    for (size_t i = 0; i < RecentProjects::Count; ++i)
        out.push_back(r.Entry(i));
    return out;
}

TEST(RecentProjects, RemoveMovesTheRestUp) {
    // The entries behind the removed one move up and the last slot becomes empty. Index 10 is one
    // past the end and changes nothing.
    struct Case {
        size_t index;
        std::vector<std::string> expected;
    } cases[] = {
        {9,
         {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp",
          ""}},
        {0,
         {"/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", "/p/9.dcp",
          ""}},
        {4,
         {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp", "/p/9.dcp",
          ""}},
        {10,
         {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp",
          "/p/9.dcp"}},
    };
    for (const Case& c : cases) {
        RecentProjects r = Numbered();
        r.Remove(c.index);
        EXPECT_EQ(Entries(r), c.expected) << c.index;
    }
}

TEST(RecentProjects, MoveToTop) {
    // A path already in the list leaves its old slot, so only the entries above it shift: for
    // /p/4.dcp, 0 to 3 move down and 5 to 9 stay. A new path shifts all and drops /p/9.dcp.
    struct Case {
        const char* path;
        std::vector<std::string> expected;
    } cases[] = {
        {"/p/0.dcp",
         {"/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp",
          "/p/9.dcp"}},
        {"/p/4.dcp",
         {"/p/4.dcp", "/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp", "/p/8.dcp",
          "/p/9.dcp"}},
        {"/p/9.dcp",
         {"/p/9.dcp", "/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp",
          "/p/8.dcp"}},
        // The comparison is exact: another spelling is another entry.
        {"/P/4.dcp",
         {"/P/4.dcp", "/p/0.dcp", "/p/1.dcp", "/p/2.dcp", "/p/3.dcp", "/p/4.dcp", "/p/5.dcp", "/p/6.dcp", "/p/7.dcp",
          "/p/8.dcp"}},
    };
    for (const Case& c : cases) {
        RecentProjects r = Numbered();
        r.MoveToTop(c.path);
        EXPECT_EQ(Entries(r), c.expected) << c.path;
    }
    RecentProjects few;
    few.MoveToTop("/a.dcp");
    few.MoveToTop("/b.dcp");
    // Naming /a.dcp again moves it up without a second copy, so two entries remain.
    few.MoveToTop("/a.dcp");
    EXPECT_EQ(few.ShownCount(), 2u);
    EXPECT_EQ(few.Entry(0), "/a.dcp");
    EXPECT_EQ(few.Entry(1), "/b.dcp");
}

TEST(RecentProjects, ReadAndWriteTheProfile) {
    SettingsStore store;
    // Keys count from 1 and entries from 0, so recent1 is Entry(0). Section and key names match
    // ignoring case.
    store.SetString("CPROJECT", "recent1", "/a/x.dcp");
    store.SetString("Cproject", "RECENT3", "/b/y.dcp");
    RecentProjects r;
    r.Read(store);
    EXPECT_EQ(r.Entry(0), "/a/x.dcp");
    EXPECT_EQ(r.Entry(1), "");
    EXPECT_EQ(r.Entry(2), "/b/y.dcp");
    EXPECT_EQ(r.ShownCount(), 1u); // the empty second entry ends the menu

    // Removal shifts the empty slot up too: /b/y.dcp goes from the third slot to the second and is
    // written as recent2.
    r.Remove(0);
    r.Write(store);
    EXPECT_EQ(store.GetString("Cproject", "recent2", "?"), "/b/y.dcp");
    // Empty slots are written as well; a key that was absent would return the default "?".
    EXPECT_EQ(store.GetString("Cproject", "recent10", "?"), "");
}

} // namespace
} // namespace qor
