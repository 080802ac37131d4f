/*
 * Checks how a source line is brought into the form the later stages read. LexLine rewrites the
 * line in place: it drops comments and spare blanks, turns string characters into hex digit pairs
 * and replaces multi-character operators and call punctuation by single bytes from 0xC0 up. A
 * problem is left as pendingMessage in the assembler state and makes the result false, while the
 * rewritten text stays usable. PrepareLine works on top of this, adding upper case and passing the
 * message to the link as a warning during preprocessing.
 */
#include "asm/wyx/front/WyxLexer.h"

#include "test_wyx_link.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

struct LexCase {
    const char* in;
    const char* out;
    const char* message; // pending message after the call, "" when it succeeds
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing case;
// Printable is applied because the lines hold control bytes.
void PrintTo(const LexCase& c, std::ostream* os) {
    *os << '"' << Printable(c.in) << '"';
}

class WyxLexLine : public ::testing::TestWithParam<LexCase> {};

TEST_P(WyxLexLine, RewritesLine) {
    const LexCase& c = GetParam();
    WyxAssemblerState state;
    std::string line = c.in;
    const bool ok = LexLine(state, line, false);
    // The text is compared for failing cases too, since a line with a pending message is still
    // rewritten to its end.
    EXPECT_EQ(line, c.out);
    EXPECT_EQ(ok, std::string(c.message).empty());
    EXPECT_EQ(state.pendingMessage, c.message);
}

// Parentheses after a name become call marks: 0xC9 opens, 0xCD separates and 0xCA closes, while
// plain ones inside stay, so SIN(1,(2,3)) keeps the comma of (2,3). A minus that follows an
// operator, a call mark or the blank before the operands becomes 0xCB, yet the one in A-5 stays.
// An escape that is too large keeps its low byte: 414H gives 14. Output literals are split after a
// byte such as \xC2 because a following B or digit would be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxLexLine,
    ::testing::Values(
        LexCase{"", "", ""}, LexCase{"  LI   X1 , 5 ; load", " LI X1,5", ""}, LexCase{"\tLI\tX1,\t5", " LI X1,5", ""},
        LexCase{"LOOP LI X1, 5", "LOOP LI X1,5", ""}, LexCase{"; only a comment", "", ""}, LexCase{"NOP", "NOP", ""},
        LexCase{" NOP ;\x1BS(3)M", " NOP", ""}, LexCase{" DW 'A','BC'", " DW '41','4243'", ""},
        LexCase{" DW 'A' 'B'", " DW '4142'", ""},
        LexCase{" DW 'A'x", " DW '41'x", ""}, // a quote closes the string, the x follows it
        LexCase{" DW \"\\x41\"", " DW '41'", ""},
        LexCase{" DW \"\\x414\"", " DW '14'", "string escape value overflow (414H)"},
        LexCase{" DW \"\\101\\n\\\\\"", " DW '410A5C'", ""},
        LexCase{" DW \"\\q\"", " DW '71'", "Unrecognized escape sequence"},
        LexCase{" DW 'a;b' ; c", " DW '613B62'", ""}, LexCase{" DW '\\;'", " DW '3B'", "Unrecognized escape sequence"},
        LexCase{" DW 'AB", " DW '4142'", "Missing closing quote in string"},
        LexCase{" DW 'A\\x4", " DW '41'", "Missing closing quote in string"}, LexCase{" DD A == B", " DD A=B", ""},
        LexCase{" DD A <> B", " DD A<>B", " DD A <> B: potential conflict with old syntax"},
        LexCase{" DD A <= B",
                " DD A\xC2"
                "B",
                ""},
        LexCase{" DD X1 - -3",
                " DD X1-\xCB"
                "3",
                ""},
        LexCase{" DD -5,A-5",
                " DD \xCB"
                "5,A-5",
                ""},
        LexCase{" DD 1 << 2 >> 3 && 4 || 5 %% 6",
                " DD 1\xC0"
                "2\xC1"
                "3\xC5"
                "4\xC6"
                "5\xCC"
                "6",
                ""},
        LexCase{" LI X1,SIN(1,(2,3))+1",
                " LI X1,SIN\xC9"
                "1\xCD(2,3)\xCA+1",
                ""},
        LexCase{" DD F(-2)",
                " DD F\xC9\xCB"
                "2\xCA",
                ""},
        LexCase{" DD F(G(1),2",
                " DD F\xC9G\xC9"
                "1\xCA\xCD"
                "2",
                ""},
        LexCase{" DD ($-1)", " DD ($-1)", ""}, LexCase{"$IF A == B", "$IF A=B", ""},
        LexCase{"  $SET  A ,  B", "$SET A,B", ""}, LexCase{" $INCWYX my  file.wyx", "$INCWYX my file.wyx", ""},
        LexCase{"$incwyxdeflate a b", "$incwyxdeflate a b", ""}));

