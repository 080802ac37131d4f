// The source view's hover tip over a fake editor and a counting fake debugger that hands out a
// fake value tree: the tip of each kind of value, a running target (nothing shown, a shown tip
// removed), one read while the mouse stays on a word, a selection evaluated whole, and which
// documents are evaluated at all.
#include "SourceViewTestSupport.h"
#include "shell/documents/HoverEvaluatorIf.h"

#include <map>

namespace qor {
namespace {

// Drives the hover tip from a mouse move to the text shown, and counts how often the target is
// asked for a value. The fixture fills the evaluator with ready answers keyed by expression text
// and hangs it in the context before a test opens a document. A move is turned into pixel
// coordinates and sent as an editor notification; the view picks a word or selection, the
// evaluator logs the request and answers, and the tip is read back from the fake editor. The view
// remembers what it last read, so the order of moves within a test decides which of them cause a
// new evaluation.
class CountingEvaluator : public HoverEvaluatorIf {
public:
    bool halted = true;
    std::map<std::string, HoverEvaluation> values;
    struct Call {
        std::string expression, path;
        int line;
    };
    std::vector<Call> calls;

    bool KyvHalted() const override { return halted; }
    std::optional<HoverEvaluation> Evaluate(const std::string& expression, const std::string& path, int line) override {
        // Logged before the lookup, so an expression without a value counts as a read too; the
        // "junk" steps depend on that.
        calls.push_back({expression, path, line});
        const auto found = values.find(expression);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
};

HoverEvaluation Value(HoverValue::Kind kind, const std::string& type, uint32_t address) {
    HoverEvaluation e;
    e.value.kind = kind;
    e.value.typeText = type;
    // With the first field false the tip prints kind and address, as in "data: 0x100". The "none"
    // entry sets it true and gets kind and third field instead, "scope-2".
    e.location = {false, "data", 0, address};
    return e;
}

class HoverTip : public test::SourceViewWorld {
protected:
    HoverTip() {
        // Members are constructed before this body runs, so the address is valid although
        // evaluator is declared further down. It must be set before the test opens a document.
        context.hoverEvaluator = &evaluator;
        frame.projectOpen = true;

        HoverEvaluation count = Value(HoverValue::Kind::Scalar, "int", 0x100);
        count.value.valueText = "5 (0x0005)";
        HoverEvaluation ptr = Value(HoverValue::Kind::Pointer, "int *", 0x102);
        ptr.value.valueText = "7 (0x0007)";
        HoverEvaluation none = Value(HoverValue::Kind::Pointer, "char *", 0);
        none.location = {true, "scope", -2, 0};
        none.value.null = true;
        HoverEvaluation rec = Value(HoverValue::Kind::Structure, "struct tagP", 0x104);
        rec.value.memberLines = {"  int x 1 (0x0001)", "  int y 2 (0x0002)"};
        HoverEvaluation table = Value(HoverValue::Kind::Array, "int[20]", 0x110);
        // Twenty elements are more than the tip prints, so the cut after 15 and the closing "..."
        // are exercised.
        table.value.simpleElements = true;
        table.value.elementType = "int";
        table.value.elementCount = 20;
        for (int i = 0; i < 20; ++i)
            table.value.elementValues.push_back(std::to_string(i));
        HoverEvaluation sum = Value(HoverValue::Kind::Scalar, "int", 0);
        sum.location.kindName = "literal";
        sum.value.valueText = "12 (0x000C)";
        // The keys are the exact expression texts. "junk" occurs in the source but not here, which
        // makes it the word that cannot be evaluated.
        evaluator.values = {{"count", count}, {"ptr", ptr},     {"none", none},
                            {"rec", rec},     {"table", table}, {"a+b", sum}};
    }

