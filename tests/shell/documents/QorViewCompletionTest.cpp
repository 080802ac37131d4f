// The source view's completion lists and call tips over a fake editor, a library index and a
// timer host on a manual clock: what each typed character opens, updates or closes, timer 123,
// the prefix items, the links of a tip and the hot spots on library names.
#include "SourceViewTestSupport.h"
#include "platform/QueuedTimerHost.h"
#include "shell/app/ProfileSettings.h"
#include "tests/shell/support/RecordingViewCommands.h"
#include "tools/docs/LibraryIndex.h"

namespace qor {
namespace {

// Typed text reaches the view through the fake editor, and the view answers from a small library
// index with lists and tips. Lists wait for a timer, so Type is followed by Wait, which moves the
// manual clock and runs what is due; tips open at once. Notify stands in for events the control
// would raise by itself, such as a click on a tip. The index, settings, timers and recorder are
// hooked into the shared context before a document is opened.
class ViewCompletion : public test::SourceViewWorld {
protected:
    ViewCompletion() {
        context.libraryIndex = &index;
        context.settings = &settings;
        context.timers = &timers;
        context.commands = &commands;
        // The entries differ on purpose: mem_copy alone has assembler arguments and a text that
        // names mem_move, which becomes a link in its tip. The thirty print_ names exceed the
        // twenty items a list may hold.
        Function("mem_copy", "void", "void *to, const void *from, int n", "R1=to", "Copies like mem_move.");
        Function("mem_move", "void", "void *to, const void *from, int n", "");
        Function("f", "int", "int a, int b, int c, int d", "");
        Function("g", "int", "int x, int y", "");
        for (int i = 0; i < 30; ++i)
            Function("print_" + std::to_string(i), "void", "int v", "");
    }
    void Function(const std::string& name, const std::string& detail, const std::string& cArgs,
                  const std::string& asmArgs, const std::string& extra = "") {
        // ASSERT_TRUE leaves only this helper when an entry is refused; the constructor carries on
        // with the next one.
        ASSERT_TRUE(index.AddEntry("", LibraryEntryKind::Function, {}, name, detail, cArgs, asmArgs, extra));
    }
    FakeEditorControl& Type(CQorDoc& document, const std::string& text) {
        Editor(document).TypeText(text);
        return Editor(document);
    }
    void Wait(uint64_t milliseconds) {
        // The clock moves first, so that a timer which falls due within the wait is run by the
        // Pump that follows.
        clock.Advance(milliseconds);
        timers.Pump();
    }
    void Notify(CQorDoc& document, int code, int position, int modifiers = 0, const std::string& text = "") {
        EditorNotification n;
        n.code = code;
        n.position = position;
        n.modifiers = modifiers;
        n.text = text;
        Editor(document).SendNotification(n);
    }
    static size_t Items(const std::string& list) {
        // Items are counted by their separators: "a\nb" has one line feed and so two items. An
        // empty list has no separator either and needs its own case.
        return list.empty() ? 0 : size_t(std::count(list.begin(), list.end(), '\n')) + 1;
    }

