// Macro definitions and their expansion through the preprocessor: the lines an expansion
// writes with their flags, arguments, return values, the limits and the messages.
#include "asm/macro/MacroEngine.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/passes/MacroDialectKyv.h"
#include "asm/macro/MacroTable.h"
#include "common/OperatorBytes.h"
#include "support/MacroTestAsm.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

bool HasDiagnostic(const MacroAsm& a, const std::string& text) {
    for (const std::string& line : a.DiagnosticLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(MacroExpansion, StatementWithLabel) {
    MacroAsm a;
    a.RunMain({"$MACRO M", "\tDW\t%1", "$ENDMACRO", "LBL\tM\t1"});
    // The expanded line is generated, so its substitution replaces it in place.
    EXPECT_EQ(a.Output(true), (Lines{"$MACRO M |1", "$\tDW\t%1 |2 D", "$ENDMACRO |3", "$LBL\tM\t1 |4 D", "LBL |4 G",
                                     "\tDW\t1 |4 o2 G"}));
    EXPECT_EQ(a.reporter.ErrorCount(), 0);
}

TEST(MacroExpansion, PositionalArgumentsInsideWords) {
    MacroAsm a;
    a.RunMain({"$MACRO M", " DB %1ABC,PRE%1,%10", "$ENDMACRO", " M X"});
    EXPECT_EQ(a.Output().back(), "\tDB\tXABC,PREX,X0");
}

TEST(MacroExpansion, FunctionFormReturnsItsValue) {
    MacroAsm a;
    a.RunMain({"$MACRO M", " NOP", "$RETURN 5", "$ENDMACRO", " MOV A,M(1) ; load", " DW %M"});
    const Lines output = a.Output(true);
    // The source line stays disabled, M's lines follow it, then the substituted statement.
    ASSERT_GE(output.size(), 10u);
    EXPECT_EQ(Lines(output.begin() + 4, output.end()),
              (Lines{"$ MOV A,M(1) ; load |5 D", " NOP |5 o2 G", "$RETURN 5 |5 o3 G", "\tMOV\tA,5\t; load |5 G",
                     "$ DW %M |6 D", "\tDW\t5 |6 G"}));
}

TEST(MacroExpansion, FunctionFormInsideABodyIsReplacedInPlace) {
    MacroAsm a;
    a.RunMain({"$MACRO F", "$RETURN 7", "$ENDMACRO", "$MACRO G", " DW F", "$ENDMACRO", " G"});
    const Lines output = a.Output(true);
    EXPECT_EQ(Lines(output.end() - 2, output.end()), (Lines{"\tDW\t7 |7 o5 G", "$RETURN 7 |7 o2 G"}));
}

TEST(MacroExpansion, WithoutReturnTheFunctionIsEmptyAndTheVariableUnset) {
    MacroAsm a;
    a.RunMain({"$MACRO M", " NOP", "$ENDMACRO", " DB 1+M(1)", " DB %M"});
    EXPECT_TRUE(HasDiagnostic(a, "MACRO: %M undefined"));
    ASSERT_GE(a.Output().size(), 2u);
    EXPECT_EQ(a.Output()[a.Output().size() - 2], "\tDB\t1+");
}

TEST(MacroExpansion, ArgumentBinding) {
    struct Case {
        const char* call;
        const char* body;
        const char* line;
    } cases[] = {
        {" M", " DB %0:%1:", "\tDB\t0::"},
        {" M A,(B,C),D", " DB %0:%1:%2:%3", "\tDB\t3:A:(B,C):D"},
        {" M 1,2,3,4,5,6,7,8,9,10,11", " DB %0,%9", "\tDB\t9,9"},
        {" M 'a,b',C", " DB %0,%1", "\tDB\t2,'a,b'"},
        {" M A,,B", " DB %0,%2", "\tDB\t3,"},
        // Quotes and control characters inside a string argument reach the body intact.
        {" M 'it\\'s',C", " DB %0,%1,%1.size", "\tDB\t2,'it\\'s',5"},
        {" M 'a\\tb'", " DB %0,%1,%1.extract", "\tDB\t1,'a\\tb',a\tb"},
    };
    for (const Case& c : cases) {
        MacroAsm a;
        a.RunMain({"$MACRO M", c.body, "$ENDMACRO", c.call});
        EXPECT_EQ(a.Output().back(), c.line) << c.call;
    }
}

TEST(MacroExpansion, ReturnValueForms) {
    struct Case {
        const char* ret;
        const char* value;
    } cases[] = {
        {"$RETURN 2+3", "5"},
        {"$RETURN ABC", "ABC"},
        {"$RETURN (A,B)", "(A,B)"},
        // A string stays a string, in the function form and in %M alike.
        {"$RETURN 'xy'", "'xy'"},
        {"$RETURN 'it\\'s'", "'it\\'s'"},
    };
    for (const Case& c : cases) {
        MacroAsm a;
        a.RunMain({"$MACRO M", c.ret, " NOP", "$ENDMACRO", " DB M(1)", " DB %M"});
        const Lines output = a.Output();
        ASSERT_GE(output.size(), 3u) << c.ret;
        EXPECT_EQ(output[output.size() - 3], std::string("\tDB\t") + c.value) << c.ret;
        EXPECT_EQ(output.back(), std::string("\tDB\t") + c.value) << c.ret;
        // Nothing after $RETURN is expanded.
        for (const std::string& line : output)
            EXPECT_NE(line, " NOP") << c.ret;
    }
}

TEST(MacroExpansion, ReturnedStringKeepsItsProperties) {
    MacroAsm a;
    a.RunMain({"$MACRO M", "$RETURN 'xy'", "$ENDMACRO", " M", " DB %M.size,%M.extract"});
    EXPECT_EQ(a.Output().back(), "\tDB\t2,xy");
    EXPECT_EQ(a.reporter.ErrorCount(), 0);
}

TEST(MacroExpansion, ReturnInsideAConditionalEndsTheBody) {
    MacroAsm a;
    a.RunMain({"$MACRO M", "$IF %1==1", "$RETURN 8", "$ENDIF", " DW 2", "$RETURN 9", "$ENDMACRO", " DB M(1),M(0)"});
    EXPECT_EQ(a.Output().back(), "\tDB\t8,9");
    const Lines output = a.Output();
    EXPECT_EQ(std::count(output.begin(), output.end(), " DW 2"), 1);
}

TEST(MacroExpansion, ExpandPropertyRunsItsLinesHere) {
    MacroAsm a;
    a.RunMain({"%S IS 'DW 1\n%V IS 5\n$RETURN %V+1'", " DB %S.expand", " DB %V"});
    const Lines output = a.Output(true);
    ASSERT_GE(output.size(), 6u);
    // The lines run in the scope of the line that expands them.
    EXPECT_EQ(Lines(output.begin() + 1, output.end()),
              (Lines{"$ DB %S.expand |2 D", "DW 1 |2 G", "%V IS 5 |2 G", "$RETURN 5+1 |2 G", "\tDB\t6 |2 G",
                     "$ DB %V |3 D", "\tDB\t5 |3 G"}));
}

TEST(MacroExpansion, ErrorEndsTheExpansion) {
    MacroAsm a;
    a.RunMain({"$MACRO M", " ERROR 0", " DB 1", " ERROR 1", " DB 2", "$ENDMACRO", " DW M"});
    const Lines output = a.Output();
    EXPECT_EQ(std::count(output.begin(), output.end(), " DB 1"), 1);
    EXPECT_EQ(std::count(output.begin(), output.end(), " DB 2"), 0);
    EXPECT_EQ(output.back(), "\tDW\t");
}

TEST(MacroExpansion, DefinitionMessages) {
    struct Case {
        std::vector<const char*> source;
        const char* message;
        size_t bodyLines;
    } cases[] = {
        {{"$MACRO M", " NOP", "$ENDMACRO", "$MACRO M", " DB 1", " DB 2", "$ENDMACRO"}, "$MACRO, redefinition", 1},
        {{"$MACRO", " NOP", "$ENDMACRO"}, "$MACRO, macro name is missing", 0},
        {{"$MACRO M", " NOP", "$MACRO N", " DB 1", "$ENDMACRO"}, "Can't have $MACRO inside macro definition", 2},
        {{"$MACRO M", " NOP", " DB 1"}, "$MACRO, no $ENDMACRO found", 2},
        {{"$MACRO A:B", " NOP", "$ENDMACRO"}, "A:B: Invalid symbol syntax[1]", 0},
        {{"$MACRO M X", " NOP", "$ENDMACRO"}, "", 1}, // the rest of the line is part of the name: MX
    };
    for (const Case& c : cases) {
        MacroAsm a;
        AsmSourcefile source;
        for (const char* text : c.source)
            source.AddLine(text);
        a.PreprocessSource(source);
        if (*c.message) {
            EXPECT_TRUE(HasDiagnostic(a, c.message)) << c.message;
        } else {
            EXPECT_EQ(a.reporter.ErrorCount(), 0);
        }
        if (c.bodyLines != 0) {
            ASSERT_EQ(a.Macros().DefinitionCount(), 1u) << c.message;
            EXPECT_EQ(a.Macros().Definition(0).body.size(), c.bodyLines) << c.message;
        }
    }
}

TEST(MacroExpansion, RecursionStopsAtTheNestingLimit) {
    MacroAsm a;
    a.RunMain({"$MACRO R", " R", "$ENDMACRO", " R", " NOP"});
    EXPECT_TRUE(HasDiagnostic(a, "Preprocessor stack overflow"));
    EXPECT_EQ(a.Output().back(), " NOP");
    EXPECT_EQ(a.Depth(), 0);
}

TEST(MacroExpansion, ExpansionsOfOneRunAreBounded) {
    MacroAsm a;
    // Each level calls the next twice: within the nesting limit, but 2^100 expansions.
    a.engine.SetExpansionLimit(1000);
    a.RunMain({"$MACRO R", " R", " R", "$ENDMACRO", " R", " NOP"});
    const Lines diagnostics = a.DiagnosticLines();
    // Reported once: the rest of the runaway expansion is refused quietly.
    EXPECT_EQ(std::count_if(diagnostics.begin(), diagnostics.end(),
                            [](const std::string& line) {
                                return line.ends_with(
                                    "MACRO: more than 1000 expansions of R within one expansion of R");
                            }),
              1);
    EXPECT_EQ(a.Output().back(), " NOP");
}

// Calls that follow one another are not a runaway, however many a generated source holds.
TEST(MacroExpansion, ManyCallsInSequenceAreNotBounded) {
    MacroAsm a;
    AsmSourcefile source;
    for (const char* text : {"$MACRO EMPTY", "$ENDMACRO"})
        source.AddLine(text);
    for (int i = 0; i < 100001; ++i)
        source.AddLine(" EMPTY");
    source.AddLine(" NOP");
    a.PreprocessSource(source);
    EXPECT_EQ(a.reporter.ErrorCount(), 0) << (a.DiagnosticLines().empty() ? "" : a.DiagnosticLines().front());
    EXPECT_EQ(a.Output().back(), " NOP");
}

TEST(MacroExpansion, GeneratedTextOfOneRunIsBounded) {
    MacroAsm a;
    // Each expansion generates two lines of 4 characters: 2 * (4 + 64) bytes.
    a.engine.SetGeneratedTextBudget(5 * 2 * (4 + MacroEngine::GeneratedLineCost));
    a.RunMain(
        {"$MACRO TWO", " NOP", " NOP", "$ENDMACRO", " TWO", " TWO", " TWO", " TWO", " TWO", " TWO", " TWO", " DB 1"});
    EXPECT_TRUE(HasDiagnostic(a, "MACRO: expansions generate more than 680 bytes of text"));
    EXPECT_EQ(a.reporter.ErrorCount(), 1);
    EXPECT_EQ(a.Output().back(), " DB 1");
}

// OUTER invokes INNER; a later pass finds an error in INNER's body line.
TEST(MacroExpansion, ErrorInNestedExpansionIsTraced) {
    MacroAsm a;
    a.RunMain({"$MACRO INNER", " NOP", " DB 1", "$ENDMACRO", "$MACRO OUTER", " INNER", "$ENDMACRO", " OUTER"});
    const Lines output = a.Output(true);
    const auto line = std::find(output.begin(), output.end(), " DB 1 |8 o3 G");
    ASSERT_NE(line, output.end());
    a.reporter.ReportError(KyvSourceLocation{static_cast<int32_t>(line - output.begin())}, "bad");
    // The expanded line is shown as the lexer scans it: a statement without label begins with a blank.
    EXPECT_EQ(a.DiagnosticLines(),
              (Lines{"!E /work/src/main.asm(8): bad",
                     "!E /work/src/main.asm(8): Expanded from INNER in ../src/main.asm(3) to  DB 1",
                     "!E /work/src/main.asm(8): Invoked from OUTER in ../src/main.asm(5)"}));
}

TEST(MacroExpansion, DebugLevelTwoKeepsTheUnsubstitutedLine) {
    MacroAsm a;
    a.DebugLevel() = 2;
    a.RunMain({"$MACRO M", " DB %1", "$ENDMACRO", " M 4"});
    const Lines output = a.Output(true);
    EXPECT_EQ(Lines(output.end() - 2, output.end()), (Lines{"$ DB %1 |4 o2 G D", "\tDB\t4 |4 G"}));
}

TEST(MacroExpansion, ExcludedLinesAreNotSubstituted) {
    MacroAsm a;
    a.Relocatable() = true;
    a.RunMain({"%A IS 1", " .area %A", "$IFDEF %A", "$ENDIF", " DB %A"});
    EXPECT_EQ(a.Output(), (Lines{"%A IS 1", " .area %A", "$IFDEF %A", ";$ENDIF", "$ DB %A", "\tDB\t1"}));
}

// A statement is left to the copy only when the form the substitution reads holds nothing to
// substitute. Most statements are in that form, which one walk of their bytes tells; the walk
// must agree with the lexer's own rule for every byte and for the blanks between fields, and
// a statement relexing rewrites is judged by its relexed form.
TEST(MacroExpansion, StatementsTheSubstitutionMayChange) {
    MacroAsm a;
    a.RunMain({"$MACRO FIVE", "$RETURN 5", "$ENDMACRO"});
    MacroEngine& engine = a.engine;
    MacroDialectKyv& dialect = a.dialect;

    const std::string callOpen(1, static_cast<char>(OpCallOpen));
    const struct {
        std::string text;
        bool mayChange;
    } cases[] = {
        {" LI R1,5", false},     {"L1 LI R1,5", false},  {"L1:", false},         {" LI R1,FIVE", true},
        {" LI R1,FIVES", false}, {"FIVE", true},         {" FIVE 3", true},      {" LI R1,%V", true},
        {" LI R1,X.LEN", true},  {" LI  R1,FIVE", true}, {" LI\tR1,FIVE", true}, {" LI R1,FIVE ", true},
        {" JZ $+3", false},      {" JZ $+FIVE", true},   {" LI  R1,5", false},   {"L1 LI FI VE", true},
        {" LI\tR1,5", false},    {"$X FI VE", true},     {" LI R1,A=B", false},  {"$IF FI=VE", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine.MayChange(c.text), c.mayChange) << c.text;

    // Every byte in a word, between fields and at the end. A reference byte may be taken for a
    // change before the text is relexed; nothing else may differ from the relexed form.
    const std::string references = "%." + callOpen;
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        for (const std::string& text : {std::string(" LI R1,") + c + "2", std::string("L") + c + " NOP",
                                        std::string(" LI R1,2") + c, std::string(" A ") + c + " B C"}) {
            const std::string form = dialect.RelexKeeps(text) ? text : dialect.Relex(text);
            const bool change = form.find_first_of(references) != std::string::npos;
            if (!change && text.find_first_of(references) != std::string::npos)
                continue;
            EXPECT_EQ(engine.MayChange(text), change) << "byte " << byte << " in " << text;
        }
    }
}

// A statement the dialect calls kept is scanned as it is, in place of its relexed form: the two
// must be the same text. A '$' is kept as a letter is, except where the text begins after its
// blanks or begins a directive with more than one blank; a '%' too, except at the start and
// next to another; a '=' except next to another.
TEST(MacroExpansion, KeptStatementsAreTheirRelexedForm) {
    MacroAsm a;
    MacroDialectKyv& dialect = a.dialect;
    const struct {
        std::string text;
        bool kept;
    } cases[] = {
        {" JZ $+3", true},     {"L1 JZ $+3", true}, {"L$1 LI R1,$", true}, {" LI R$,$$", true},    {"$IF X", true},
        {" $IF X", false},     {"$", true},         {" JZ $-3", false},    {" JZ  $+3", false},    {" JZ $+3 ", false},
        {" JZ ($+3)", false},  {" LI R1,%1", true}, {"%V IS 1", false},    {" LI R1,5%%2", false}, {" LI R1,%%", false},
        {"L%1 LI $,%A", true}, {" %1", true},       {"$IF BENCH=1", true}, {"$IF A B", false},     {"$IF A==1", false},
        {" LI R1,A=B", true},  {"$ELSE", true},     {"$IF A<=1", false},   {" DB %%=1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialect.RelexKeeps(c.text), c.kept) << c.text;
        if (c.kept) {
            EXPECT_EQ(dialect.Relex(c.text), c.text);
        }
    }
    // Every byte next to a '$', a '%' or a '=', and in place of one.
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        for (const std::string& text :
             {std::string(" JZ $") + c + "3", std::string(" JZ ") + c + "$3", std::string("L1 ") + c + " $",
              std::string(" A B,") + c, std::string(" LI R1,%") + c, std::string(" LI R1,") + c + "%1",
              std::string("L") + c + "% NOP", std::string("$IF A") + c + "1", std::string("$IF A=") + c,
              std::string("$") + c + " X", std::string(" LI R1,A=") + c}) {
            if (dialect.RelexKeeps(text)) {
                EXPECT_EQ(dialect.Relex(text), text) << "byte " << byte;
            }
        }
    }
}

} // namespace
} // namespace qor::test
