// The recently used configuration files: the folder tree behind the File menu, the stored list
// and dropping a folder's collection.
#include "portscribe/RecentFiles.h"

#include <gtest/gtest.h>

namespace qor::portscribe {
namespace {

using Kind = RecentMenuItem::Kind;

// The menu as one line: submenus in braces, separators "|", drop items "drop=<id>".
std::string Shape(const RecentMenuItem& menu) {
    // Submenus are rendered by a nested call, so one string comparison checks labels, nesting,
    // order and ids together.
    std::string out = menu.text + "{";
    for (const RecentMenuItem& item : menu.items) {
        // The first item is recognised by its address, so the loop has to take the items by
        // reference. With no items the loop body never runs and front() is not called.
        if (&item != &menu.items.front())
            out += " ";
        switch (item.kind) {
        case Kind::Submenu:
            out += Shape(item);
            break;
        case Kind::File:
            out += item.text + "=" + std::to_string(item.id);
            break;
        case Kind::Separator:
            out += "|";
            break;
        case Kind::DropCollection:
            out += "drop=" + std::to_string(item.id);
            break;
        }
    }
    return out + "}";
}

// The paths are opened in the order given, so the last one is the most recent.
std::string MenuOf(const std::vector<std::string>& opened) {
    RecentFiles recent;
    for (const std::string& path : opened)
        recent.AddRecentFile(path);
    const std::optional<RecentMenuItem> menu = recent.BuildRecentMenu(12000);
    return menu ? Shape(*menu) : "none";
}

TEST(RecentFiles, MenuShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> opened;
        std::string menu;
    };
    // File ids count up from 12000 in menu order, not in order of use. In the two-folder case the
    // order of use is z, y, x, yet x gets 12001 and y 12002 because A is finished first. A
    // folder's drop id is the id of its last file plus 1000: A ends with 12001, so its drop is
    // 13001. The root "/" has no file of its own there and shows no drop item.
    const std::vector<Case> cases = {
        {"nothing opened", {}, "none"},
        {"two folders, most recent first",
         {"/A/x.ucf", "/B/y.ucf", "/A/z.ucf"},
         "/{A{z.ucf=12000 x.ucf=12001 | drop=13001} B{y.ucf=12002 | drop=13002}}"},
        {"a chain of single folders is one label", {"/Work/Usb/x.ucf"}, "/Work/Usb{x.ucf=12000 | drop=13000}"},
        {"files beside folders",
         {"/W/a.ucf", "/W/S/b.ucf"},
         "/W{S{b.ucf=12000 | drop=13000} | a.ucf=12001 | drop=13001}"},
        {"prefix-alike folders stay apart",
         {"/Work/a.ucf", "/Workspace/b.ucf"},
         "/{Workspace{b.ucf=12000 | drop=13000} Work{a.ucf=12001 | drop=13001}}"},
        {"folder case counts, file case does not",
         {"/A/x.ucf", "/a/X.ucf", "/A/X.UCF"},
         "/{A{x.ucf=12000 | drop=13000} a{X.ucf=12001 | drop=13001}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuOf(c.opened), c.menu) << c.name;
}

TEST(RecentFiles, IdsLeadBackToTheirFiles) {
    RecentFiles recent;
    EXPECT_TRUE(recent.AddRecentFile("/A/x.ucf"));
    EXPECT_TRUE(recent.AddRecentFile("/B/y.ucf"));
    // The path differs from the first one only in the case of the file name, so it counts as
    // listed already: the call returns false, the entry moves to the front and keeps its first
    // spelling.
    EXPECT_FALSE(recent.AddRecentFile("/A/X.ucf"));
    recent.BuildRecentMenu(12000);
    EXPECT_EQ(recent.RecentFilePath(12000), "/A/x.ucf");
    EXPECT_EQ(recent.RecentFilePath(12001), "/B/y.ucf");
    EXPECT_EQ(recent.RecentFilePath(12002), std::nullopt);
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/A/x.ucf", "/B/y.ucf"}));
}

TEST(RecentFiles, ThirtyAreStoredAndReadBackInOrder) {
    SettingsStore settings;
    RecentFiles recent;
    // 35 files are more than the 30 that get stored. The last one has 34 % 4 = 2, so it lies in
    // /F2 and is stored as entry 01.
    for (int i = 0; i < 35; ++i)
        recent.AddRecentFile("/F" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".ucf");
    ASSERT_TRUE(recent.Store(settings));
    EXPECT_EQ(settings.GetInt(PortscribeSettingsSection, "RecentFileCnt", 0), 30);
    EXPECT_EQ(settings.GetString(PortscribeSettingsSection, "RecentFile01", ""), "/F2/file34.ucf");

    RecentFiles loaded;
    loaded.Load(settings);
    std::vector<std::string> expected = recent.Paths();
    expected.resize(30);
    EXPECT_EQ(loaded.Paths(), expected);

    // A damaged count is not trusted beyond what is ever written.
    settings.SetInt(PortscribeSettingsSection, "RecentFileCnt", 0x7FFFFFFF);
    RecentFiles damaged;
    damaged.Load(settings);
    EXPECT_EQ(damaged.Paths().size(), 30u);
}

TEST(RecentFiles, DroppingAFolderTakesItsSubfoldersToo) {
    SettingsStore settings;
    RecentFiles recent;
    // /AB starts with the same letters as /A and must survive, so the drop has to compare whole
    // folder names.
    for (const char* path : {"/A/Sub/deep.ucf", "/AB/other.ucf", "/A/top.ucf", "/B/keep.ucf"})
        recent.AddRecentFile(path);
    recent.Store(settings);
    const std::optional<RecentMenuItem> menu = recent.BuildRecentMenu(12000);
    ASSERT_TRUE(menu);
    // The menu: B{keep} A{Sub{deep} | top | drop} AB{other}; A's drop follows its last file.
    const RecentMenuItem& folderA = menu->items[1];
    ASSERT_EQ(folderA.text, "A");
    // The drop item closes its submenu. Here keep is 12000, deep 12001 and top 12002, which makes
    // A's drop 13002.
    const int dropA = folderA.items.back().id;
    ASSERT_TRUE(recent.DropCollection(dropA, settings));
    EXPECT_EQ(recent.Paths(), (std::vector<std::string>{"/B/keep.ucf", "/AB/other.ucf"}));
    // The stored count went from four to two without another Store call, so the drop itself
    // rewrites the settings.
    EXPECT_EQ(settings.GetInt(PortscribeSettingsSection, "RecentFileCnt", 0), 2);
}

} // namespace
} // namespace qor::portscribe
