// The source view over a fake editor and a fake debugger: automatic indentation, the markers
// and annotations of its initial update, breakpoints that follow their lines, margin clicks,
// the focus and Ctrl handling of the recently-used order, and the debugger's markers.
#include "SourceViewTestSupport.h"

namespace qor {
namespace {

using SourceView = test::SourceViewWorld;

// Presses Enter at the end of line 0 and gives what the editor holds then.
std::string EnterAfterFirstLine(FakeEditorControl& editor) {
    // The position is the one before the line feed, so Enter splits there and the old line end
    // moves behind the new indentation. TypeText goes in as typed characters, which is what sets
    // off the automatic indentation.
    editor.GotoPosition(editor.LineEndPosition(0));
    editor.TypeText("\n");
    return editor.ControlText();
}

TEST_F(SourceView, EnterRepeatsTheLeadingBlanksOfShortLinesOnly) {
    const std::string indent = "\t  ";
    const struct {
        std::string line;
        std::string expected; // what follows the first line's end
    } cases[] = {
        {indent + "x", indent + "\n"},
        {"x", "\n"},
        {"  ", "  \n"},
        // 998 bytes with the line end: still indented; 999 and more: the line end alone.
        {indent + std::string(994, 'x'), indent + "\n"},
        {indent + std::string(995, 'x'), "\n"},
        {std::string(999, 'x'), "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.size());
        CQorDoc& document = Open("indent.s", c.line + "\nend\n");
        EXPECT_EQ(EnterAfterFirstLine(Editor(document)), c.line + "\n" + c.expected + "end\n");
        // The next case reuses the file name with other contents, so the document has to be closed
        // first.
        documents.CloseDocument(document);
    }
}

TEST_F(SourceView, AutoIndentOutlivesAReloadFromDisk) {
    CQorDoc& document = Open("reload.s", "\tnop\n");
    // The new text is indented by two blanks instead of a tab, so the result also shows that the
    // indentation is taken from the reloaded line.
    Write("reload.s", "  mov\n");
    ASSERT_TRUE(View(document).OnUpdate());
    EXPECT_EQ(EnterAfterFirstLine(Editor(document)), "  mov\n  \n");
}

TEST_F(SourceView, BuildMessagesGoUnderTheirLinesAndALinelessOneUnderTheFirst) {
    viewFrame.messages[dir + "msg.s"] = {{0, 'E', "no line"}, {3, 'W', "third"}, {2, 'I', "note"}};
    CQorDoc& document = Open("msg.s");
    EXPECT_EQ(Editor(document).Annotation(0), "31:no line");
    EXPECT_EQ(Editor(document).Annotation(1), "29:note");
    EXPECT_EQ(Editor(document).Annotation(2), "30:third");
    EXPECT_EQ(viewFrame.calls.front(), "SetupSourceView msg.s");
    // Annotations are not part of the text, so showing them must not make the document count as
    // changed.
    EXPECT_FALSE(document.IsModified());
}

TEST_F(SourceView, InitialUpdateMarksBreakpointsAndTurnsOnTheInsertCheck) {
    // The fields are the key, the file, the source line and the listing line. Only key 7 can be
    // marked in bp.s: key 8 belongs to another file and key 9 has source line -1.
    debugger.kyvBreakpoints = {{7, dir + "bp.s", 2, 40}, {8, dir + "other.s", 1, 41}, {9, dir + "bp.s", -1, 42}};
    CQorDoc& document = Open("bp.s");
    EXPECT_EQ(Editor(document).FindMarkerLine(7, EditorMarker::KyvBreakpoint), 2);
    EXPECT_EQ(Editor(document).FindMarkerLine(8, EditorMarker::KyvBreakpoint), -1);
    EXPECT_EQ(Editor(document).FindMarkerLine(9, EditorMarker::KyvBreakpoint), -1);

    // The listing marks every breakpoint at its listing line.
    frame.outputImage = "app";
    std::string listing;
    for (int i = 0; i < 50; ++i)
        listing += "line\n";
    CQorDoc& lst = Open("app.lst", listing);
    ASSERT_TRUE(lst.IsApplicationListing());
    for (int key : {7, 8, 9})
        EXPECT_EQ(Editor(lst).FindMarkerLine(key, EditorMarker::KyvBreakpoint), 33 + key);
}

TEST_F(SourceView, BreakpointsFollowTheirMarkersAsLinesComeAndGo) {
    debugger.kyvBreakpoints = {{7, dir + "move.s", 2, -1}, {8, dir + "move.s", 0, -1}};
    CQorDoc& document = Open("move.s");
    FakeEditorControl& editor = Editor(document);
    editor.GotoPosition(editor.PositionFromLine(1));
    editor.TypeText("new\nlines\n");
    EXPECT_EQ(debugger.kyvBreakpoints[0].sourceLine, 4);
    EXPECT_EQ(debugger.kyvBreakpoints[1].sourceLine, 0);
    // Typing within a line moves nothing.
    debugger.calls.clear();
    editor.TypeText("x");
    EXPECT_TRUE(debugger.calls.empty());
}

TEST_F(SourceView, AReloadKeepsBreakpointsOnTheirLines) {
    debugger.kyvBreakpoints = {{7, dir + "reload.s", 2, -1}};
    CQorDoc& document = Open("reload.s");
    ASSERT_TRUE(View(document).OnUpdate());
    // A reload replaces the whole text, which could look like lines going and coming. The view
    // must put the markers back without reporting moves to the debugger.
    EXPECT_TRUE(debugger.calls.empty()); // the reload itself moves nothing
    FakeEditorControl& editor = Editor(document);
    EXPECT_EQ(editor.FindMarkerLine(7, EditorMarker::KyvBreakpoint), 2);
    editor.GotoPosition(editor.PositionFromLine(1));
    editor.TypeText("x\n");
    EXPECT_EQ(debugger.kyvBreakpoints[0].sourceLine, 3);
}

TEST_F(SourceView, MarginClicksMoveTheCaretAndADoubleClickTogglesABreakpoint) {
    CQorDoc& document = Open("margin.s");
    FakeEditorControl& editor = Editor(document);
    EditorNotification click;
    click.code = EditorNotify::MarginClick;
    click.margin = 1;
    // The extra 1 puts the position inside the line, so the view has to work out the line and not
    // rely on a line start.
    click.position = editor.PositionFromLine(2) + 1;
    editor.SendNotification(click);
    EXPECT_EQ(editor.GetCurrentLine(), 2);
    EXPECT_TRUE(debugger.calls.empty());

    click.position = editor.PositionFromLine(3);
    // Shift is set along with the double click, so the view has to test for the flag and not
    // compare the whole modifier value.
    click.modifiers = EditorModifier::MarginDoubleClick | EditorModifier::Shift;
    editor.SendNotification(click);
    EXPECT_EQ(editor.GetCurrentLine(), 3);
    EXPECT_EQ(debugger.calls, (std::vector<std::string>{"ToggleBreakpointAt " + dir + "margin.s:3"}));
}

TEST_F(SourceView, DebugMarkersFromTheCoreSlots) {
    frame.debugRunning = true;
    frame.outputImage = "app";
    debugger.selectedCore = 2;
    debugger.execution = {dir + "main.s", 1, 4};
    // A core slot holds the state, the program, the file, the source line and the listing line.
    // The file is written in capitals here to show that names are compared without regard to case.
    debugger.cores[2] = {WyxCoreHalted, "prog", dir + "MAIN.S", 2, 6};
    debugger.cores[5] = {WyxCoreHalted, "prog", dir + "main.s", 3, 8};
    debugger.cores[7] = {2, "prog", dir + "main.s", 0, 9};               // running: no marker
    debugger.cores[9] = {WyxCoreHalted, "other", dir + "main.s", 0, -1}; // another program's source
    debugger.debugFiles = {{dir + "main.s", {"prog"}}};

    const std::string lines = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n";
    CQorDoc& listing = Open("app.lst", lines);
    EXPECT_TRUE(HasMarker(listing, 4, EditorMarker::ListingExecutionLine));
    EXPECT_TRUE(HasMarker(listing, 6, EditorMarker::WyxHaltedSelected));
    EXPECT_TRUE(HasMarker(listing, 8, EditorMarker::WyxHaltedOther));
    EXPECT_EQ(Editor(listing).MarkersOnLine(9), 0u);

    CQorDoc& source = Open("main.s", lines);
    EXPECT_TRUE(HasMarker(source, 1, EditorMarker::ExecutionLine));
    EXPECT_TRUE(HasMarker(source, 2, EditorMarker::WyxHaltedSelected));
    EXPECT_TRUE(HasMarker(source, 3, EditorMarker::WyxHaltedOther));
    EXPECT_EQ(Editor(source).MarkersOnLine(0), 0u);

    // The session ends: a refresh takes every debugger position away.
    frame.debugRunning = false;
    View(source).RefreshDebugMarkers();
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(Editor(source).MarkersOnLine(line), 0u) << line;
}

TEST_F(SourceView, WyxBreakpointsOfTheSelectedProgramStandApart) {
    debugger.debugFiles = {{dir + "wyx.s", {"P1", "P2"}}};
    debugger.wyxBreakpoints = {
        {"P1", 1, dir + "wyx.s", 0, 5}, {"P2", 2, dir + "WYX.S", 1, 6}, {"P3", 3, dir + "wyx.s", 2, 7}};
    // The program is "p1" here and "P1" in the breakpoint, and the second breakpoint names WYX.S:
    // both have to match in spite of case.
    debugger.cores[4] = {1, "p1", "", -1, -1};
    debugger.selectedCore = 4;
    CQorDoc& document = Open("wyx.s");
    EXPECT_TRUE(HasMarker(document, 0, EditorMarker::WyxBreakpointSelected));
    EXPECT_TRUE(HasMarker(document, 1, EditorMarker::WyxBreakpointOther));
    EXPECT_EQ(Editor(document).MarkersOnLine(2), 0u); // P3 has no module of this file

    // No program on the selected core: every breakpoint is another program's.
    debugger.cores[4].state = 0;
    View(document).RefreshWyxBreakpointMarkers();
    EXPECT_TRUE(HasMarker(document, 0, EditorMarker::WyxBreakpointOther));
    EXPECT_FALSE(HasMarker(document, 0, EditorMarker::WyxBreakpointSelected));
}

TEST_F(SourceView, CtrlHoldsTheDocumentOrderUntilReleased) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    View(b).OnFocusGained(false);
    ASSERT_EQ(documents.Recent().Head(), &b);

    // Ctrl goes down in one view and is released in another, as when switching documents, so the
    // hold has to live in the shared context and not in a view.
    View(b).OnCtrlDown();
    View(a).OnFocusGained(true);
    EXPECT_EQ(documents.Recent().Head(), &b);
    // Only the recently-used order waits for the release; the last source view changes at once.
    EXPECT_EQ(context.lastSourceView, &View(a));
    View(a).OnCtrlReleased();
    EXPECT_EQ(documents.Recent().Head(), &a);
    EXPECT_FALSE(context.documentOrderHold);
}

TEST_F(SourceView, FocusOnAnotherViewDuringAProjectSessionRefreshesTheDebugViews) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    frame.debugRunning = true;
    frame.projectOpen = true;
    View(a).OnFocusGained(false);
    // The second focus finds this view already the last one and must not refresh again, so the
    // count stays at 1.
    View(a).OnFocusGained(false);
    EXPECT_EQ(std::count(viewFrame.calls.begin(), viewFrame.calls.end(), "RefreshDebugViews"), 1);
    View(b).OnFocusGained(false);
    EXPECT_EQ(std::count(viewFrame.calls.begin(), viewFrame.calls.end(), "RefreshDebugViews"), 2);
}

TEST_F(SourceView, MarginClicksInTheProgramListingAreDroppedDuringASession) {
    frame.programName = "prog";
    CQorDoc& listing = Open("prog.lst");
    ASSERT_TRUE(listing.IsAssemblerProjectListing());
    EXPECT_TRUE(View(listing).AcceptsLeftButton(MarginsRightEdge));
    frame.debugRunning = true;
    EXPECT_FALSE(View(listing).AcceptsLeftButton(MarginsRightEdge));
    // The right edge itself still belongs to the margins. One pixel further is text, where clicks
    // are accepted during a session too.
    EXPECT_TRUE(View(listing).AcceptsLeftButton(MarginsRightEdge + 1));
    CQorDoc& source = Open("prog.s");
    EXPECT_TRUE(View(source).AcceptsLeftButton(0));
}

TEST_F(SourceView, ExecutionAndLocatedLines) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    View(a).ShowExecutionLine(2, EditorMarker::DebugPosition);
    EXPECT_TRUE(HasMarker(a, 2, EditorMarker::DebugPosition));
    // The new line has another marker kind, yet the old marker must go: a view shows one such line
    // at a time, whatever its kind.
    View(a).ShowExecutionLine(1, EditorMarker::ExecutionLine);
    EXPECT_FALSE(HasMarker(a, 2, EditorMarker::DebugPosition));
    EXPECT_TRUE(HasMarker(a, 1, EditorMarker::ExecutionLine));
    EXPECT_EQ(viewFrame.statusLine, 1);
    // A line of -1 removes the marker and sets no new one.
    View(a).ShowExecutionLine(-1, EditorMarker::ExecutionLine);
    EXPECT_EQ(Editor(a).MarkersOnLine(1), 0u);

    // One located line among all views.
    View(a).ShowLocatedLine(3);
    // The located line is shared by the views, so showing one in b has to clear the marker in a.
    // It also gives b the focus.
    View(b).ShowLocatedLine(0);
    EXPECT_FALSE(HasMarker(a, 3, EditorMarker::LocatedLine));
    EXPECT_TRUE(HasMarker(b, 0, EditorMarker::LocatedLine));
    EXPECT_TRUE(Editor(b).HasFocus());
}

TEST_F(SourceView, AViewThatGoesLeavesNoRecord) {
    CQorDoc& a = Open("a.s");
    // The record is filled in by hand to point at the view. The context outlives the view, so
    // closing has to clear both pointers or they would dangle.
    context.locatedListing = {&View(a), 3};
    documents.CloseDocument(a);
    EXPECT_EQ(context.lastSourceView, nullptr);
    EXPECT_EQ(context.locatedListing.view, nullptr);
}

} // namespace
} // namespace qor
