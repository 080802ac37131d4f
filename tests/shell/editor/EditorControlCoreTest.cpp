/*
 * Drives the editor control's shared behaviour through a fake control and checks what a user or a
 * listener would see. Most tests load a text, place the caret or selection, call one operation and
 * read back text, positions, markers or indicators. Positions belong to the control, while byte
 * columns count the bytes of the original text, so tests with high bytes convert between the two.
 * Listeners receive notifications synchronously while an edit runs, and one of them changes an
 * insertion before it takes place.
 */
#include "shell/editor/EditorLexerChoice.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Keeps only the codes, in order of arrival, which is enough to check which notifications came and
// in what sequence.
class Recorder : public IEditorListener {
public:
    void OnEditorNotification(const EditorNotification& n) override { codes.push_back(n.code); }
    std::vector<int> codes;
};

TEST(EditorControl, LexerAndFoldProperties) {
    FakeEditorControl editor;
    // An unknown name reports false and leaves no lexer, yet the language name is still "cpp".
    EXPECT_FALSE(editor.SetLexerForFile("MAKEFILE"));
    EXPECT_EQ(editor.Lexer(), EditorLexerNone);
    EXPECT_EQ(editor.GetLanguageName(), "cpp");
    EXPECT_TRUE(editor.SetLexerForFile("x.i24"));
    EXPECT_EQ(editor.Lexer(), EditorLexerAsm);
    EXPECT_EQ(editor.GetLanguageName(), "wyx");
    EXPECT_EQ(editor.Property("fold"), "1");
    EXPECT_EQ(editor.Property("fold.highlight.colour"), "#00C0C0");
    EXPECT_EQ(editor.Property("lexer.cpp.track.preprocessor"), "0");
}

TEST(EditorControl, SystemMarkersAndTagImages) {
    FakeEditorControl editor;
    EXPECT_EQ(editor.MarkerSymbol(EditorMarker::KyvBreakpoint), EditorMarkerSymbol::Circle);
    EXPECT_EQ(editor.MarkerSymbol(EditorMarker::FolderEnd), EditorMarkerSymbol::BoxPlusConnected);
    EXPECT_EQ(editor.MarkerSymbol(31), EditorMarkerSymbol::BoxMinus);
    const std::vector<std::string>& tagA = editor.MarkerPixmap(EditorMarker::TagA);
    // The image is in XPM form: one header, four colours and sixteen rows. The header "16 16 4 1"
    // gives width, height, number of colours and characters per pixel, so the pixel rows start at
    // index 5.
    ASSERT_EQ(tagA.size(), 1u + 4u + 16u);
    EXPECT_EQ(tagA[0], "16 16 4 1");
    // The colour key is the first character, here a blank, which makes blanks in the rows
    // transparent.
    EXPECT_EQ(tagA[1], "  c None");
    EXPECT_EQ(tagA[2], "# c #000000");
    EXPECT_EQ(tagA[3], "y c #FFFF00");
    EXPECT_EQ(tagA[4], "b c #0000FF");
    EXPECT_EQ(tagA[5], std::string(16, ' '));
    EXPECT_EQ(tagA[5 + 3], "   #####        ");
    EXPECT_EQ(tagA[5 + 12], "####   ####     ");
    EXPECT_EQ(editor.MarkerPixmap(EditorMarker::TagB)[5 + 7], "#yyyyyy## bbbbbb");
}

TEST(EditorControl, LineNumberMarginIsSetOncePerChange) {
    FakeEditorControl editor;
    editor.SetText(std::string(1234, '\n'));
    EXPECT_EQ(editor.GetLineCount(), 5); // 1235 lines: four digits, plus one
    const int before = editor.MarginWidthCalls();
    editor.SetLineNumberMarginWidth(true);
    editor.SetLineNumberMarginWidth(true);
    // The second identical call must not reach the control again; only the first one counts.
    EXPECT_EQ(editor.MarginWidthCalls(), before + 1);
    // Five characters of 8 pixels each, plus 4 pixels.
    EXPECT_EQ(editor.MarginWidth(0), 5 * 8 + 4);
    editor.SetLineNumberMarginWidth(false);
    EXPECT_EQ(editor.MarginWidth(0), 0);
    editor.SetFoldMarginWidth(true);
    EXPECT_EQ(editor.MarginWidth(2), 16);
}

