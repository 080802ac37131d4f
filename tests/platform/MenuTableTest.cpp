/*
 * Builds a small nested menu and checks the search by id and the reading of a shortcut from an
 * item's text.
 */
#include "platform/MenuTable.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(MenuTable, FindsItemsInPopupsAndReadsShortcuts) {
    const std::vector<MenuItem> view = {
        MenuCommand(32837, "Toggle Source/&Listing\tAlt+S"),
        MenuSeparator(),
        MenuPopup("&Visual Theme...",
                  {MenuCheck(13001, "Coloured Tabs"), MenuSeparator(), MenuRadio(13010, "Office 2003"),
                   MenuPopup("Office 2007", {MenuRadio(13016, "Luna Blue")})}),
        MenuCommand(32877, "&Memory View...\tCtrl+Q"),
    };
    // This item sits two popups deep, so the search has to go down into each level.
    const MenuItem* item = FindMenuItem(view, 13016);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, MenuItemKind::Radio);
    EXPECT_EQ(item->text, "Luna Blue");
    EXPECT_EQ(FindMenuItem(view, 0), nullptr); // separators and popups carry no id
    EXPECT_EQ(FindMenuItem(view, 99), nullptr);
    // The shortcut is what follows the tab; a text without a tab has none.
    EXPECT_EQ(MenuShortcut(FindMenuItem(view, 32877)->text), "Ctrl+Q");
    EXPECT_EQ(MenuShortcut("Coloured Tabs"), "");
}
