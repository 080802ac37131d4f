// Values of the macro language: lists, quoted strings, properties and their failures, and the
// normal form of assigned values.
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/MacroDialectKyv.h"
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"
#include "common/OperatorBytes.h"
#include "support/MacroTestAsm.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Checks what macro references turn into when they are substituted, by pairing a source expression
// with the exact text it must give. Most cases run through RunPropertyCases, which loads the
// variables into a new MacroAsm, substitutes one expression and compares text and error count. A
// property that fails gives a text rather than stopping the run, so the tests for debug notes and
// unclosed parentheses look at the diagnostic lines as well. The quote tests call MacroEngine
// directly, and the unclosed references go through lexer and engine by hand instead of through
// Substitute.
struct PropertyCase {
    const char* expression;
    const char* value;
};

// errorsAllowed: the setup itself may report (a value the evaluator finds malformed).
void RunPropertyCases(std::initializer_list<std::pair<std::string, std::string>> variables,
                      std::initializer_list<PropertyCase> cases, bool errorsAllowed = false) {
    // Each case gets its own MacroAsm, so an error or a changed variable from one expression can't
    // reach the next.
    for (const PropertyCase& c : cases) {
        MacroAsm a;
        a.variables = variables;
        EXPECT_EQ(a.Substitute(c.expression), c.value) << c.expression;
        // A wrong property parameter counts as no error, so cases that give an empty text must
        // still leave the error count at zero here.
        if (!errorsAllowed) {
            EXPECT_EQ(a.reporter.ErrorCount(), 0) << c.expression;
        }
    }
}

TEST(MacroProperties, Lists) {
    // Indexes start at 0 and a nested list is one element: (A,(B,C),D) counts 3, and index 1 gives
    // (B,C). Out of range, the operations differ: insert(5,X) on (A,B) appends X, while get,
    // remove and replace give an empty text, not the unchanged list.
    RunPropertyCases({{"%L", "(A,(B,C),D)"}, {"%E", "()"}, {"%T", "(A,B,C)"}, {"%P", "(A,B)"}},
                     {
                         {"%L.count", "3"},
                         {"%L(1)", "(B,C)"},
                         {"%L(3)", ""},
                         {"%L.get(0)", "A"},
                         {"%L(1).count", "2"},
                         {"%E.count", "0"},
                         {"%E.add(X)", "(X)"},
                         {"%E.insert(0,X)", "(X)"},
                         {"%P.insert(5,X)", "(A,B,X)"},
                         {"%P.insert(0,X)", "(X,A,B)"},
                         {"%P.insert(1,X)", "(A,X,B)"},
                         {"%P.add(X)", "(A,B,X)"},
                         {"%T.remove(0)", "(B,C)"},
                         {"%T.remove(1)", "(A,C)"},
                         {"%T.remove(2)", "(A,B)"},
                         {"%T.remove(3)", ""},
                         {"%T.remove(-1)", ""},
                         {"%T.replace(0,Z)", "(Z,B,C)"},
                         {"%T.replace(1,Z)", "(A,Z,C)"},
                         {"%T.replace(2,Z)", "(A,B,Z)"},
                         {"%T.replace(-1,Z)", ""},
                         {"%T.remove(1).count", "2"},
                         {"%T.get(1+1)", "C"},
                     });
}

TEST(MacroProperties, Strings) {
    // Results keep the quoting of their source: 'ABC' gives 'AB', the bare word gives wo. Lengths
    // must stay short of the end: left(3) of three characters is empty, and so is mid(1,2),
    // although mid(1) gives 'BC'. A failed find gives (-1) in parentheses, so the sign can't run
    // into an operator written before the reference.
    RunPropertyCases(
        {{"%S", "'ABC'"}, {"%N", "'a\\nb'"}, {"%W", "word"}},
        {
            {"%S.size", "3"},         {"%S.left(2)", "'AB'"},   {"%S.left(3)", ""}, // the whole length is out of range
            {"%S.right(1)", "'C'"},   {"%S.mid(1)", "'BC'"},    {"%S.mid(0,2)", "'AB'"},
            {"%S.mid(1,2)", ""},      {"%S.getat(0)", "'A'"},   {"%S.find('B')", "1"},
            {"%S.find('Z')", "(-1)"}, {"%S.find('')", "0"},     {"%S.extract", "ABC"},
            {"%S.lcase", "'abc'"},    {"%S.left(2).size", "2"}, {"%N.size", "4"}, // the escape counts as two characters
            {"%N.extract", "ab"},     {"%W.string", "'word'"},  {"%W.ucase", "WORD"},
            {"%W.size", "4"},         {"%W.left(2)", "wo"},
        });
}

