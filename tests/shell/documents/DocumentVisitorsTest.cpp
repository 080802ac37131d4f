// The walks over documents and views, the generic editor view, the engines' view of the open
// documents and the source line reader over it.
#include "shell/documents/DocumentVisitors.h"
#include "buildsys/SourceLineReader.h"
#include "shell/documents/EditorTextHelpers.h"
#include "shell/documents/ShellDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor {
namespace {

using test::FakeDocumentWindows;
using test::FaultySourceFiles;
using test::RecordingDocumentFrame;
using test::ScriptedViewDialogs;

// The order of the members matters. `windows` is built from `files`, `prompt` and `dialogs`, and
// `documents` from those and `frame`, so each must be declared before its users. Destruction runs
// the other way, and the documents go first.
struct Documents : ::testing::Test {
    std::string dir = ::qor::test::ScratchFolder();
    RecordingDocumentFrame frame;
    ScriptedPrompt prompt;
    FaultySourceFiles files;
    ScriptedViewDialogs dialogs;
    FakeDocumentWindows windows{files, prompt, dialogs};
    CQorMultiDocTemplate documents{frame, windows, prompt, files};

    CQorDoc& Open(const std::string& name, const std::string& bytes = "one\r\ntwo\r\n") {
        // Binary mode keeps the line ends exactly as given. The stream is a temporary, closed at
        // the end of this statement, so the bytes are on disk before the document is opened.
        std::ofstream(dir + name, std::ios::binary) << bytes;
        CQorDoc* document = documents.OpenDocumentFile(dir + name);
        EXPECT_NE(document, nullptr) << name;
        return *document;
    }
    FakeEditorControl& Editor(CQorDoc& document) { return windows.Editor(document); }
    CScintillamfcView& View(CQorDoc& document) { return *document.GetFirstView(); }
};

// Records the titles of the documents it visits; stops at `stopAt`.
struct TitleVisitor : QorViewEnum {
    std::string stopAt;
    std::vector<std::string> visited;
    // Returning true ends the walk. The title is recorded before the comparison, so the document
    // that stops the walk is in the list too.
    bool VisitDocument(CQorDoc& document) override {
        visited.push_back(document.Title());
        return document.Title() == stopAt;
    }
};

TEST_F(Documents, AnnotationsGoUnderTheirOneBasedLine) {
    CQorDoc& document = Open("a.s");
    document.AddAnnotation(0, 'E', "nowhere");
    EXPECT_EQ(Editor(document).Annotation(-1), "");
    EXPECT_EQ(Editor(document).Annotation(0), "");
    document.AddAnnotation(1, 'E', "error");
    document.AddAnnotation(2, 'W', "warning");
    document.AddAnnotation(3, 'I', "other");
    EXPECT_EQ(Editor(document).Annotation(0), "31:error");
    EXPECT_EQ(Editor(document).Annotation(1), "30:warning");
    EXPECT_EQ(Editor(document).Annotation(2), "29:other");
    document.ResetAnnotations();
    EXPECT_EQ(Editor(document).Annotation(0), "");
}

TEST_F(Documents, WalksVisitInOrderAndStopAtTheFirstTrue) {
    TitleVisitor none;
    // With no documents open the visitor is not called.
    ForEachQorDoc(documents, none);
    EXPECT_TRUE(none.visited.empty());

    Open("a.s");
    Open("b.s");
    Open("c.s");
    TitleVisitor visitor;
    visitor.stopAt = "b.s";
    ForEachQorDoc(documents, visitor);
    EXPECT_EQ(visitor.visited, (std::vector<std::string>{"a.s", "b.s"}));
}

TEST_F(Documents, ListingVisitorsPassOverSources) {
    // These two names decide which listings belong to the program. app.lst matches the output
    // image and prog.lst the program name, while other.lst matches neither and is passed over, as
    // is the source app.s.
    frame.outputImage = "app";
    frame.programName = "prog";
    Open("app.s");
    Open("app.lst");
    Open("prog.lst");
    Open("other.lst");
    struct Listings : QorLstEnum {
        std::vector<std::string> seen;
        bool VisitView(CScintillamfcView& view) override {
            seen.push_back(view.Document().Title());
            // False lets the walk go on, so both matching listings are collected in opening order.
            return false;
        }
    } visitor;
    ForEachQorDoc(documents, visitor);
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"app.lst", "prog.lst"}));
}