TEST(EditorControl, FindForwardStopsAtTheLastMatchAndKeepsTheCaret) {
    FakeEditorControl editor;
    editor.SetText("abc x abc y");
    EXPECT_TRUE(editor.FindForward("abc"));
    EXPECT_EQ(editor.GetSelectionStart(), 0);
    EXPECT_TRUE(editor.FindForward("abc"));
    EXPECT_EQ(editor.GetSelectionStart(), 6);
    EXPECT_EQ(editor.GetSelectionEnd(), 9);
    // No match follows position 9, so the search fails without wrapping around, and the selection
    // 6 to 9 remains.
    EXPECT_FALSE(editor.FindForward("abc"));
    EXPECT_EQ(editor.GetCurrentPosition(), 9);
    EXPECT_EQ(editor.GetSelectionStart(), 6);
    EXPECT_FALSE(editor.FindForward(""));
}

TEST(EditorControl, FindBackwardFromTheSelection) {
    FakeEditorControl editor;
    editor.SetText("abc x abc y");
    // The search starts at the end of the text. The next one starts from the selection at 6, which
    // leads to the match at 0 and not to the same one again.
    editor.GotoPosition(11);
    EXPECT_TRUE(editor.FindBackward("ABC")); // no match-case flag
    EXPECT_EQ(editor.GetSelectionStart(), 6);
    EXPECT_TRUE(editor.FindBackward("abc"));
    EXPECT_EQ(editor.GetSelectionStart(), 0);
    EXPECT_FALSE(editor.FindBackward("abc"));
    // The flag stays set on the control, so the same search that matched before now finds nothing.
    editor.SetSearchFlags(EditorSearch::MatchCase);
    editor.GotoPosition(11);
    EXPECT_FALSE(editor.FindBackward("ABC"));
}

TEST(EditorControl, FindWithHighBytes) {
    FakeEditorControl editor;
    // The match begins at byte 6 of the original text. The test compares byte columns and converts
    // back instead of naming a position, so it holds however many bytes the control uses for a
    // high character.
    editor.SetText("x \xE9t\xE9 \xC0y");
    ASSERT_TRUE(editor.FindForward("\xC0y"));
    EXPECT_EQ(editor.GetSelectedText(), "\xC0y");
    EXPECT_EQ(editor.ByteColumnFromPosition(editor.GetSelectionStart()), 6);
    EXPECT_EQ(editor.PositionFromByteColumn(0, 6), editor.GetSelectionStart());
}

TEST(EditorControl, ReplaceAllInSelectionWithLongerTextStaysInTheSelection) {
    FakeEditorControl editor;
    editor.SetText("a a a a");
    editor.SetSelection(2, 5); // "a a" in the middle
    // Each replacement adds two characters, so the selection's end moves from 5 to 9. The first
    // and last "a" lie outside and stay.
    EXPECT_EQ(editor.ReplaceAll("a", "aaa", true), 2);
    EXPECT_EQ(editor.ControlText(), "a aaa aaa a");
    EXPECT_EQ(editor.GetSelectionStart(), 2);
    EXPECT_EQ(editor.GetSelectionEnd(), 9);
}

TEST(EditorControl, ReplaceAllInSelectionEndingInAMatch) {
    FakeEditorControl editor;
    editor.SetText("xx ab ab ab");
    // The selection ends exactly where the second "ab" ends, so that match still counts. The
    // replacement contains the search text, so a search that went over it again would find more
    // than two.
    editor.SetSelection(3, 8);
    EXPECT_EQ(editor.ReplaceAll("ab", "abab", true), 2);
    EXPECT_EQ(editor.ControlText(), "xx abab abab ab");
    EXPECT_EQ(editor.GetSelectedText(), "abab abab");
}