TEST(MacroProperties, NumbersAndUnknownProperties) {
    // A digit after the dot belongs to a number, so %X.5 with %X at 3 reads 3.5. An unknown
    // property without parameters stays as text behind the value (ABC.foo), but one with
    // parameters is dropped together with them (ABC). Each reference is replaced on its own: %X+%X
    // becomes 3+3, not 6, while the value 2*3 itself reads as 6.
    RunPropertyCases({{"%X", "3"}, {"%Y", "2*3"}, {"%Z", "ABC"}}, {
                                                                      {"%X.5", "3.5"},
                                                                      {"%Y", "6"},
                                                                      {"%Y.value", "6"},
                                                                      {"%Z", "ABC"},
                                                                      {"%Z.foo", "ABC.foo"},
                                                                      {"%Z.left", "ABC.left"},
                                                                      {"%Z.frob(1)", "ABC"},
                                                                      {"1.5", "1.5"},
                                                                      {"A.B", "A.B"},
                                                                      {"%IF", "%IF"},
                                                                      {"PRE%X", "PRE3"},
                                                                      {"%X+%X", "3+3"},
                                                                  });
}

TEST(MacroProperties, FailuresAreNotesOnlyUnderDebug) {
    struct Note {
        const char* expression;
        const char* note;
    } notes[] = {
        {"%S.left(9)", "9 .left - out of range parameter"},
        {"%S.right(Q)", "Q: .right - parameter doesn't resolve to value"},
        {"%S.mid(1,2)", "1,2 , 2:mid - selection outside string"},
        {"%S.getat(7)", "7: .getat - parameter out of range"},
        {"%S.add(X)", "'ABC' is not a list"},
        {"%S.foo", "foo: unknown property"},
        {"%S.frob(1)", "frob: Unknown property"},
        {"%S(0)", "'ABC' is not a list"},
        {"%L(5)", "5: List index out of range"},
        {"%L.replace(1)", ".replace, missing parameter 2"},
        {"%L.get(0).value", "A does not resolve to value"},
        {"%S.count", "'ABC' is not a list"},
    };
    for (const Note& n : notes) {
        MacroAsm a;
        a.variables = {{"%S", "'ABC'"}, {"%L", "(A,B)"}};
        // Gives the engine a current line, from which the notes take their main.asm(1) position.
        a.Lines().AddLine("x").SetFile(MacroAsm::MainFile, 1);
        a.Substitute(n.expression);
        // The first substitution runs before the debug level is raised and must stay silent. That
        // also proves that the note checked below comes from the second one.
        EXPECT_TRUE(a.DiagnosticLines().empty()) << n.expression;
        a.DebugLevel() = 1;
        a.Substitute(n.expression);
        // An assertion rather than an expectation, because back() on an empty list would be
        // undefined behaviour.
        ASSERT_FALSE(a.DiagnosticLines().empty()) << n.expression;
        // Only the last line is compared, so a reference may report other lines before the note
        // listed here.
        EXPECT_EQ(a.DiagnosticLines().back(), std::string("!W /work/src/main.asm(1): MACRO DEBUG ") + n.note)
            << n.expression;
    }
}