TEST_F(Documents, AVisitorMayCloseDocumentsDuringTheWalk) {
    Open("a.s");
    Open("b.s");
    Open("c.s");
    struct Closer : QorViewEnum {
        std::vector<std::string> visited;
        CQorMultiDocTemplate* documents = nullptr;
        bool VisitDocument(CQorDoc& document) override {
            visited.push_back(document.Title());
            if (document.Title() == "a.s") {
                // Closes itself and the next one; the walk goes on with "c.s".
                CQorDoc* next = documents->Documents()[1];
                EXPECT_TRUE(document.Close());
                EXPECT_TRUE(next->Close());
                // Nothing may touch `document` after it has closed. Returning false at once hands
                // control back to a walk that must cope with both the current and the next
                // document being gone.
                return false;
            }
            // Only c.s gets here, since b.s was closed before its turn. The view walk leads to
            // `VisitView` below, which closes the document whose views are being walked.
            return document.ForEachView(*this);
        }
        bool VisitView(CScintillamfcView& view) override {
            EXPECT_TRUE(view.Document().Close()); // from inside its own view walk
            return false;
        }
    } closer;
    closer.documents = &documents;
    ForEachQorDoc(documents, closer);
    // b.s is missing because the walk skips documents that closed after it began. It must neither
    // visit them nor stop early on their account.
    EXPECT_EQ(closer.visited, (std::vector<std::string>{"a.s", "c.s"}));
    EXPECT_EQ(documents.Count(), 0u);
    EXPECT_EQ(windows.WindowCount(), 0u);
}

TEST_F(Documents, MarkersOfOneNumberAreClearedInEveryView) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    for (CQorDoc* document : {&a, &b}) {
        Editor(*document).AddMarker(0, 7, EditorMarker::LocatedLine);
        Editor(*document).AddMarker(1, 8, EditorMarker::KyvBreakpoint);
    }
    ClearAllViewMarkerEnum clear(EditorMarker::LocatedLine);
    ForEachQorDoc(documents, clear);
    for (CQorDoc* document : {&a, &b}) {
        EXPECT_EQ(Editor(*document).FindMarkerLine(7, EditorMarker::LocatedLine), -1);
        EXPECT_EQ(Editor(*document).FindMarkerLine(8, EditorMarker::KyvBreakpoint), 1);
    }
}

TEST_F(Documents, DoubleClickMarksTheWordUntilTheNextChange) {
    CQorDoc& document = Open("w.s", "ab x ab\r\n");
    FakeEditorControl& editor = Editor(document);
    // The selection covers the first "ab". The double click then marks every occurrence of that
    // word, here at positions 0 and 5.
    editor.SetSelection(0, 2);
    EditorNotification click;
    click.code = EditorNotify::DoubleClick;
    editor.SendNotification(click);
    EXPECT_TRUE(editor.IndicatorAt(EditorWordIndicator, 0));
    EXPECT_TRUE(editor.IndicatorAt(EditorWordIndicator, 5));
    // The "y" goes in at position 3, which pushes the second "ab" from 5 to 6. Position 6 is
    // therefore the one to check for a leftover mark.
    editor.GotoPosition(3);
    editor.TypeText("y");
    EXPECT_FALSE(editor.IndicatorAt(EditorWordIndicator, 0));
    EXPECT_FALSE(editor.IndicatorAt(EditorWordIndicator, 6));
}

TEST_F(Documents, EditCommandsAndTheirEnableRules) {
    CQorDoc& document = Open("e.s", "text\r\n");
    CScintillamfcView& view = View(document);
    FakeEditorControl& editor = Editor(document);
    CommandRouter router;
    router.SetActiveView(&view);
    // A freshly loaded file has nothing to undo, and nothing has been copied yet, so Paste is off.
    // Cut is on even without a selection.
    EXPECT_FALSE(router.QueryState(cmd::EditUndo).enabled);
    EXPECT_FALSE(router.QueryState(cmd::EditPaste).enabled);
    EXPECT_TRUE(router.QueryState(cmd::EditCut).enabled);
    editor.TypeText("x");
    EXPECT_TRUE(router.QueryState(cmd::EditUndo).enabled);
    EXPECT_TRUE(router.Execute(cmd::EditUndo));
    // The control holds line ends as a single "\n", although the file was written with "\r\n".
    EXPECT_EQ(editor.ControlText(), "text\n");
    // Everything is selected first so that Copy has text to put where Paste looks for it. Paste
    // becomes enabled as a result.
    EXPECT_TRUE(router.Execute(cmd::EditSelectAll));
    EXPECT_TRUE(router.Execute(cmd::EditCopy));
    EXPECT_TRUE(router.QueryState(cmd::EditPaste).enabled);
    EXPECT_TRUE(router.Execute(cmd::EditFind)); // the generic view only beeps
    EXPECT_TRUE(router.Execute(cmd::ViewCommand7112));
    // One beep comes from Find and one from the command after it. Both count as handled, since
    // `Execute` returned true.
    EXPECT_EQ(prompt.Beeps(), 2);
    EXPECT_EQ(view.OvertypeText(), "");
    editor.SetOvertype(true);
    EXPECT_EQ(view.OvertypeText(), "OVR");
}

