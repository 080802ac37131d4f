// TAG A and TAG B over fake editors: toggling, moving between files, going to a tag whose file
// was closed, tags read from the project file, and the four commands' rules.
#include "SourceViewTestSupport.h"

namespace qor {
namespace {

using DocumentTags = test::SourceViewWorld;

TEST_F(DocumentTags, ToggleTwiceOnOneLineClearsAndOnAnotherLineMoves) {
    CQorDoc& x = Open("x.s");
    CaretToLine(x, 2);
    EXPECT_TRUE(tagA.Toggle(View(x)));
    EXPECT_TRUE(HasMarker(x, 2, EditorMarker::TagA));
    EXPECT_EQ(tagA.Line(), 2);
    EXPECT_EQ(tagA.Path(), dir + "x.s");

    EXPECT_FALSE(tagA.Toggle(View(x)));
    EXPECT_FALSE(tagA.IsSet());
    EXPECT_TRUE(tagA.Path().empty());
    EXPECT_FALSE(HasMarker(x, 2, EditorMarker::TagA));

    EXPECT_TRUE(tagA.Toggle(View(x)));
    CaretToLine(x, 3);
    EXPECT_TRUE(tagA.Toggle(View(x)));
    EXPECT_FALSE(HasMarker(x, 2, EditorMarker::TagA));
    EXPECT_TRUE(HasMarker(x, 3, EditorMarker::TagA));
    EXPECT_EQ(tagA.Line(), 3);
}

TEST_F(DocumentTags, ATagToggledInOneFileLeavesTheOther) {
    CQorDoc& y = Open("y.s");
    CQorDoc& x = Open("x.s");
    CaretToLine(y, 1);
    tagA.Toggle(View(y));
    CaretToLine(x, 1);
    tagB.Toggle(View(x));
    // Tag A leaves y.s although x.s is the view being toggled, so the tag has to find the other
    // open document by its stored path. Tag B on the same line is left as it was.
    tagA.Toggle(View(x));
    EXPECT_EQ(Editor(y).MarkersOnLine(1), 0u);
    EXPECT_TRUE(HasMarker(x, 1, EditorMarker::TagA));
    EXPECT_TRUE(HasMarker(x, 1, EditorMarker::TagB)); // the other tag stays
    EXPECT_EQ(tagA.Path(), dir + "x.s");
}

TEST_F(DocumentTags, GotoReopensAClosedFileAtTheTagLine) {
    CQorDoc& b = Open("b.s");
    CQorDoc& other = Open("other.s");
    CaretToLine(b, 3);
    tagB.Toggle(View(b));
    // Closing the document takes its editor away but not the tag, which keeps its own path and
    // line. That is what `Goto` works from below.
    documents.CloseDocument(b);
    ASSERT_EQ(documents.FindDocument(dir + "b.s"), nullptr);

    ASSERT_TRUE(tagB.Goto());
    CQorDoc* reopened = documents.FindDocument(dir + "b.s");
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(HasMarker(*reopened, 3, EditorMarker::TagB));
    EXPECT_TRUE(HasMarker(*reopened, 3, EditorMarker::LocatedLine));
    EXPECT_EQ(Editor(*reopened).GetCurrentLine(), 3);
    EXPECT_TRUE(Editor(*reopened).HasFocus());
    // The reopened document also becomes the most recent one, ahead of other.s, which was active
    // until then.
    EXPECT_EQ(documents.Recent().Head(), reopened);
    EXPECT_EQ(Editor(other).MarkersOnLine(3), 0u);
}

TEST_F(DocumentTags, GotoFailsWhenUnsetOrTheFileIsGone) {
    EXPECT_FALSE(tagA.Goto());
    // `Set` takes any path without looking for the file, so the failure comes only in `Goto`. The
    // tag stays set afterwards, so a file that is absent for a while does not lose it.
    tagA.Set(dir + "missing.s", 4);
    EXPECT_FALSE(tagA.Goto());
    EXPECT_TRUE(tagA.IsSet());
}

TEST_F(DocumentTags, ATagFromTheProjectShowsWhenItsFileOpens) {
    Write("later.s", "a\nb\nc\n");
    // No document is open for this path yet, so there is no editor to mark. The marker appears
    // when the file is opened.
    tagA.Set(dir + "later.s", 2);
    CQorDoc& later = OpenPath(dir + "later.s");
    EXPECT_TRUE(HasMarker(later, 2, EditorMarker::TagA));

    // Setting it elsewhere takes the marker out of the open file.
    tagA.Set(dir + "elsewhere.s", 0);
    EXPECT_FALSE(HasMarker(later, 2, EditorMarker::TagA));
    tagA.Clear();
    EXPECT_FALSE(tagA.IsSet());
}

TEST_F(DocumentTags, TheProjectFileReadsAndWritesBothTags) {
    ProjectDocumentTags project(tagA, tagB);
    Write("later.s", "a\nb\nc\n");
    project.SetTag(1, dir + "later.s", 2);
    project.SetTag(2, dir + "later.s", 0); // no third tag
    EXPECT_FALSE(project.Tag(0).has_value());
    ASSERT_TRUE(project.Tag(1).has_value());
    EXPECT_EQ(project.Tag(1)->path, dir + "later.s");
    EXPECT_EQ(project.Tag(1)->line, 2);
    CQorDoc& later = OpenPath(dir + "later.s");
    EXPECT_TRUE(HasMarker(later, 2, EditorMarker::TagB));

    CaretToLine(later, 1);
    tagA.Toggle(View(later));
    EXPECT_EQ(project.Tag(0)->line, 1);
    // Clearing through the project empties both tags and also takes their markers out of files
    // that are open.
    project.ClearTags();
    EXPECT_FALSE(project.Tag(0) || project.Tag(1));
    EXPECT_FALSE(HasMarker(later, 2, EditorMarker::TagB));
}

TEST_F(DocumentTags, CommandsActOnTheActiveViewAndFollowTheTags) {
    CommandTable table;
    CQorView* activeView = nullptr;
    // The lambda holds `activeView` by reference, so the commands ask for the view each time they
    // run and see the one assigned further down.
    AddTagCommands(table, tagA, tagB, [&activeView] { return activeView; });
    auto run = [&table](CommandId id) { (*table.FindHandler(id))(id); };
    auto ui = [&table](CommandId id) {
        CommandUi state(id);
        (*table.FindUpdateRule(id))(state);
        return state;
    };

    run(cmd::ToggleTagA); // no view: nothing
    EXPECT_FALSE(tagA.IsSet());
    // Goto is enabled only while its own tag is set, and the toggle command's check mark follows
    // the same state. Setting tag B later leaves Goto for tag A disabled.
    EXPECT_FALSE(ui(cmd::GotoTagA).Enabled());
    EXPECT_EQ(ui(cmd::ToggleTagA).Check(), 0);

    CQorDoc& doc = Open("cmd.s");
    activeView = &View(doc);
    CaretToLine(doc, 1);
    run(cmd::ToggleTagB);
    EXPECT_EQ(ui(cmd::ToggleTagB).Check(), 1);
    EXPECT_TRUE(ui(cmd::GotoTagB).Enabled());
    EXPECT_FALSE(ui(cmd::GotoTagA).Enabled());
    CaretToLine(doc, 0);
    run(cmd::GotoTagB);
    EXPECT_EQ(Editor(doc).GetCurrentLine(), 1);
}

} // namespace
} // namespace qor