TEST(EditorControl, ReplaceAllInTheWholeText) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        int count;
        const char* result;
    };
    // Replaced text is not searched again: "aaaa" has two separate matches of "aa" and ends as
    // "aa", not "a". An empty search text replaces nothing. In the last case one high byte becomes
    // two, and the text read back is in the same bytes that were set.
    const Case cases[] = {
        {"a.a.a", "a", "aa", 3, "aa.aa.aa"},
        {"aaaa", "aa", "a", 2, "aa"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"a\xE9"
         "b\xE9",
         "\xE9", "\xC0\xC0", 2,
         "a\xC0\xC0"
         "b\xC0\xC0"},
    };
    for (const Case& c : cases) {
        FakeEditorControl editor;
        editor.SetText(c.text);
        EXPECT_EQ(editor.ReplaceAll(c.search, c.replacement, false), c.count) << c.text;
        std::string text;
        editor.GetTextString(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(EditorControl, ReplaceSelection) {
    FakeEditorControl editor;
    editor.SetText("one two");
    editor.SetSelection(4, 7);
    editor.ReplaceSelection("three");
    EXPECT_EQ(editor.ControlText(), "one three");
}

TEST(EditorControl, BraceMatching) {
    FakeEditorControl editor;
    editor.SetText("f(a[1]) [");
    editor.GotoPosition(7); // just after ')'
    editor.MatchBraces();
    // The brace before the caret, at 6, is paired with the one at 1, and the square brackets
    // between them are passed over.
    EXPECT_EQ(editor.BraceHighlight(), std::make_pair(6, 1));
    // The caret touches the bracket from the left this time, so the brace after the caret is
    // looked at as well.
    editor.GotoPosition(8); // before the unmatched '['
    editor.MatchBraces();
    EXPECT_EQ(editor.BadBrace(), 8);
    // With no brace beside the caret, the old highlight has to be removed, which the pair of -1
    // shows.
    editor.GotoPosition(0);
    editor.MatchBraces();
    EXPECT_EQ(editor.BraceHighlight(), std::make_pair(-1, -1));
}

TEST(EditorControl, WordHighlightMarksWholeWordsOnly) {
    FakeEditorControl editor;
    editor.SetText("ab abc ab_ AB ab");
    editor.HighlightWord("ab");
    // One value for each character. Columns 0, 1, 11, 12, 14 and 15 are marked: "AB" counts
    // because case is ignored, while "abc" and "ab_" are longer words, the underscore being a word
    // character.
    const bool expected[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(editor.IndicatorAt(EditorWordIndicator, i), expected[i]) << i;
    editor.ClearWordHighlight();
    EXPECT_FALSE(editor.IndicatorAt(EditorWordIndicator, 0));
    // An empty word marks nothing, rather than matching everywhere.
    editor.HighlightWord("");
    EXPECT_FALSE(editor.IndicatorAt(EditorWordIndicator, 0));
}

TEST(EditorControl, MarkersFollowTheirLinesAndKeys) {
    FakeEditorControl editor;
    editor.SetText("l0\nl1\nl2\nl3\n");
    editor.AddMarker(2, 100, EditorMarker::KyvBreakpoint);
    editor.AddMarker(2, 101, EditorMarker::KyvBreakpoint); // same line: the key changes
    // Another marker on the same line has a record of its own and does not disturb key 101.
    editor.AddMarker(2, 200, EditorMarker::WyxBreakpointOther);
    EXPECT_EQ(editor.FindMarkerLine(100, EditorMarker::KyvBreakpoint), -1);
    EXPECT_EQ(editor.FindMarkerLine(101, EditorMarker::KyvBreakpoint), 2);
    // A line inserted above moves the marked line from 2 to 3, and the lookup by key must follow
    // it.
    editor.GotoPosition(0);
    editor.TypeText("new\n");
    EXPECT_EQ(editor.FindMarkerLine(101, EditorMarker::KyvBreakpoint), 3);
    // Deleting one marker leaves the other marker's record on the same line alone.
    editor.DeleteMarker(3, EditorMarker::KyvBreakpoint);
    EXPECT_EQ(editor.FindMarkerLine(101, EditorMarker::KyvBreakpoint), -1);
    EXPECT_EQ(editor.FindMarkerLine(200, EditorMarker::WyxBreakpointOther), 3);
    // Line -1 removes this marker wherever it stands.
    editor.DeleteMarker(-1, EditorMarker::WyxBreakpointOther);
    EXPECT_EQ(editor.FindMarkerLine(200, EditorMarker::WyxBreakpointOther), -1);
    EXPECT_EQ(editor.MarkersOnLine(3), 0u);
}

TEST(EditorControl, BookmarksAreOneBased) {
    FakeEditorControl editor;
    editor.SetText("0\n1\n2\n3\n4\n");
    editor.MarkerAdd(2);
    editor.MarkerAdd(4);
    EXPECT_TRUE(editor.MarkerGet(2));
    EXPECT_EQ(editor.MarkersOnLine(1), 1u);
    editor.GotoLine(2); // caret on the first bookmark
    EXPECT_TRUE(editor.GotoNextMarker(-1));
    EXPECT_EQ(editor.GetCurrentLine(), 3);
    EXPECT_FALSE(editor.GotoNextMarker(-1));
    EXPECT_TRUE(editor.GotoPreviousMarker(-1));
    EXPECT_EQ(editor.GetCurrentLine(), 1);
    EXPECT_FALSE(editor.GotoPreviousMarker(-1));
    editor.MarkerDelete(2);
    // The second call meets a line whose bookmark is already gone.
    editor.MarkerDelete(2);
    EXPECT_FALSE(editor.MarkerGet(2));
}

TEST(EditorControl, SingleMarkerIsCentred) {
    FakeEditorControl editor;
    editor.SetLinesOnScreen(10);
    editor.SetText(std::string(100, '\n'));
    editor.SetSingleMarker(EditorMarker::LocatedLine, 50);
    editor.SetSingleMarker(EditorMarker::LocatedLine, 60);
    EXPECT_EQ(editor.MarkersOnLine(50), 0u);
    EXPECT_EQ(editor.MarkersOnLine(60), 1u << EditorMarker::LocatedLine);
    // Half of the 10 visible lines stand above the marked one: 60 - 5 = 55.
    EXPECT_EQ(editor.FirstVisibleLine(), 55);
    EXPECT_EQ(editor.GetCurrentLine(), 60);
    editor.SetSingleMarker(EditorMarker::LocatedLine, -1);
    EXPECT_EQ(editor.MarkersOnLine(60), 0u);
}

TEST(EditorControl, SavePointNotifications) {
    FakeEditorControl editor;
    Recorder recorder;
    editor.SetListener(&recorder);
    editor.TypeText("x");
    EditorNotification moved;
    moved.code = EditorNotify::MouseMoved;
    editor.SendNotification(moved);
    // One typed character gives three notifications in this order, the save point first, and the
    // one sent by hand is passed on after them.
    const std::vector<int> expected = {EditorNotify::SavePointLeft, EditorNotify::Modified, EditorNotify::CharAdded,
                                       EditorNotify::MouseMoved};
    EXPECT_EQ(recorder.codes, expected);
}

// What the source view does for automatic indentation: on the insert check of a line feed,
// insert the caret line's leading blanks after it.
class Indenter : public IEditorListener {
public:
    explicit Indenter(IEditorControl& editor) : editor_(editor) {}
    void OnEditorNotification(const EditorNotification& n) override {
        // Only the check before a lone line feed is handled. The changed text starts with a line
        // feed but is longer when blanks follow.
        if (n.code != EditorNotify::Modified || !(n.modificationType & EditorModification::InsertCheck) ||
            n.text != "\n")
            return;
        const std::string line = editor_.GetLine(editor_.GetCurrentLine());
        // A last line of blanks alone has no other character; the search then gives npos and
        // substr takes the whole line, which is just the indentation wanted.
        editor_.ChangeInsertion("\n" + line.substr(0, line.find_first_not_of(" \t")));
    }

private:
    IEditorControl& editor_;
};

TEST(EditorControl, InsertCheckLetsTheListenerChangeTheInsertion) {
    FakeEditorControl editor;
    editor.SetText("    \xE9x");
    editor.GotoPosition(editor.PositionFromByteColumn(0, 6));
    Indenter indenter(editor);
    editor.SetListener(&indenter);
    // Without the check in the mask the listener is not asked, so this line feed brings no blanks.
    editor.TypeText("\n"); // reported only once the mask asks for it
    editor.SetModEventMask(EditorModification::InsertText | EditorModification::DeleteText |
                           EditorModification::InsertCheck);
    // The caret is now on the empty second line, so there are no blanks to copy and a bare line
    // feed is right.
    editor.TypeText("\n");
    std::string text;
    editor.GetTextString(text);
    EXPECT_EQ(text, "    \xE9x\n\n");
    // One undo for each line feed brings back the single line.
    editor.Undo();
    editor.Undo();
    // Column 5 lies between the high character and "x". The four leading blanks go in front of
    // "x", and the caret ends up after them at column 4.
    editor.GotoPosition(editor.PositionFromByteColumn(0, 5));
    editor.TypeText("\n");
    editor.GetTextString(text);
    EXPECT_EQ(text, "    \xE9\n    x");
    EXPECT_EQ(editor.GetCurrentLine(), 1);
    EXPECT_EQ(editor.ByteColumnFromPosition(editor.GetCurrentPosition()), 4);
    // The indenter is declared after the editor and so is destroyed first; detaching it keeps the
    // editor from holding a dead listener.
    editor.SetListener(nullptr);
}

TEST(EditorControl, WordsLinesAndPoints) {
    FakeEditorControl editor;
    editor.SetText("ld  r\xE9g1, (x)\nnext");
    // Column 6 lies inside the word that covers columns 4 to 7. The high byte at 5 is part of the
    // word, so the start is 4 and the end is 8.
    const int inWord = editor.PositionFromByteColumn(0, 6);
    EXPECT_EQ(editor.ByteColumnFromPosition(editor.WordStartPosition(inWord, true)), 4);
    EXPECT_EQ(editor.ByteColumnFromPosition(editor.WordEndPosition(inWord, true)), 8);
    // With false, the run of blanks from column 2 counts as one stretch and ends where the word
    // begins at 4.
    EXPECT_EQ(editor.WordEndPosition(editor.PositionFromByteColumn(0, 2), false), editor.PositionFromByteColumn(0, 4));
    EXPECT_EQ(editor.GetLine(0), "ld  r\xE9g1, (x)\n");
    // 13 characters plus the line feed, with the high character counted once.
    EXPECT_EQ(editor.LineLength(0), 14);
    EXPECT_EQ(editor.GetLine(1), "next");
    // A line beyond the last gives an empty text.
    EXPECT_EQ(editor.GetLine(2), "");
    // Margins 16 pixels wide, characters 8 x 16.
    EXPECT_EQ(editor.PositionFromPointClose(16 + 8 * 5, 3), editor.PositionFromByteColumn(0, 5));
    EXPECT_EQ(editor.PositionFromPointClose(16 + 8 * 2, 16), editor.PositionFromByteColumn(1, 2));
    // 4 pixels from the left is still in the margin, and the next call points far behind the
    // line's end. Neither is close to a character.
    EXPECT_EQ(editor.PositionFromPointClose(4, 3), -1);
    EXPECT_EQ(editor.PositionFromPointClose(16 + 8 * 40, 3), -1);
    editor.GotoPosition(editor.PositionFromByteColumn(0, 6));
    // The whole high character goes in one step, even where the control stores it in more than one
    // byte.
    editor.DeleteBack();
    EXPECT_EQ(editor.GetLine(0), "ld  rg1, (x)\n");
}

TEST(EditorControl, CompletionListState) {
    FakeEditorControl editor;
    Recorder recorder;
    editor.SetListener(&recorder);
    // The items arrive as one string, so the separator is set before the list is shown.
    editor.AutoCSetSeparator('\n');
    editor.AutoCShow(2, "memcpy\nmemset");
    EXPECT_TRUE(editor.AutoCActive());
    EXPECT_EQ(editor.AutoC().items, "memcpy\nmemset");
    EXPECT_EQ(editor.AutoC().separator, '\n');
    editor.AutoCCancel();
    EXPECT_FALSE(editor.AutoCActive());
    // Showing the list sends nothing; the only notification comes from cancelling it.
    EXPECT_EQ(recorder.codes, std::vector<int>{EditorNotify::AutoCCancelled});
    editor.SetListener(nullptr);
}

} // namespace
} // namespace qor