TEST_F(Documents, ViewCommands) {
    CQorDoc& document = Open("v.c", "one\ntwo\nthree\n");
    CScintillamfcView& view = View(document);
    FakeEditorControl& editor = Editor(document);
    CommandRouter router;
    router.SetActiveView(&view);

    // Bookmarks go on the line above the caret.
    editor.GotoPosition(editor.PositionFromLine(2));
    // The delete command is enabled only while the document has a bookmark, so its state changes
    // with the toggle below.
    EXPECT_FALSE(router.QueryState(cmd::ViewDeleteBookmark).enabled);
    router.Execute(cmd::ViewToggleBookmark);
    EXPECT_TRUE(editor.MarkerGet(2));
    EXPECT_TRUE(router.QueryState(cmd::ViewDeleteBookmark).enabled);
    router.Execute(cmd::ViewToggleBookmark);
    EXPECT_FALSE(editor.MarkerGet(2));

    // The fold and marker margins are shown from the start and the line numbers are not. Each
    // command flips its own margin.
    EXPECT_EQ(router.QueryState(cmd::ViewFoldMargin).check, 1);
    EXPECT_EQ(router.QueryState(cmd::ViewMarkerMargin).check, 1);
    router.Execute(cmd::ViewMarkerMargin);
    EXPECT_EQ(router.QueryState(cmd::ViewMarkerMargin).check, 0);
    EXPECT_EQ(router.QueryState(cmd::ViewLineNumbers).check, 0);
    router.Execute(cmd::ViewLineNumbers);
    EXPECT_EQ(router.QueryState(cmd::ViewLineNumbers).check, 1);

    router.Execute(cmd::ViewWordList); // cancelled
    // The dialog was filled with the default words before it was cancelled, so they are recorded
    // even though nothing was applied.
    EXPECT_EQ(dialogs.shownWords, WordListDefaultWords);
    dialogs.wordListOk = true;
    // The keyword set arrives as text and is turned into the number 3, the set in which the words
    // are then stored.
    dialogs.keywordSet = "3";
    dialogs.words = "alpha beta";
    router.Execute(cmd::ViewWordList);
    EXPECT_EQ(editor.Keywords(3), "alpha beta");

    // The size is in tenths of a point. 115 would be 11.5, and the editor takes whole points, so
    // the fraction is dropped and 11 is left.
    dialogs.font = ViewFontChoice{"Mono", 115, true, false, true};
    router.Execute(cmd::ViewFont);
    FakeEditorControl::StyleRecord style = editor.Style(0);
    EXPECT_EQ(style.face, "Mono");
    EXPECT_EQ(style.points, 11);
    EXPECT_TRUE(style.bold);
    EXPECT_TRUE(style.underline);
    dialogs.colour = 0x0000FF;
    // Style 0 is read again after this, because `style` is a copy taken before the colour changed.
    router.Execute(cmd::ViewForeground);
    EXPECT_EQ(editor.Style(0).fore, 0x0000FFu);
}

