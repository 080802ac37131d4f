// The editor's context menu: the entries each state offers, the include name around a word, and
// the watch expression the debugger entries use.
#include "shell/documents/SourceContextMenu.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Flattens a menu to one string per entry, with "-" for a separator whatever text it holds, so
// that a single vector comparison checks the texts, their order and the grouping together.
std::vector<std::string> Texts(const std::vector<PopupItem>& menu) {
    std::vector<std::string> texts;
    for (const PopupItem& item : menu)
        texts.push_back(item.kind == PopupItem::Kind::Separator ? "-" : item.text);
    return texts;
}

// Compares whole texts, ampersands included: "Cut" would not find "Cu&t". An EXPECT_FALSE on the
// result also passes for a misspelt text, so the strings must stay identical to those the menu
// builds.
bool Offers(const std::vector<PopupItem>& menu, const std::string& text) {
    const std::vector<std::string> texts = Texts(menu);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(SourceContextMenu, ProjectEntriesWithIncludeFile) {
    SourceMenuState s;
    s.projectOpen = true;
    s.word = "stdio";
    // 10 and 15 bound "stdio" in the line, the end being one past its last letter. The result
    // "stdio.h" appears only in the last entry, "Open File stdio.h"; the other entries use the
    // bare word.
    s.includeName = IncludeNameAround("#include <stdio.h>", 10, 15, "stdio");
    s.watchExpression = "stdio";
    s.libraryInfo = true;
    s.libraryHeader = true;
    EXPECT_EQ(Texts(SourceContextMenu(s)),
              (std::vector<std::string>{"&Paste", "-", "Set/Reset Tag A", "Set/Reset Tag B", "Goto Tag A", "Goto Tag B",
                                        "-", "Show next statement", "Run to cursor", "Step out", "-", "Memory View...",
                                        "Add stdio to Watch", "Open Info on stdio", "Locate stdio in Header",
                                        "Find stdio in all project files", "Find stdio in active project files",
                                        "Find stdio in all system includes", "Open File stdio.h"}));
}

TEST(SourceContextMenu, EntriesFollowTheState) {
    SourceMenuState listing;
    listing.listing = true;
    listing.hasSelection = true;
    listing.assemblerProjectLoaded = true;
    listing.wyxFlag = true;
    listing.word = "loop";
    const std::vector<PopupItem> menu = SourceContextMenu(listing);
    EXPECT_FALSE(Offers(menu, "Cu&t"));
    EXPECT_TRUE(Offers(menu, "&Copy"));
    EXPECT_FALSE(Offers(menu, "&Paste"));
    EXPECT_TRUE(Offers(menu, "Toggle SRC/LST"));
    EXPECT_TRUE(Offers(menu, "Show next Kyv statement"));
    EXPECT_TRUE(Offers(menu, "Kyv Run to cursor"));
    EXPECT_TRUE(Offers(menu, "Go to definition of loop"));
    EXPECT_TRUE(Offers(menu, "Quick Watch..."));
    EXPECT_TRUE(Offers(menu, "Add loop to Watch2"));

    SourceMenuState session;
    session.sessionRunning = true;
    session.hasSelection = true;
    // Cut and Paste are decided separately: here the selection brings Cut while Paste stays away.
    EXPECT_TRUE(Offers(SourceContextMenu(session), "Cu&t"));
    EXPECT_FALSE(Offers(SourceContextMenu(session), "&Paste"));
    EXPECT_FALSE(Offers(SourceContextMenu(session), "Quick Watch..."));
}

TEST(SourceContextMenu, IncludeNames) {
    // The offsets bound the word, end exclusive: in the second line "file" covers 18 to 21, so end
    // is 22. Only a name closed by its delimiter is widened to the full path. Without delimiters,
    // without an include, or with the closing ">" absent, the word itself comes back.
    const struct {
        std::string_view line;
        size_t start, end;
        const char* word;
        const char* name;
    } cases[] = {
        {"#include <stdio.h>", 10, 15, "stdio", "stdio.h"},
        {"#include \"sub/dir/file.inc\" ; x", 18, 22, "file", "sub/dir/file.inc"},
        {"\tINCLUDE ../lib/regs.inc", 16, 20, "regs", "regs"},
        {"x = a < b ? c : d", 12, 13, "c", "c"},
        {"#include <stdio.h", 10, 15, "stdio", "stdio"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncludeNameAround(c.line, c.start, c.end, c.word), c.name) << c.line;
}

TEST(SourceContextMenu, WatchExpressions) {
    // A word replaces the old expression only if it is not empty and shorter than 50 characters:
    // 49 is taken, while 50 keeps "old".
    EXPECT_EQ(NextWatchExpression("old", "count"), "count");
    EXPECT_EQ(NextWatchExpression("old", std::string(49, 'a')), std::string(49, 'a'));
    EXPECT_EQ(NextWatchExpression("old", std::string(50, 'a')), "old");
    EXPECT_EQ(NextWatchExpression("old", ""), "old");
    // With the flag set, the prefix number is 63 minus the third argument: 0 gives 63 and 15 gives
    // 48, while -1 gives "?". With the flag clear, a function name is appended after "@", and an
    // empty one leaves the expression unchanged.
    EXPECT_EQ(QualifyWatchExpression("acc", true, 0, ""), "'63:acc");
    EXPECT_EQ(QualifyWatchExpression("acc", true, 15, ""), "'48:acc");
    EXPECT_EQ(QualifyWatchExpression("acc", true, -1, ""), "'?:acc");
    EXPECT_EQ(QualifyWatchExpression("i", false, -1, "main"), "i@main");
    EXPECT_EQ(QualifyWatchExpression("g", false, -1, ""), "g");
}

} // namespace
} // namespace qor
