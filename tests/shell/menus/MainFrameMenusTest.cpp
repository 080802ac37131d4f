// The menu tables: the popups each menu has, and the item positions the rebuilt menus rely on.
#include "shell/menus/MainFrameMenus.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace qor {
namespace {

// The menu tables are checked for the popup titles, fixed positions, ids and shortcuts that other
// code looks up by number. Titles and PopupTitled read the top level of a table, while the theme
// check walks nested items as well. The last two tests then replace the placeholders with recent
// files and projects and make sure that the entries land in the right places. Moving an item in a
// table can therefore break a rebuilt menu even when the menu still looks right.
std::vector<std::string> Titles(FrameMenuId id) {
    std::vector<std::string> titles;
    for (const MenuItem& p : FrameMenu(id)) {
        EXPECT_EQ(p.kind, MenuItemKind::Popup);
        titles.push_back(p.text);
    }
    return titles;
}

// The result refers into the table that FrameMenu hands out, so that table has to outlive the
// call. A missing title throws, which fails the test with the title in the message instead of
// going on with a wrong popup.
const MenuItem& PopupTitled(FrameMenuId id, const std::string& title) {
    for (const MenuItem& p : FrameMenu(id))
        if (p.text == title)
            return p;
    throw std::runtime_error("no popup " + title);
}

TEST(FrameMenus, PopupsOfBothMenus) {
    EXPECT_EQ(Titles(FrameMenuId::NoDocument), (std::vector<std::string>{"&File", "&View", "&Project", "&Help"}));
    EXPECT_EQ(Titles(FrameMenuId::SourceDocument),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Project", "Bui&ld", "&Debug", "T&ools", "&Help"}));
}

TEST(FrameMenus, PositionsTheRebuiltMenusLookFor) {
    for (FrameMenuId id : {FrameMenuId::NoDocument, FrameMenuId::SourceDocument}) {
        const auto& project = ProjectPopupItems(id);
        ASSERT_EQ(project.size(), 20u);
        EXPECT_EQ(project[0].text, "&New...");
        EXPECT_EQ(project[10].text, "Recent Project");
        EXPECT_EQ(project[10].id, 32825u);
        // Position 10 is the placeholder and 11 to 19 are separators that keep the places for
        // further recent projects, ten in all.
        for (size_t i = 11; i < 20; ++i)
            EXPECT_EQ(project[i].kind, MenuItemKind::Separator);
        const auto& help = PopupTitled(id, "&Help").items;
        EXPECT_EQ(help[5].text, "&Documentation...");
        // The popup is created with one item already in it; at() throws if it is missing, where
        // indexing would read past the end.
        EXPECT_EQ(help[5].items.at(0).id, 12999u);
    }
    EXPECT_EQ(PopupTitled(FrameMenuId::SourceDocument, "&View").items.at(11).text, "Syntax &Highlight...");
    EXPECT_EQ(PopupTitled(FrameMenuId::SourceDocument, "T&ools").items.at(6).text, "Tools Init");
}

TEST(FrameMenus, ThemeCommandsAreAllThere) {
    std::set<CommandId> ids;
    // The lambda calls itself through the std::function, which it captures by reference; with a
    // plain auto variable it could not name itself.
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.id >= 13010 && item.id <= 13019) {
                EXPECT_EQ(item.kind, MenuItemKind::Check);
                ids.insert(item.id);
            }
            walk(item.items);
        }
    };
    walk(PopupTitled(FrameMenuId::NoDocument, "&View").items);
    // The walk accepts ten ids, but 13011 is not among the expected nine, so adding an item with
    // that id fails here too.
    EXPECT_EQ(ids, (std::set<CommandId>{13010, 13012, 13013, 13014, 13015, 13016, 13017, 13018, 13019}));
}

TEST(FrameMenus, KeysWithoutMenuItemsAndShortcutsOfItems) {
    EXPECT_EQ(FrameKeys().size(), 7u);
    for (const AcceleratorKey& key : FrameClaimedKeys()) {
        const MenuItem* item = FindMenuItem(FrameMenu(FrameMenuId::SourceDocument), key.id);
        bool inKeyTable = false;
        for (const AcceleratorKey& k : FrameKeys())
            inKeyTable |= k.id == key.id && k.key == key.key;
        // A claimed key needs a source: either the key table pairs it with the same command, or
        // the menu item of that command shows it as its shortcut. The null check covers commands
        // that have no menu item.
        EXPECT_TRUE(inKeyTable || (item && MenuShortcut(item->text) == key.key)) << key.key;
    }
    const MenuItem* build = FindMenuItem(FrameMenu(FrameMenuId::SourceDocument), 32775);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(MenuShortcut(build->text), "F7");
    // Build exists only in the menu for an open source document, so the lookup in the other menu
    // has to return null.
    EXPECT_EQ(FindMenuItem(FrameMenu(FrameMenuId::NoDocument), 32775), nullptr);
}

TEST(FrameMenus, RecentProjectsFillPositionsTenOnwardUntilTheFirstEmpty) {
    RecentProjects recent;
    for (size_t i = 0; i < 4; ++i)
        recent.SetEntry(i, "/p/" + std::to_string(i) + "/x.dcp");
    // Entry 4 is left empty, so the list ends after the fourth project and this one is not shown.
    recent.SetEntry(5, "/p/after-gap.dcp");
    auto items = ProjectPopupWithRecent(ProjectPopupItems(FrameMenuId::SourceDocument), recent);
    EXPECT_EQ(items[10].text, "1 x.dcp (/p/0/)");
    EXPECT_EQ(items[13].text, "4 x.dcp (/p/3/)");
    EXPECT_EQ(items[13].id, 32829u);
    EXPECT_EQ(items[14].kind, MenuItemKind::Separator);

    auto none = ProjectPopupWithRecent(ProjectPopupItems(FrameMenuId::NoDocument), RecentProjects{});
    // With no recent project the placeholder text stays in position 10.
    EXPECT_EQ(none[10].text, "Recent Project");
}

TEST(FrameMenus, BothRecentListsAreInTheMenuAsItIsBuilt) {
    RecentFileList files;
    files.Add("/w/b.src");
    // The file added last comes first, so a.src gets number 1 and b.src number 2.
    files.Add("/w/a.src");
    RecentProjects projects;
    projects.SetEntry(0, "/p/radio.dcp");
    for (FrameMenuId id : {FrameMenuId::NoDocument, FrameMenuId::SourceDocument}) {
        std::vector<MenuItem> bar = FrameMenuWithRecent(id, files, projects);
        // Filling in the recent entries changes the contents of popups but must not add or remove
        // a popup on the bar.
        ASSERT_EQ(bar.size(), FrameMenu(id).size());
        std::vector<std::string> fileTexts;
        for (const MenuItem& item : bar.at(0).items)
            fileTexts.push_back(item.text);
        // Both entries stand where "Recent File" stood, and Exit stays last.
        EXPECT_NE(std::find(fileTexts.begin(), fileTexts.end(), "&1 /w/a.src"), fileTexts.end());
        EXPECT_NE(std::find(fileTexts.begin(), fileTexts.end(), "&2 /w/b.src"), fileTexts.end());
        EXPECT_EQ(std::find(fileTexts.begin(), fileTexts.end(), "Recent File"), fileTexts.end());
        EXPECT_EQ(fileTexts.back(), "E&xit");
        for (const MenuItem& popup : bar) {
            if (popup.text == "&Project") {
                EXPECT_EQ(popup.items.at(RecentProjectMenuPosition).text, "1 radio.dcp (/p/)");
            }
        }
    }
}

} // namespace
} // namespace qor
