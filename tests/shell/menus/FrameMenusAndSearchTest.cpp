// The popups the frame rebuilds as they open, and Find Next / Find Previous over the last
// search.
#include "shell/app/ProfileSettings.h"
#include "shell/documents/LastSearch.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/menus/MainFrameMenus.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Popups are reduced to strings, with "-" for a separator and " *" after a checked item, so that a
// whole menu can be compared at once. Only the top level is turned into text; nested items are not
// visited. The search tests call FindNext several times on one SearchRig, because a failed search
// leaves wrapPending set and the following call acts on it.
std::vector<std::string> TextsAndChecks(const std::vector<PopupItem>& items) {
    std::vector<std::string> texts;
    for (const PopupItem& item : items)
        texts.push_back(item.kind == PopupItem::Kind::Separator ? "-" : item.text + (item.checked ? " *" : ""));
    return texts;
}

// The process id and test name keep folders of parallel runs apart. Create it inside a test body,
// since current_test_info() is null when no test is running. The destructor deletes the folder, so
// a copy would remove it while the first object still uses it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path =
            std::filesystem::temp_directory_path() / ("qor-menus-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run that was cut short may have left files under
        // the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    void Touch(const std::string& name) const { std::ofstream(path / name) << "x"; }
};

} // namespace

TEST(FrameDynamicMenus, SyntaxHighlightWithoutStyleFiles) {
    ProfileSettings s;
    s.autoComplete = 1;
    s.autoCallTip = 0;
    s.autoDoc = 1;
    s.apiHighlight = 0;
    // The leading '*' selects a built-in style, here the "Light Default" item, rather than a style
    // file.
    s.editStyle = "*Light";
    EXPECT_EQ(TextsAndChecks(SyntaxHighlightMenu(s, {})),
              (std::vector<std::string>{"Autocomplete *", "Autocalltip", "Auto Document Project *", "Highlight API",
                                        "-", "Qorlan Classic", "Light Default *", "Dark Default", "-", "Edit Styles"}));
}

TEST(FrameDynamicMenus, TwentyStyleFilesGiveNineteenItems) {
    TempFolder folder;
    for (int i = 0; i < 20; ++i)
        folder.Touch("style" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".sec");
    folder.Touch("notes.txt");
    folder.Touch("two.dots.sec");
    // A directory is skipped even with the right extension, and so is notes.txt; the 20 numbered
    // files and "two.dots.sec" make 21.
    std::filesystem::create_directory(folder.path / "dir.sec");
    const std::vector<std::string> files = ListStyleFiles(folder.path.string());
    ASSERT_EQ(files.size(), 21u);
    EXPECT_EQ(files.front(), "style00");
    EXPECT_EQ(files.back(), "two"); // the name up to the first '.'

    ProfileSettings s;
    s.editStyle = "style03";
    const std::vector<PopupItem> menu = SyntaxHighlightMenu(s, files);
    // The pointers refer to elements of menu, which must stay alive and unchanged while they are
    // used.
    std::vector<const PopupItem*> styleItems;
    // The range covers twenty ids so that a twentieth style item would be counted and fail the
    // test. Nineteen fit: 7270 + 18 = 7288 shows style18, while style19 and "two" are dropped.
    for (const PopupItem& item : menu)
        if (item.id >= 7270 && item.id <= 7289)
            styleItems.push_back(&item);
    ASSERT_EQ(styleItems.size(), 19u);
    EXPECT_EQ(styleItems.front()->id, 7270);
    EXPECT_EQ(styleItems.back()->id, 7288);
    EXPECT_EQ(styleItems.back()->text, "style18");
    EXPECT_TRUE(styleItems[3]->checked);
    EXPECT_FALSE(styleItems[2]->checked);
    EXPECT_EQ(menu.back().id, 7220);
    EXPECT_TRUE(ListStyleFiles((folder.path / "missing").string()).empty());
}

TEST(FrameDynamicMenus, DocumentationAndTools) {
    EXPECT_EQ(TextsAndChecks(DocumentationPopup({})),
              std::vector<std::string>{"(no valid documentation in doc folder)"});
    EXPECT_EQ(DocumentationPopup({}).front().id, 12000);
    EXPECT_TRUE(ExternalToolsItems(std::nullopt).empty());
    // A separator is put in front of the tools popup. The "lint" command does not appear in the
    // comparison because nested items are not turned into text.
    EXPECT_EQ(TextsAndChecks(ExternalToolsItems(std::vector<PopupItem>{PopupCommand(7500, "lint")})),
              (std::vector<std::string>{"-", "External Tools..."}));
}

