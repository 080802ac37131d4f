// The File menu's recent-file list: what is recorded, its order, and its menu items.
#include "shell/app/AppCore.h"
#include "shell/menus/MainFrameMenus.h"
#include "tests/shell/support/AppFakes.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Twelve additions push out the two oldest, 0 and 1, leaving 11 at the front and 2 at the back.
// Adding 5 again moves it to the front instead of storing it twice, so the size stays 10.
TEST(RecentFileList, MostRecentFirstAtMostTen) {
    RecentFileList list;
    for (int i = 0; i < 12; ++i)
        list.Add("/p/" + std::to_string(i) + ".src");
    ASSERT_EQ(list.Entries().size(), 10u);
    EXPECT_EQ(list.Entries().front(), "/p/11.src");
    EXPECT_EQ(list.Entries().back(), "/p/2.src");
    list.Add("/p/5.src");
    EXPECT_EQ(list.Entries().front(), "/p/5.src");
    EXPECT_EQ(list.Entries().size(), 10u);
    std::vector<MenuItem> shown = list.FilePopupWithEntries(FrameMenu(FrameMenuId::NoDocument).at(0).items);
    // Entries start at index 5 of the popup, so the tenth stands at 14 with the id 57616 + 9 =
    // 57625. Its mnemonic is the 0 of "10", written "1&0", as the digit 1 already belongs to the
    // first entry.
    EXPECT_EQ(shown.at(5).text, "&1 /p/5.src");
    EXPECT_EQ(shown.at(14).text, "1&0 /p/2.src");
    EXPECT_EQ(shown.at(14).id, 57625u);
    list.Remove(0);
    EXPECT_EQ(list.Entries().front(), "/p/11.src");
}

// Two spellings of one file count as the same entry, and the spelling added last is the one kept.
TEST(RecentFileList, SameFileSpeltTwiceIsOneEntry) {
    std::string dir = test::AppScratchFolder("recent-files");
    test::WriteFileBytes(dir + "prog.src", "x\n");
    RecentFileList list;
    list.Add(dir + "prog.src");
    list.Add(dir + "./prog.src");
    EXPECT_EQ(list.Entries(), std::vector<std::string>{dir + "./prog.src"});
}

// The entries take the place of the single "Recent File" item, so two of them make the popup
// longer by one. An empty list leaves that item in place. Writing the shortened list also removes
// the stale File2; otherwise the next read would bring back an entry that was removed.
TEST(RecentFileList, ProfileAndMenuItems) {
    SettingsStore store;
    store.SetString("Recent File List", "File1", "/a/x.src");
    store.SetString("Recent File List", "File2", "/b/y.src");
    RecentFileList list;
    list.Read(store);
    EXPECT_EQ(list.Entries().size(), 2u);

    std::vector<MenuItem> file = FrameMenu(FrameMenuId::NoDocument).at(0).items;
    std::vector<MenuItem> shown = list.FilePopupWithEntries(file);
    ASSERT_EQ(shown.size(), file.size() + 1);
    EXPECT_EQ(shown[5].text, "&1 /a/x.src");
    EXPECT_EQ(shown[5].id, 57616u);
    EXPECT_EQ(shown[6].text, "&2 /b/y.src");
    EXPECT_EQ(shown[6].id, 57617u);
    EXPECT_EQ(RecentFileList().FilePopupWithEntries(file).at(5).text, "Recent File");

    list.Remove(0);
    list.Write(store);
    EXPECT_EQ(store.GetString("Recent File List", "File1", ""), "/b/y.src");
    EXPECT_FALSE(store.HasValue("Recent File List", "File2"));
}

// The flag works for one addition: it is off at first, so "plain.c" is ignored, and recording
// "prog.src" clears it again, so "other.c" is ignored too.
TEST(RecentFileList, RecordedOnlyWhileTheFlagIsSet) {
    std::string dir = test::AppScratchFolder("recent-flag");
    QorAppCore app(dir + "q.ini", dir + "bin/qorlan");
    app.AddToRecentFileList("/p/plain.c");
    EXPECT_TRUE(app.RecentFiles().Entries().empty());
    app.RecentFileFlag() = true;
    app.AddToRecentFileList("/p/prog.src");
    EXPECT_FALSE(app.RecentFileFlag());
    app.AddToRecentFileList("/p/other.c");
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{"/p/prog.src"});
}

} // namespace
} // namespace qor