TEST_F(Documents, TheEnginesSeeTheOpenDocuments) {
    frame.outputImage = "app";
    CQorDoc& source = Open("s.s");
    Open("app.lst");
    Open("x.lis");
    ShellDocuments engines(documents);
    // The list follows the order of opening. app.lst counts as the program's listing because it
    // matches the output image, while x.lis is a listing of another kind.
    std::vector<OpenDocumentInfo> open = engines.OpenDocuments();
    ASSERT_EQ(open.size(), 3u);
    EXPECT_FALSE(open[0].IsListing());
    EXPECT_TRUE(open[1].appListing);
    EXPECT_TRUE(open[2].otherListing);
    // The engines know documents by path, not by reference. An empty path is the answer for a file
    // that is not open.
    EXPECT_EQ(engines.FindDocument(dir + "s.s"), source.Path());
    EXPECT_EQ(engines.FindDocument(dir + "none.s"), "");

    engines.AddMarker(source.Path(), 1, 5, EditorMarker::KyvBreakpoint);
    EXPECT_EQ(engines.FindMarkerLine(source.Path(), 5, EditorMarker::KyvBreakpoint), 1);
    // The call names -1 where a marker number would go, and marker 5 is gone afterwards, so -1
    // does not limit the deletion to one number.
    engines.DeleteMarker(source.Path(), -1, EditorMarker::KyvBreakpoint);
    EXPECT_EQ(engines.FindMarkerLine(source.Path(), 5, EditorMarker::KyvBreakpoint), -1);
    engines.SetReadOnly(source.Path(), true);
    EXPECT_TRUE(Editor(source).GetReadOnly());

    // The engine made the editor read-only above, so that is undone before typing. The typed text
    // is what gives `AutoSave` something to save.
    Editor(source).SetReadOnly(false);
    Editor(source).TypeText("x");
    EXPECT_TRUE(engines.AutoSave(source.Path()));
    EXPECT_FALSE(source.IsModified());
    EXPECT_TRUE(engines.CloseDocument(source.Path()));
    // A second close returns false because no open document has this path any more. The path is
    // built from `dir`, since `source` refers to a document that is already closed.
    EXPECT_FALSE(engines.CloseDocument(dir + "s.s"));
    EXPECT_TRUE(engines.OpenDocument(dir + "s.s"));
    EXPECT_FALSE(engines.OpenDocument(dir + "none.s"));
}

TEST_F(Documents, SourceLineReaderPrefersTheEditorText) {
    CQorDoc& document = Open("r.s", "first  \r\n \t \r\nthird\r\n");
    FakeEditorControl& editor = Editor(document);
    editor.GotoPosition(0);
    // This change exists only in the editor. The file on disk still begins with "first", so "new
    // first" can have come only from the open document.
    editor.TypeText("new ");
    ShellDocuments engines(documents);
    SourceLineReader reader(engines);
    ASSERT_TRUE(reader.Open(dir + "r.s"));
    std::vector<std::string> lines;
    std::string line;
    while (reader.NextLine(line))
        lines.push_back(line);
    // Lines from the editor lose their trailing blanks, so the line of a space and a tab comes out
    // empty. The last entry is the empty line after the final line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"new first", "", "third", ""}));
    EXPECT_FALSE(reader.NextLine(line));

    // Closed, the file is read from disk, trailing blanks and all.
    prompt.Answer(PromptNo);
    ASSERT_TRUE(document.Close());
    // A reset reader has no lines until `Open` succeeds again.
    reader.Reset();
    EXPECT_FALSE(reader.NextLine(line));
    ASSERT_TRUE(reader.Open(dir + "r.s"));
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, "first  ");
    // The count covers the whole file though only one line has been read. It is 3 here and not 4,
    // because the disk text gives no empty line after its final line end.
    EXPECT_EQ(reader.LineCount(), 3u);
    // A failed `Open` also drops the earlier file: two lines of r.s were still unread, yet the
    // next read returns false.
    EXPECT_FALSE(reader.Open(dir + "unreadable.s"));
    EXPECT_FALSE(reader.NextLine(line));
}

TEST_F(Documents, EditorTextHelpers) {
    CQorDoc& document = Open("h.s", "abcdef\r\nxy\r\n");
    CScintillamfcView& view = View(document);
    char buffer[8];
    // The size includes the terminating zero, so 4 leaves room for three characters. The result
    // counts characters without the zero.
    EXPECT_EQ(EditorGetLineBuffer(view, 0, buffer, 4), 3u);
    EXPECT_STREQ(buffer, "abc");
    // Six letters and the "\n" make 7, which with the zero exactly fills the 8 bytes. A size of 0
    // leaves no room even for the zero, and the result is 0.
    EXPECT_EQ(EditorGetLineBuffer(view, 0, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "abcdef\n");
    EXPECT_EQ(EditorGetLineBuffer(view, 0, buffer, 0), 0u);
    EXPECT_EQ(EditorGetLine(view, 1), "xy\n");

    // The ends are given in reverse, anchor 9 and caret 8, and read back in ascending order.
    EditorSetSelection(view, 9, 8);
    int start = 0, end = 0;
    EditorGetSelection(view, start, end);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 9);
    EXPECT_EQ(EditorLineFromPosition(view, -1), 1);
    EXPECT_EQ(EditorLineFromPosition(view, 2), 0);
    // With equal ends the selection is empty, and both values come back as the caret position.
    EditorSetSelection(view, 3, 3);
    EditorGetSelection(view, start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
}

} // namespace
} // namespace qor
