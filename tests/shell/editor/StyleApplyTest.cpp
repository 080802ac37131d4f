// The style applier against a recording editor: which messages a configuration sends, in
// which order, and the settings' defaults and special values.
#include "shell/editor/StyleApplier.h"
#include "tests/shell/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

namespace msg = EditorMessage;
using test::LastKeywords;
using test::LastSent;
using test::SentLines;

// Holds the outcome of one Apply call. The editor records messages without end, so a test that
// compares several configurations needs a new object for each.
struct Applied {
    // True when the language has a style block of its own; wildcard styles alone leave it false
    // even though messages are sent.
    bool result = false;
    FakeEditorControl editor;
};

// Returns through a parameter because the ASSERT macros need a void function. A failed ASSERT
// leaves only this function, and the calling test goes on with an editor that received nothing.
void Apply(Applied& out, const char* text, const char* language) {
    StylePropertySet set;
    const test::StyleParse parse = test::ParseStyleText(set, text);
    ASSERT_TRUE(parse.accepted) << text;
    // front() is evaluated only when the check fails, so it is not called on an empty list.
    ASSERT_TRUE(parse.reports.empty()) << parse.reports.front();
    out.result = ApplyEditorProperties(set, out.editor, language);
}

// At least one style statement is needed before any other setting takes effect. This is why later
// tests carry a line such as style.cpp.0=bold that they do not check.
TEST(StyleApply, WithoutStyleStatementsNothingIsSent) {
    Applied a;
    Apply(a, "global.tabwidth=6\ncaret.fore=#fff\nwordlist.cpp.0=if\nfolding.flags=0", "cpp");
    EXPECT_FALSE(a.result);
    EXPECT_TRUE(a.editor.SentMessages().empty());
}

TEST(StyleApply, MessagesInOrder) {
    Applied a;
    Apply(a,
          "style.*.32=font:Consolas,size:9.4\n"
          "style.*.33=bold\n"
          "style.cpp.5=fore:#f00,italics\n"
          "wordlist.cpp.1=x y\n"
          "global.linenumbers=2\n"
          "indicator.word.alpha=0.3\n"
          "folding.margin=#123\n"
          "caret.lineback=#555\n"
          "caret.lineframe=1\n",
          "cpp");
    EXPECT_TRUE(a.result);
    // Each line is the message number and its two arguments, with text in quotes. The order
    // matters: copying style 32 to all styles would wipe out any style set earlier, and the
    // language's styles come last so that they override the wildcard ones. Size 9.4 is sent in
    // hundredths as 940. Colours have red in the lowest byte, so #123 becomes 0x332211, which is
    // 3351057.
    const std::vector<std::string> expected = {
        "2058 0 0",
        // the default style, then copied to all, then the other wildcard styles
        "2056 32 'Consolas'",
        "2061 32 940",
        "2053 32 0",
        "2054 32 0",
        "2059 32 0",
        "2057 32 0",
        "2050 0 0",
        "2053 33 1",
        "2054 33 0",
        "2059 33 0",
        "2057 33 0",
        // keyword sets emptied, then the language's lists
        "4005 0 ''",
        "4005 1 ''",
        "4005 2 ''",
        "4005 3 ''",
        "4005 4 ''",
        "4005 5 ''",
        "4005 6 ''",
        "4005 7 ''",
        "4005 1 'x y'",
        // global: annotation, tab width, tabs, indent, guides, margins
        "2548 0 0",
        "2036 4 0",
        "2124 1 0",
        "2122 4 0",
        "2132 1 0",
        "2276 33 '9'",
        "2242 0 20",
        "2242 1 16",
        "2246 0 1",
        "2246 1 1",
        // the word indicator
        "2080 8 5",
        "2510 8 1",
        "2523 8 76",
        "2082 8 8421504",
        // folding
        "2041 31 16777215",
        "2041 30 16777215",
        "2041 25 16777215",
        "2041 26 16777215",
        "2042 31 0",
        "2042 30 0",
        "2042 29 0",
        "2042 28 0",
        "2042 25 0",
        "2042 26 0",
        "2042 27 0",
        "2290 1 3351057",
        "2291 0 0",
        "2233 16 0",
        "2242 2 16",
        "2244 2 4261412864",
        "2246 2 1",
        // caret
        "2076 400 0",
        "2069 0 0",
        "2098 5592405 0",
        "2096 1 0",
        "2470 256 0",
        "2705 1 0",
        // line ends and the bookmark marker
        "2029 2 0",
        "2031 2 0",
        "2040 0 0",
        // the language's styles
        "2051 5 255",
        "2053 5 0",
        "2054 5 1",
        "2059 5 0",
        "2057 5 0",
    };
    EXPECT_EQ(SentLines(a.editor), expected);
}

TEST(StyleApply, TabWidthPerLanguage) {
    // The reference inside the key expands to "asm wyx", and a key with several languages applies
    // to each of them. So asm and wyx get 6, while cpp falls back to the global 4.
    const char* text = "style.*.32=bold\nfiletype.asm=asm wyx\nglobal.tabwidth=4\nglobal.$(filetype.asm).tabwidth=6";
    for (const auto& [language, width] : {std::pair{"asm", 6}, {"wyx", 6}, {"cpp", 4}}) {
        Applied a;
        Apply(a, text, language);
        EXPECT_FALSE(a.result) << language; // no style block of its own
        // LastSent finds the last message with this first argument and returns its second, or -1
        // if there was none. The width is the first argument, so the expected 0 means that it was
        // sent.
        EXPECT_EQ(LastSent(a.editor, msg::SetTabWidth, static_cast<std::uintptr_t>(width)), 0) << language;
        int sent = 0;
        for (const auto& m : a.editor.SentMessages())
            sent += m.message == msg::SetTabWidth;
        // One message only: the general width must not be sent ahead of the language's own.
        EXPECT_EQ(sent, 1);
    }
}