    // The mouse onto the character `offset` into the first `text` of the document.
    void MoveTo(CQorDoc& document, const std::string& text, int offset = 1) {
        FakeEditorControl& e = Editor(document);
        const std::string& all = e.ControlText();
        const size_t at = all.find(text);
        // In a helper this only leaves the helper: the test is marked as failed but runs on
        // without the move.
        ASSERT_NE(at, std::string::npos) << text;
        const int position = static_cast<int>(at) + offset;
        // The extra 2 and 3 pixels move the point off the character's corner and into the
        // character itself.
        Move(document, e.PointXFromPosition(position) + 2, e.PointYFromPosition(position) + 3);
    }
    void Move(CQorDoc& document, int x, int y) {
        EditorNotification n;
        n.code = EditorNotify::MouseMoved;
        n.x = x;
        n.y = y;
        Editor(document).SendNotification(n);
    }
    std::string Tip(CQorDoc& document) { return Editor(document).HoverTip().value_or("<none>"); }

    CountingEvaluator evaluator;
    const std::string source = "int r;\nr = count + ptr + none + rec + table + junk;\ny = a+b;\n";
};

TEST_F(HoverTip, EachKindOfValueShowsItsLines) {
    CQorDoc& doc = Open("main.c", source);
    struct Case {
        const char* word;
        std::string tip;
    } cases[] = {
        {"count", "[int@data: 0x100] \"count\"  => 5 (0x0005)"},
        {"ptr", "[int *@data: 0x102] \"ptr\" \n=> (int *): 7 (0x0007)"},
        {"none", "[char *@scope-2] \"none\"\n=> (char *): NULL"},
        {"rec", "[struct tagP@data: 0x104] \"rec\" \n  int x 1 (0x0001)\n  int y 2 (0x0002)"},
    };
    for (const Case& c : cases) {
        MoveTo(doc, c.word);
        EXPECT_EQ(Tip(doc), c.tip) << c.word;
    }

    MoveTo(doc, "table");
    // The header keeps its blank after the closing quote, because each element line brings its own
    // leading line break.
    std::string expected = "[int[20]@data: 0x110] \"table\" ";
    for (int i = 0; i < 15; ++i)
        expected += "\nint [" + std::to_string(i) + "]: " + std::to_string(i);
    EXPECT_EQ(Tip(doc), expected + "\n...") << "15 element lines, then \"...\"";

    ASSERT_FALSE(evaluator.calls.empty());
    EXPECT_EQ(evaluator.calls.back().path, dir + "main.c");
    EXPECT_EQ(evaluator.calls.back().line, 1) << "the 0-based line of the word";
    const auto [x, y] = Editor(doc).HoverTipPoint();
    EXPECT_GT(y, Editor(doc).PointYFromPosition(Editor(doc).ControlText().find("table"))) << "below the mouse";
    EXPECT_GT(x, 0);
}

TEST_F(HoverTip, ARunningTargetShowsNothingAndRemovesAShownTip) {
    CQorDoc& doc = Open("main.c", source);
    MoveTo(doc, "count");
    ASSERT_TRUE(Editor(doc).HoverTip());
    // Taken after the first tip, so the later comparison covers just the moves made while the
    // target runs.
    const size_t reads = evaluator.calls.size();

    evaluator.halted = false;
    // Still the same word: the tip must go although the mouse has not left "count", so the halted
    // state has to be looked at before the remembered word.
    MoveTo(doc, "count", 2);
    EXPECT_FALSE(Editor(doc).HoverTip()) << "the shown tip goes";
    MoveTo(doc, "ptr");
    EXPECT_FALSE(Editor(doc).HoverTip());
    EXPECT_EQ(evaluator.calls.size(), reads) << "a running target is never read";

    evaluator.halted = true;
    MoveTo(doc, "count", 2);
    EXPECT_EQ(Tip(doc), "[int@data: 0x100] \"count\"  => 5 (0x0005)") << "halted again: the same word reads anew";
}

TEST_F(HoverTip, MovingWithinAWordReadsTheTargetOnce) {
    CQorDoc& doc = Open("main.c", source);
    // (On the first character's left half the control's word runs from the blank before it.)
    for (int offset = 1; offset < 5; ++offset)
        MoveTo(doc, "count", offset);
    // Offsets 1 to 4 are four moves inside one word, and they give one read and one show.
    EXPECT_EQ(evaluator.calls.size(), 1u);
    EXPECT_EQ(Editor(doc).HoverTipShows(), 1);

    // A word the debugger cannot evaluate shows nothing and is not tried again either.
    MoveTo(doc, "junk", 1);
    MoveTo(doc, "junk", 3);
    EXPECT_EQ(evaluator.calls.size(), 2u);
    EXPECT_FALSE(Editor(doc).HoverTip()) << "the tip of the word left behind goes";

    MoveTo(doc, "count", 1);
    EXPECT_EQ(evaluator.calls.size(), 3u) << "back on a word: read again";

    // After a step the frame hides the tip: the same word is read again.
    View(doc).HideHoverTip();
    EXPECT_FALSE(Editor(doc).HoverTip());
    MoveTo(doc, "count", 2);
    EXPECT_EQ(evaluator.calls.size(), 4u);
    EXPECT_TRUE(Editor(doc).HoverTip());
}

TEST_F(HoverTip, ASelectionUnderTheMouseIsEvaluatedWhole) {
    CQorDoc& doc = Open("main.c", source);
    const int at = static_cast<int>(Editor(doc).ControlText().find("a+b"));
    // The selection is the range from at up to, not including, at + 3. Only the whole "a+b" has a
    // value; a single "a" or "b" would give no tip.
    Editor(doc).SetSelection(at, at + 3);
    // Offset 2 lands on "b", so the start of the expression must come from the selection and not
    // from the mouse.
    MoveTo(doc, "a+b", 2);
    ASSERT_EQ(evaluator.calls.size(), 1u);
    EXPECT_EQ(evaluator.calls[0].expression, "a+b");
    EXPECT_EQ(evaluator.calls[0].line, 2);
    EXPECT_EQ(Tip(doc), "[int@literal: 0x0] \"a+b\"  => 12 (0x000C)");

    MoveTo(doc, "count");
    EXPECT_EQ(evaluator.calls.back().expression, "count") << "off the selection: the word";
}

TEST_F(HoverTip, OnlySourcesAndListingsOfAProjectAreEvaluated) {
    struct Case {
        const char* name;
        bool projectOpen;
        bool evaluated;
    } cases[] = {
        {"notes.txt", true, false}, {"notes.txt", false, true}, {"MAIN.C", true, true},        {"defs.inc", true, true},
        {"core.wyx", true, true},   {"app.lst", true, true},    {"noextension", false, false},
    };
    for (const Case& c : cases) {
        frame.projectOpen = c.projectOpen;
        // The log grows over the whole test; without clearing it, one evaluated name would make
        // the following ones look evaluated.
        evaluator.calls.clear();
        CQorDoc& doc = Open(c.name, source);
        MoveTo(doc, "count");
        EXPECT_EQ(!evaluator.calls.empty(), c.evaluated) << c.name << " project " << c.projectOpen;
        EXPECT_EQ(Editor(doc).HoverTip().has_value(), c.evaluated) << c.name;
        // "notes.txt" comes twice, and closing it lets the second round open it afresh under the
        // other project state.
        documents.CloseDocument(doc);
    }
}

TEST_F(HoverTip, WithoutADebuggerNothingIsEvaluated) {
    // Undoes what the fixture's constructor set, before the document is opened; a mouse move must
    // then cope with a null evaluator.
    context.hoverEvaluator = nullptr;
    CQorDoc& doc = Open("main.c", source);
    MoveTo(doc, "count");
    EXPECT_FALSE(Editor(doc).HoverTip());
}

} // namespace
} // namespace qor