TEST(MacroProperties, Quotes) {
    // A doubled quote inside the string is removed entirely, not reduced to one: 'it''s' becomes
    // 'its'. A single inner quote, as in the next case, is kept.
    EXPECT_EQ(MacroEngine::NormalizeQuotes("'it''s'"), "'its'");
    EXPECT_EQ(MacroEngine::NormalizeQuotes("'a'b'"), "'a'b'");
    EXPECT_EQ(MacroEngine::NormalizeQuotes("ab"), "ab");
    EXPECT_TRUE(MacroEngine::IsQuotedString("''"));
    // Starting and ending with a quote is not enough: the first string closes after a, so this is
    // an expression of two strings. A lone quote fails too, since it can't be both the opening and
    // the closing one.
    EXPECT_FALSE(MacroEngine::IsQuotedString("'a'+'b'"));
    EXPECT_FALSE(MacroEngine::IsQuotedString("'"));
}

} // namespace
} // namespace qor::test

namespace qor::test {
namespace {

// Odd and hostile references: each gives the stated text and never reads outside a value.
TEST(MacroProperties, MalformedReferences) {
    // The extreme numbers are the limits of a 32-bit int, where adding start and length, as in
    // mid(2147483647,2147483647), would overflow. An insert far below zero still appends, just as
    // one past the end does. The unclosed list (A gives an empty text for every operation tried on
    // it, and surplus dots, as in %L..count, are skipped.
    RunPropertyCases({{"%S", "'ABC'"}, {"%L", "(A,B)"}, {"%Q", "'"}, {"%O", "(A"}},
                     {
                         {"%S.left(2147483647)", ""},
                         {"%S.mid(2147483647,2147483647)", ""},
                         {"%S.mid(-2147483648)", ""},
                         {"%L.remove(2147483647)", ""},
                         {"%L.insert(-2147483648,X)", "(A,B,X)"},
                         {"%L.get(-1)", ""},
                         {"%L.left()", ""},
                         {"%L.insert()", ""},
                         {"%Q.size", "0"}, // the lexer closed the lone quote
                         {"%Q.extract", ""},
                         {"%O.count", ""},
                         {"%O(0)", ""},
                         {"%O.remove(0)", ""},
                         {"%L..count", "2"},
                         {"%L.count.", "2"},
                         {"%", "%"},
                         {"%%", "%%"},
                     },
                     true);
}

TEST(MacroProperties, UnclosedParentheses) {
    // Hides the outer PropertyCase inside this test, because a case here also needs the error it
    // must report.
    struct PropertyCase {
        const char* expression;
        const char* value;
        const char* error;
    } cases[] = {
        {"%S.left(1", "'ABC'", "Missing parenthesis in property parameter"},
        {"%L(1", "", "Missing macro function parenthesis"},
    };
    for (const PropertyCase& c : cases) {
        MacroAsm a;
        a.variables = {{"%S", "'ABC'"}, {"%L", "(A,B)"}};
        // The lexer closes nothing; the reference is handed over as written.
        PreprocessScope scope(nullptr, true);
        // Stores the variables by hand, since Substitute isn't used here. Each value is lexed
        // first, so that it has the same encoded form as the reference resolved below.
        for (const auto& [name, value] : a.variables) {
            std::string lexed = value;
            a.lexer.LexLine(lexed, false);
            a.engine.SetMacroVariable(name, lexed, scope);
        }
        // ResolveReference works on the lexed token and rewrites it in place, starting at offset
        // 0. The token must be decoded back to source text before it can be compared with the
        // expected value.
        std::string token = c.expression;
        a.lexer.LexLine(token, false);
        a.engine.ResolveReference(token, 0, scope);
        DecodeLineText(token, DecodeOptionsAsm16(false));
        // The two failures leave different texts: an unclosed property parameter leaves the
        // variable's whole value 'ABC', an unclosed index leaves nothing.
        EXPECT_EQ(token, c.value) << c.expression;
        ASSERT_FALSE(a.DiagnosticLines().empty()) << c.expression;
        // Searches for the message within the first line, so the position written before it is not
        // checked.
        EXPECT_NE(a.DiagnosticLines()[0].find(c.error), std::string::npos) << c.expression;
    }
}

} // namespace
} // namespace qor::test