TEST(StyleApply, GlobalSpecialValues) {
    Applied a;
    // Four odd values: indent 0 sends no SetIndent at all and turns the guides off, line numbers 0
    // gives the margin no width, and 7 counts as plain "on" for tabs.
    Apply(a, "style.cpp.0=bold\nglobal.indent=0\nglobal.linenumbers=0\nglobal.usetabs=7\nglobal.tabwidth=#123", "cpp");
    for (const auto& m : a.editor.SentMessages())
        EXPECT_NE(m.message, msg::SetIndent);
    EXPECT_EQ(LastSent(a.editor, msg::SetIndentationGuides, 0), 0);
    EXPECT_EQ(LastSent(a.editor, msg::SetMarginWidthN, 0), 0);
    EXPECT_EQ(LastSent(a.editor, msg::SetUseTabs, 1), 0);
    EXPECT_EQ(LastSent(a.editor, msg::SetTabWidth, 4), 0); // a colour is no tab width
}

TEST(StyleApply, IndicatorAlpha) {
    // A value with a decimal point is a fraction of 255: 0.3 gives 76.5, sent as 76, and 1.0 gives
    // 255. A whole number is sent as it is, and a colour is no alpha, so 127 is used.
    for (const auto& [value, alpha] : {std::pair{"0.3", 76}, {"255", 255}, {"1.0", 255}, {"#fff", 127}}) {
        Applied a;
        Apply(a, (std::string("style.cpp.0=bold\nindicator.word.alpha=") + value).c_str(), "cpp");
        EXPECT_EQ(LastSent(a.editor, msg::IndicSetAlpha, EditorWordIndicator), alpha) << value;
    }
}

TEST(StyleApply, FoldMargin) {
    Applied hidden;
    Apply(hidden, "style.cpp.0=bold\nfolding.flags=0", "cpp");
    EXPECT_EQ(LastSent(hidden.editor, msg::SetMarginWidthN, 2), 0);
    EXPECT_EQ(LastSent(hidden.editor, msg::SetMarginSensitiveN, 2), 0);
    // -1 means that no such message went out: the margin is hidden through its width and
    // sensitivity, not by sending flags of 0.
    EXPECT_EQ(LastSent(hidden.editor, msg::SetFoldFlags, 0), -1);

    // Any folding setting other than the flags leaves them at their default of 16, and the margin
    // is shown.
    Applied defaults;
    Apply(defaults, "style.cpp.0=bold\nfolding.fore=#000", "cpp");
    EXPECT_EQ(LastSent(defaults.editor, msg::SetFoldFlags, 16), 0);
    EXPECT_EQ(LastSent(defaults.editor, msg::SetMarginWidthN, 2), 16);
}

TEST(StyleApply, CaretLineOffWithoutLineBack) {
    Applied a;
    Apply(a, "style.cpp.0=bold\ncaret.period=500", "cpp");
    // The caret line is switched off explicitly when caret.lineback is missing, while the other
    // caret settings still apply.
    EXPECT_EQ(LastSent(a.editor, msg::SetCaretLineVisible, 0), 0);
    EXPECT_EQ(LastSent(a.editor, msg::SetCaretPeriod, 500), 0);
}

TEST(StyleApply, WildcardWordListWins) {
    Applied a;
    Apply(a, "style.cpp.0=bold\nwordlist.*.0=all\nwordlist.cpp.0=mine\nwordlist.asm.0=theirs", "cpp");
    EXPECT_EQ(LastKeywords(a.editor, 0), "all");
    std::vector<std::string> sets;
    for (const auto& m : a.editor.SentMessages())
        if (m.message == msg::SetKeywords && !m.text->empty())
            sets.push_back(*m.text);
    // Both lists go to the same set and the later one replaces the earlier. The wildcard list is
    // sent last, so it wins, the reverse of the styles, where the language has the last word.
    EXPECT_EQ(sets, (std::vector<std::string>{"mine", "all"}));
}

TEST(StyleApply, LanguageThroughWordListKey) {
    Applied a;
    // A list of languages in the key works for styles and word lists as it does for the tab width;
    // wyx is the second name in it.
    Apply(a, "f.asm=asm wyx\nstyle.$(f.asm).6=fore:#00f\nwordlist.$(f.asm).2=r0 r1", "wyx");
    EXPECT_TRUE(a.result);
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetFore, 6), 0xFF0000);
    EXPECT_EQ(LastKeywords(a.editor, 2), "r0 r1");
}

TEST(StyleApply, StyleLineWithoutBoldSwitchesBoldOff) {
    Applied a;
    Apply(a, "c.k=fore:#00f,bold\nstyle.cpp.5=$(c.k),eolfilled\nstyle.cpp.6=size:10", "cpp");
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetBold, 5), 1);
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetEolFilled, 5), 1);
    // Bold is sent as 0 rather than left out, so a bold set by an earlier style cannot linger.
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetBold, 6), 0);
    // A whole size goes out as plain 10, not in hundredths as 9.4 does in MessagesInOrder.
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetSize, 6), 10);
    EXPECT_EQ(LastSent(a.editor, msg::StyleClearAll, 0), -1); // no style.* block
}

TEST(StyleApply, SelfReferenceEnds) {
    Applied a;
    // The second a.b refers to itself. Expansion must stop there and still yield the earlier
    // value, bold, instead of looping.
    Apply(a, "a.b=bold\na.b=$(a.b)\nstyle.cpp.1=$(a.b)", "cpp");
    EXPECT_EQ(LastSent(a.editor, msg::StyleSetBold, 1), 1);
}

} // namespace
} // namespace qor