    LibraryIndex index;
    ProfileSettings settings;
    ManualClock clock;
    // The host keeps to the clock it is given here, so clock has to be declared above it to be
    // constructed first.
    QueuedTimerHost timers{clock};
    test::RecordingViewCommands commands;
};

TEST_F(ViewCompletion, TheListOpensWhenTypingPausesForTwoOrMoreIdentifierCharacters) {
    struct Case {
        const char* name;
        const char* typed;
        bool opens;
    } cases[] = {
        {"two letters", "pr", true},
        {"one letter", "x = p", false},
        {"digits only", "12", false},
        {"nothing in the index", "zq", false},
    };
    for (const Case& c : cases) {
        // The first letter of the case name keeps the file names apart: tt.c, to.c, td.c and tn.c.
        CQorDoc& doc = Open(std::string("t") + c.name[0] + ".c", "");
        FakeEditorControl& e = Type(doc, c.typed);
        EXPECT_FALSE(e.AutoCActive()) << c.name;
        // The two waits pin the delay to exactly 1500 ms: nothing at 1499, the list one
        // millisecond later.
        Wait(1499);
        EXPECT_FALSE(e.AutoCActive()) << c.name;
        Wait(1);
        EXPECT_EQ(e.AutoCActive(), c.opens) << c.name;
        EXPECT_FALSE(timers.IsTimerSet(&View(doc), CompletionTimerId)) << c.name << ": the timer is killed";
        // Typing has modified the document, so the flag is cleared for Close to find nothing
        // unsaved.
        doc.SetModifiedFlag(false);
        doc.Close();
    }
}

TEST_F(ViewCompletion, TheListHasTheControlSettingsAndAtMostTwentyItems) {
    CQorDoc& doc = Open("a.c", "");
    FakeEditorControl& e = Type(doc, "p");
    Wait(1000);
    Type(doc, "r"); // the wait starts again
    // By now 2000 ms have passed since the "p" but only 1000 since the "r". Were the wait not
    // restarted, the list would already be open.
    Wait(1000);
    EXPECT_FALSE(e.AutoCActive());
    Wait(500);
    ASSERT_TRUE(e.AutoCActive());
    const FakeEditorControl::AutoCState& list = e.AutoC();
    EXPECT_EQ(list.lengthEntered, 2);
    EXPECT_LE(Items(list.items), 20u);
    EXPECT_GE(Items(list.items), 2u);
    EXPECT_NE(list.items.find("print_1"), std::string::npos);
    EXPECT_TRUE(list.ignoreCase);
    EXPECT_EQ(list.stops, "\x1B");
    EXPECT_EQ(list.fillUps, "(");
    EXPECT_EQ(list.separator, '\n');
    EXPECT_EQ(list.maxHeight, 20);
    EXPECT_FALSE(list.autoHide);

    // An identifier character while the list is open narrows it at once; another closes it.
    Type(doc, "int_1");
    EXPECT_TRUE(e.AutoCActive());
    EXPECT_EQ(e.AutoC().lengthEntered, 7);
    EXPECT_EQ(Items(e.AutoC().items), 11u); // print_1 and print_10 to print_19
    Type(doc, " ");
    EXPECT_FALSE(e.AutoCActive());
}

TEST_F(ViewCompletion, SwitchesAndDocumentsWithoutLists) {
    settings.autoComplete = 0;
    CQorDoc& c = Open("off.c", "");
    Type(c, "pr");
    // 2000 ms is well past the 1500 ms delay, so a list that is still closed has been suppressed,
    // not merely postponed.
    Wait(2000);
    EXPECT_FALSE(Editor(c).AutoCActive());
    settings.autoComplete = 1;
    CQorDoc& text = Open("notes.txt", "");
    Type(text, "pr(");
    Wait(2000);
    EXPECT_FALSE(Editor(text).AutoCActive());
    EXPECT_FALSE(Editor(text).CallTipActive());
}

TEST_F(ViewCompletion, AnAssemblerListOffersOnlyFunctionsWithAssemblerArguments) {
    CQorDoc& doc = Open("prog.s", "");
    FakeEditorControl& e = Type(doc, "mem");
    Wait(1500);
    ASSERT_TRUE(e.AutoCActive());
    // Both mem_copy and mem_move match "mem", but mem_move was added with empty assembler
    // arguments and drops out. The single item has no separator.
    EXPECT_EQ(e.AutoC().items, "mem_copy(R1=to)");
}

// The assembler list shows the register arguments; choosing an item puts in the name only, as
// the C list's items are names only.
TEST_F(ViewCompletion, AChosenAssemblerItemInsertsTheNameWithoutItsArguments) {
    struct Case {
        const char* file;
        const char* typed;
        const char* item;
        const char* text;
    };
    const Case cases[] = {
        {"prog.s", "  LCALL mem", "mem_copy(R1=to)", "  LCALL mem_copy"},
        {"prog.c", "mem", "mem_copy", "mem_copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CQorDoc& doc = Open(c.file, "");
        FakeEditorControl& e = Type(doc, c.typed);
        Wait(1500);
        ASSERT_TRUE(e.AutoCActive());
        // The item replaces just the word being typed: in the assembler case the blanks and "LCALL
        // " before "mem" must survive.
        e.AutoCChoose(c.item);
        std::string text;
        e.GetTextString(text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(e.GetCurrentPosition(), int(text.size()));
        // Text typed afterwards goes in as typed, parentheses too.
        e.TypeText("(R1=to)");
        e.GetTextString(text);
        EXPECT_EQ(text, std::string(c.text) + "(R1=to)");
    }
}

TEST_F(ViewCompletion, AChosenPrefixItemReopensTheListForItsPrefix) {
    CQorDoc& doc = Open("b.c", "");
    FakeEditorControl& e = Type(doc, "pr");
    Wait(1500);
    ASSERT_TRUE(e.AutoCActive());
    // The control put the chosen item in place of the word.
    e.SetText("print_1...");
    // "print_1..." is 7 + 3 = 10 characters, so the caret stands at its end, where the control
    // would leave it. The view then removes the three dots and lists the names that begin with
    // print_1.
    e.GotoPosition(10);
    Notify(doc, EditorNotify::AutoCCompleted, 0, 0, "print_1...");
    std::string text;
    e.GetTextString(text);
    EXPECT_EQ(text, "print_1");
    ASSERT_TRUE(e.AutoCActive());
    EXPECT_EQ(e.AutoC().lengthEntered, 7);
    EXPECT_EQ(Items(e.AutoC().items), 11u);

    // A plain entry chosen: nothing more.
    e.AutoCCancel();
    Notify(doc, EditorNotify::AutoCCompleted, 0, 0, "print_10");
    EXPECT_FALSE(e.AutoCActive());

    // A deleted character updates the list, with completion on.
    Notify(doc, EditorNotify::AutoCCharDeleted, 0);
    EXPECT_TRUE(e.AutoCActive());
}

TEST_F(ViewCompletion, CallTipFollowsTheParenthesesAndHighlightsTheArgument) {
    CQorDoc& doc = Open("c.c", "");
    FakeEditorControl& e = Type(doc, "x = f(");
    ASSERT_TRUE(e.CallTipActive());
    const std::string fTip = e.CallTipText();
    // Searching backwards from position 0 can match only at the start, so this tests how the tip
    // begins and ignores any text after the signature.
    EXPECT_EQ(fTip.rfind("int f(int a, int b, int c, int d)", 0), 0u) << fTip;
    EXPECT_EQ(View(doc).CallTipNesting(), 1);
    const auto argument = [&](const std::string& expected) {
        const auto [start, end] = e.CallTipHighlight();
        // The highlight is a half-open range. From the second argument on it starts right after
        // the comma, which is why " int y" and " int d" have a leading blank and "int a" has none.
        return e.CallTipText().substr(size_t(start), size_t(end - start)) == expected;
    };
    EXPECT_TRUE(argument("int a"));

    Type(doc, "a, g(");
    EXPECT_EQ(View(doc).CallTipNesting(), 2);
    EXPECT_EQ(e.CallTipText().rfind("int g(int x, int y)", 0), 0u);
    Type(doc, "b, c");
    EXPECT_TRUE(argument(" int y"));
    // Closing g brings back f's tip, so the view has to remember the outer call while the inner
    // one is shown.
    Type(doc, ")");
    EXPECT_EQ(View(doc).CallTipNesting(), 1);
    EXPECT_EQ(e.CallTipText(), fTip);
    // f now has the arguments a, g(b, c), d and e, which makes e the fourth. The comma inside g's
    // parentheses must not count for f.
    Type(doc, ", d, e");
    EXPECT_TRUE(argument(" int d"));
    Type(doc, ")");
    EXPECT_FALSE(e.CallTipActive());

    settings.autoCallTip = 0;
    Type(doc, "; f(");
    EXPECT_FALSE(e.CallTipActive());
}

TEST_F(ViewCompletion, CallTipLinksShowOtherTipsOrTheDocumentation) {
    CQorDoc& doc = Open("d.c", "");
    FakeEditorControl& e = Type(doc, "mem_copy(");
    ASSERT_TRUE(e.CallTipActive());
    // The first link comes from the entry's extra text; the one with "@" stands for the function's
    // own documentation.
    EXPECT_EQ(View(doc).CallTipLinks(), (std::vector<std::string>{"mem_move", "@mem_copy"}));

    // The clicks build on one another, so their order matters. Position 16 is the first link and
    // 17 the second, which leaves 18 past the end. Once mem_move's tip is up, its first link is
    // its own documentation, so the same position 16 now opens a page.
    struct Click {
        int position;
        std::string tipStart; // empty: no tip afterwards
        std::vector<std::string> calls;
    };
    // Below the links and past them nothing happens; the plain link shows its tip; the
    // documentation link of that tip opens the page and closes the tip.
    const Click clicks[] = {
        {15, "void mem_copy(", {}},
        {18, "void mem_copy(", {}},
        {16, "void mem_move(", {}},
        {16, "", {"info mem_move"}},
    };
    for (const Click& click : clicks) {
        Notify(doc, EditorNotify::CallTipClick, click.position);
        if (click.tipStart.empty())
            EXPECT_FALSE(e.CallTipActive()) << click.position;
        else
            EXPECT_EQ(e.CallTipText().rfind(click.tipStart, 0), 0u) << click.position << ": " << e.CallTipText();
        EXPECT_EQ(commands.calls, click.calls) << click.position;
    }
}

TEST_F(ViewCompletion, HotSpotClicksShowTheTipOrWithCtrlThePage) {
    // The second line starts at byte 13, so position 20 in the clicks below falls inside this word
    // of 130 characters.
    const std::string longName(130, 'a');
    CQorDoc& doc = Open("e.c", "mem_move(p);\n" + longName + "\n");
    FakeEditorControl& e = Editor(doc);
    Notify(doc, EditorNotify::HotspotClick, 2, EditorModifier::Ctrl);
    EXPECT_EQ(commands.calls, std::vector<std::string>{"info mem_move"});
    EXPECT_FALSE(e.CallTipActive());
    Notify(doc, EditorNotify::HotspotClick, 2);
    ASSERT_TRUE(e.CallTipActive());
    EXPECT_EQ(e.CallTipText().rfind("void mem_move(", 0), 0u);
    // The tip is taken down so that the last check shows the long word opening none.
    e.CallTipCancel();
    Notify(doc, EditorNotify::HotspotClick, 20, EditorModifier::Ctrl);
    Notify(doc, EditorNotify::HotspotClick, 20);
    EXPECT_EQ(commands.calls.size(), 1u) << "a word of 127 characters or more is no name";
    EXPECT_FALSE(e.CallTipActive());
}

TEST_F(ViewCompletion, LibraryNamesAreHotSpotsInCSourcesOnly) {
    CQorDoc& c = Open("f.c", "");
    CQorDoc& s = Open("f.s", "");
    std::string all;
    // The index itself supplies the expected keyword list, so the comparison does not depend on
    // how the names are ordered or separated.
    index.ListAll(all, 0);
    EXPECT_TRUE(Editor(c).Style(EditorStyle::KnownSymbol).hotspot);
    EXPECT_EQ(Editor(c).Keywords(EditorKnownSymbolsList), all);
    EXPECT_EQ(Editor(s).Keywords(EditorKnownSymbolsList), "");
    EXPECT_FALSE(Editor(s).Style(EditorStyle::KnownSymbol).hotspot);
    settings.apiHighlight = 0;
    // The changed setting reaches an open view through this call.
    View(c).UpdateApiKeywords();
    EXPECT_EQ(Editor(c).Keywords(EditorKnownSymbolsList), "");
}

TEST_F(ViewCompletion, AClosedViewLeavesNoTimerBehind) {
    CQorDoc& doc = Open("g.c", "");
    Type(doc, "pr");
    // The address is kept because the view is gone after Close. From then on it serves only as the
    // key of the timer and must not be dereferenced.
    const CQorView* view = &View(doc);
    EXPECT_TRUE(timers.IsTimerSet(view, CompletionTimerId));
    doc.SetModifiedFlag(false);
    doc.Close();
    EXPECT_FALSE(timers.IsTimerSet(view, CompletionTimerId));
    // The wait runs past the 1500 ms delay: a timer left behind would fire here, for a view that
    // no longer exists.
    Wait(2000);
}

} // namespace
} // namespace qor