// Of the four combinations just one fails: pass -1, which is preprocessing, with oldSyntax off.
TEST(WyxLexer, OldSyntaxCheckOnlyWhilePreprocessingAndWithSettingOff) {
    for (const bool oldSyntax : {false, true}) {
        for (const int pass : {-1, 0}) {
            WyxAssemblerState state;
            state.oldSyntax = oldSyntax;
            state.passIndex = pass;
            std::string line = " DD A <> B";
            EXPECT_EQ(LexLine(state, line, false), oldSyntax || pass != -1);
        }
    }
    // A fresh state refuses " DD A <> B" in the cases above, but lets this comparison in a
    // directive through.
    WyxAssemblerState state;
    std::string line = "$IF A<B";
    EXPECT_TRUE(LexLine(state, line, false));
}

TEST(WyxLexer, SetsOperatorAndPercentFlags) {
    WyxAssemblerState state;
    std::string line = " DD A+B";
    // The return value is ignored because the flags are set in the state. The line that leaves
    // both false goes first, as the same state is used again.
    LexLine(state, line, false);
    EXPECT_FALSE(state.newOperatorFlag);
    EXPECT_FALSE(state.percentFlag);
    line = " DD A==%B";
    LexLine(state, line, false);
    EXPECT_TRUE(state.newOperatorFlag);
    EXPECT_TRUE(state.percentFlag);
}

TEST(WyxLexer, NoStringsKeepsCharactersAsCode) {
    WyxAssemblerState state;
    std::string line = "\"AB\"";
    EXPECT_TRUE(LexLine(state, line, true));
    // The quotes still become single ones, but AB is not turned into 4142.
    EXPECT_EQ(line, "'AB'");
}

TEST(WyxLexer, DeepCallNestingIsBounded) {
    WyxAssemblerState state;
    std::string line = " DD ";
    // An unclosed call is no error by itself, as " DD F(G(1),2" shows above, so the failure here
    // comes from the depth alone.
    for (int i = 0; i < 5000; ++i)
        line += "F(";
    EXPECT_FALSE(LexLine(state, line, false));
    EXPECT_EQ(state.pendingMessage, "Call arguments nested too deeply");
}

TEST(WyxLexer, OperatorChars) {
    // Going through std::string leaves out the terminating zero that a loop over the literal would
    // visit.
    for (const char c : std::string(",+-~!*/<>=&^|"))
        EXPECT_TRUE(IsOperatorChar(c)) << c;
    for (const unsigned u : {0xC0u, 0xC8u, 0xCBu, 0xCCu})
        EXPECT_TRUE(IsOperatorChar(static_cast<char>(u))) << u;
    // The three call marks 0xC9, 0xCA and 0xCD lie among the operator bytes but must not count as
    // operators.
    for (const unsigned u : {0xC9u, 0xCAu, 0xCDu, unsigned('('), unsigned('A'), unsigned('$'), unsigned('#')})
        EXPECT_FALSE(IsOperatorChar(static_cast<char>(u))) << u;
    EXPECT_TRUE(IsSingleChar("$", '$'));
    EXPECT_FALSE(IsSingleChar("$$", '$'));
}

TEST(WyxPrepareLine, UpperCasesAndReportsOnlyWhilePreprocessing) {
    WyxTestLink link;
    // The string gives 61, the code of the small a, so its characters are encoded before the line
    // is put in upper case.
    EXPECT_EQ(PrepareLine(link.state, link, WyxSourceLocation{}, "loop li x1, 'a'", false), "LOOP LI X1,'61'");
    EXPECT_EQ(PrepareLine(link.state, link, WyxSourceLocation{}, ";\x1BS(1)", false), "");
    EXPECT_EQ(PrepareLine(link.state, link, WyxSourceLocation{}, " dw 'a", false), " DW '61'");
    ASSERT_EQ(link.warnings.size(), 1u);
    EXPECT_EQ(link.warnings[0], "3 Missing closing quote in string");
    // Outside preprocessing the line comes out the same but the warning is not repeated, so the
    // count stays at one.
    link.state.passIndex = 1;
    EXPECT_EQ(PrepareLine(link.state, link, WyxSourceLocation{}, " dw 'a", false), " DW '61'");
    EXPECT_EQ(link.warnings.size(), 1u);
}

} // namespace
} // namespace qor