TEST(FrameDynamicMenus, FourRecentProjectsAndAnEmptyFifth) {
    RecentProjects recent;
    for (size_t i = 0; i < 4; ++i)
        recent.SetEntry(i, "/p/" + std::to_string(i) + ".dcp");
    // Entry 4 stays empty, and filling stops there, so this entry must not appear and positions 14
    // and 15 remain separators.
    recent.SetEntry(5, "/p/later.dcp");
    const std::vector<MenuItem> items = ProjectPopupWithRecent(ProjectPopupItems(FrameMenuId::SourceDocument), recent);
    EXPECT_EQ(items[10].text, "1 0.dcp (/p/)");
    EXPECT_EQ(items[13].text, "4 3.dcp (/p/)");
    EXPECT_EQ(items[13].id, 32829u);
    EXPECT_EQ(items[14].kind, MenuItemKind::Separator);
    EXPECT_EQ(items[15].kind, MenuItemKind::Separator);
}

namespace {

// The text has "ab" at positions 0, 5 and 10 and is 12 characters long; the expected positions
// below follow from that. Kind 1 makes the search active, while kind 0 means there is nothing to
// repeat.
struct SearchRig {
    FakeEditorControl editor;
    ScriptedPrompt prompt;
    LastSearch search;
    SearchRig() {
        editor.SetText("ab x ab x ab");
        search.kind = 1;
        search.text = "ab";
    }
    int Caret() { return editor.GetCurrentPosition(); }
};

} // namespace

TEST(LastSearchFindNext, WrapsToTheStartAfterAFailedSearch) {
    SearchRig rig;
    // Position 6 lies inside the second match, so the next full match is the one at 10.
    rig.editor.GotoPosition(6);
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.editor.GetSelectionStart(), 10);
    // Nothing follows the match that ends at 12. This call beeps and only notes the wrap; the next
    // one carries it out and finds the match at 0 without another beep.
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.prompt.Beeps(), 1);
    EXPECT_TRUE(rig.search.wrapPending);
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.editor.GetSelectionStart(), 0);
    EXPECT_EQ(rig.editor.GetSelectionEnd(), 2);
    EXPECT_EQ(rig.prompt.Beeps(), 1);
}

TEST(LastSearchFindNext, FindPreviousAfterAFailureSearchesBackFromTheCaret) {
    SearchRig rig;
    rig.editor.GotoPosition(11);
    rig.search.FindNext(&rig.editor, false, rig.prompt); // nothing after position 11
    EXPECT_EQ(rig.prompt.Beeps(), 1);
    rig.editor.GotoPosition(8);
    // Searching back from 8 reaches the match at 5. The pending wrap is dropped, since otherwise
    // the search would start at the end and find 10.
    rig.search.FindNext(&rig.editor, true, rig.prompt);
    // Backwards from the caret, not from the end of the text.
    EXPECT_EQ(rig.editor.GetSelectionStart(), 5);
    EXPECT_FALSE(rig.search.wrapPending);
    EXPECT_EQ(rig.prompt.Beeps(), 1);
}

TEST(LastSearchFindNext, BackwardsWrapsToTheEnd) {
    SearchRig rig;
    rig.search.backwards = true;
    rig.editor.GotoPosition(0);
    // Nothing lies before position 0, so the first call beeps and the second starts from the end
    // of the text.
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.prompt.Beeps(), 1);
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.editor.GetSelectionStart(), 10);
}

TEST(LastSearchFindNext, NothingWithoutEditorOrSearch) {
    SearchRig rig;
    // The search is still active here, so this call checks the missing editor alone; the later one
    // checks the missing search with an editor present.
    rig.search.FindNext(nullptr, false, rig.prompt);
    rig.search.kind = 0;
    rig.search.FindNext(&rig.editor, false, rig.prompt);
    EXPECT_EQ(rig.prompt.Beeps(), 0);
    EXPECT_EQ(rig.Caret(), 0);
}
