// Macro variables: the assignment checks, scopes and the global rule, and the built-in values
// with an injected clock and version.
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/MacroDialectKyv.h"
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"
#include "support/MacroTestAsm.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// Runs each assignment as a one-line source and compares the single error it must draw, or checks
// that it draws none. A digit may follow the % only as the whole name, so %5 passes while %5X and
// %01 fail. Reserved names match in either case, as %__VERSION shows, but the two underscores
// alone reserve nothing: %__mine is accepted.
TEST(MacroVariables, AssignmentChecks) {
    struct Case {
        const char* line;
        // Null means that the assignment must be accepted without an error.
        const char* error;
    } cases[] = {
        {"%end IS 1", "MACRO IS/ISGLOBAL: Reserved variable"},
        {"% IS 1", "MACRO IS/ISGLOBAL: % is not valid name for variable"},
        {"%5X IS 1", "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %0 to %9"},
        {"%01 IS 3", "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %0 to %9"},
        {"%A.B IS 1", "MACRO IS/ISGLOBAL: Illegal character in variable"},
        {"%__datetime IS 1", "MACRO: reserved global variable"},
        {"%__VERSION IS 1", "MACRO: reserved global variable"},
        {"A IS 1", "A: Macro variable names should start with %"},
        {" IS 1", "IS: missing macro variable name"},
        {"%5 IS 1", nullptr},
        {"%0 IS 3", nullptr},
        {"%__mine IS 1", nullptr},
    };
    for (const Case& c : cases) {
        MacroAsm a;
        a.RunMain({c.line});
        if (c.error) {
            // Asserts exactly one line, so a refused name may not draw a second report, and
            // reading index 0 below is valid.
            ASSERT_EQ(a.DiagnosticLines().size(), 1u) << c.line;
            EXPECT_EQ(a.DiagnosticLines()[0], std::string("!E /work/src/main.asm(1): ") + c.error) << c.line;
        } else {
            EXPECT_EQ(a.reporter.ErrorCount(), 0) << c.line;
        }
    }
}

TEST(MacroVariables, OldSyntaxRefusesAssignments) {
    MacroAsm a;
    // Must be set before the source runs, because the check is made when the IS statement is
    // reached.
    a.evaluator.SetOldSyntax(true);
    a.RunMain({"%A IS 1"});
    EXPECT_EQ(a.DiagnosticLines(),
              (Lines{"!E /work/src/main.asm(1): MACRO IS/ISGLOBAL: Macro variables are not supported by old syntax"}));
}

TEST(MacroVariables, OperandIsSubstitutedBeforeTheAssignment) {
    MacroAsm a;
    // The second line reads the old %A before storing the new one, so 5 becomes 5+1 and is written
    // as 6. Without that order %A would refer to itself. The doubled quote disappears as the
    // string is stored.
    a.RunMain({"%A IS 5", "%A IS %A+1", "%S IS 'it''s'", " DB %A,%S"});
    EXPECT_EQ(a.Output().back(), "\tDB\t6,'its'");
    EXPECT_TRUE(a.lexer.NewOperatorSeen());
}

TEST(MacroVariables, ScopesAndTheGlobalRule) {
    MacroAsm a;
    // Notes are written only with debugging on, so the level is raised before the run.
    a.DebugLevel() = 1;
    a.RunMain({"%G IS 1", "%__H IS 1", "$MACRO M", "%G IS 2", "%__H IS 2", "%L IS 3", "%X ISGLOBAL 4", "$ENDMACRO",
               " M", " DB %G,%__H,%X", " DB %L"});
    const Lines output = a.Output();
    // Inside the macro, IS on a name that exists at top level changes that variable, so %G and
    // %__H both read 2 afterwards. %X is new but made with ISGLOBAL, so it outlives the expansion.
    EXPECT_EQ(output[output.size() - 2], "\tDB\t2,2,4");
    // The macro's own variable is gone with its expansion.
    EXPECT_EQ(output.back(), " DB %L");
    Lines notes;
    for (const std::string& line : a.DiagnosticLines())
        if (line.find("MACRO DEBUG") != std::string::npos)
            notes.push_back(line);
    // %G IS 1 at top level finds %G there as well; %__H never draws the note.
    EXPECT_EQ(notes, (Lines{"!W /work/src/main.asm(9): MACRO DEBUG %G is a global symbol"}));
    EXPECT_EQ(a.DiagnosticLines().back(), "!E /work/src/main.asm(11): MACRO: %L undefined");
}

TEST(MacroVariables, CallerVariablesAreShadowedNotChanged) {
    MacroAsm a;
    // %V belongs to the expansion of OUT and not to the top level, so the global rule doesn't
    // apply: IN gets a %V of its own. It writes 2, and OUT still reads 1 after the call.
    a.RunMain(
        {"$MACRO IN", "%V IS 2", " DB %V", "$ENDMACRO", "$MACRO OUT", "%V IS 1", " IN", " DW %V", "$ENDMACRO", " OUT"});
    const Lines output = a.Output();
    // Searched for anywhere in the output, because the line written by IN is followed by the rest
    // of OUT.
    EXPECT_NE(std::find(output.begin(), output.end(), "\tDB\t2"), output.end());
    EXPECT_EQ(output.back(), "\tDW\t1");
}

TEST(MacroVariables, ValuesThatKeepDoublingStopAtTheLengthLimit) {
    MacroAsm a;
    // Sixteen letters reach 1048576 characters after 16 doublings, so the limit must stop the
    // growth by round 17, within the 20 rounds of the loop. From then on %X is empty and doubling
    // it stays empty, which is why one error is expected and not one for each remaining round.
    a.RunMain({"%X IS ABCDEFGHIJKLMNOP", "%N IS 0", "$DO", "%X IS %X%X", "%N IS %N+1", "$LOOP %N<20", " DB %X.size"});
    // The oversized assignment loses its value, so the doubling ends there.
    EXPECT_EQ(a.Output().back(), "\tDB\t0");
    EXPECT_EQ(a.reporter.ErrorCount(), 1);
    EXPECT_EQ(a.DiagnosticLines()[0], "!E /work/src/main.asm(4): MACRO: text longer than 1048576 characters");
}

TEST(MacroVariables, LineWithoutReferencesPastTheLengthLimitIsReported) {
    MacroAsm a;
    AsmSourcefile source;
    // The assignment switches substitution on; the long line after it contains no reference that
    // could do so.
    source.AddLine("%N IS 0");
    // The four characters before the operand put the line just over the limit, although nothing in
    // it is expanded.
    source.AddLine(" DW " + std::string(MacroEngine::MaxTextLength, 'A'));
    a.PreprocessSource(source);
    EXPECT_EQ(a.reporter.ErrorCount(), 1);
    EXPECT_EQ(a.DiagnosticLines()[0], "!E /work/src/main.asm(2): MACRO: text longer than 1048576 characters");
}

TEST(MacroVariables, BuiltinValues) {
    // The date and time form a list of two lists, so index 1 picks the time and (0).get(0) the
    // year. Names match in either case, as %__DateTime shows.
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"%__datetime", "((2026,3,5),(9,7,3))"},
        {"%__DateTime(1)", "(9,7,3)"},
        {"%__datetime(0).get(0)", "2026"},
        {"%__version", "(1,00)"},
        {"%__srcfile", "'main.asm'"},
        {"%__thisfile", "'/work/src/main.asm'"},
        {"%__case", "0"},
        {"%__segment", "CODE"},
        {"%__relocatable", "0"},
        {"%__iswyx", "0"},
    };
    for (const Case& c : cases) {
        MacroAsm a;
        // No source is run here, so the file behind %__srcfile (name only) and %__thisfile (full
        // path) has to be set by hand.
        a.CurrentFile() = MacroAsm::MainFile;
        EXPECT_EQ(a.Substitute(c.name), c.value) << c.name;
    }
}

// %__segment follows the switches of the lines preprocessed before it, not pass 1's state.
TEST(MacroVariables, SegmentFollowsThePreprocessedLines) {
    // In relocatable mode the answer is an area name, otherwise a segment name: SEGMENT XDATA
    // reads as bss in the first and .area bss as XDATA in the second. A switch that isn't
    // accepted, such as SEGMENT NONE or .area bad(ROM), keeps the current one. PUSH saves the
    // current segment and POP restores it; a PUSH without a name or a POP with nothing saved
    // changes nothing.
    struct Case {
        bool relocatable;
        std::vector<const char*> lines;
        const char* value;
    } cases[] = {
        {false, {" SEGMENT XDATA"}, "XDATA"},
        {false, {" SEGMENT XDATA", " SEGMENT idata"}, "IDATA"},
        {false, {" SEGMENT XDATA", " SEGMENT NONE"}, "XDATA"},
        {false, {" .area bss"}, "XDATA"},
        {true, {" .area iram"}, "iram"},
        {true, {" .area const(ROM,REL,CON)"}, "const"},
        {true, {" .area iram", " .area bad(ROM)"}, "iram"},
        {true, {" SEGMENT IDATA"}, "iram"},
        {true, {" SEGMENT CODE", " SEGMENT PUSH,XDATA"}, "bss"},
        {true, {" SEGMENT CODE", " SEGMENT PUSH,XDATA", " SEGMENT POP"}, "text"},
        {true, {" .area text", " .area PUSH fixd", " .area POP"}, "text"},
        {true, {" .area text", " .area PUSH"}, "text"},
        {true, {" .area text", " .area POP"}, "text"},
    };
    for (const Case& c : cases) {
        MacroAsm a;
        // Set before preprocessing, because it decides how the switches in the lines are read and
        // named.
        a.Relocatable() = c.relocatable;
        // The global variable switches substitution on before the lines run.
        AsmSourcefile source;
        source.AddLine("%G IS 1");
        for (const char* line : c.lines)
            source.AddLine(line);
        source.AddLine(" DB %__segment");
        a.PreprocessSource(source);
        EXPECT_EQ(a.Output().back(), std::string("\tDB\t") + c.value) << c.lines.back();
        EXPECT_EQ(a.segments.CurrentSegment(), SegmentCode) << "pass 1 state untouched";
    }
}

TEST(MacroVariables, BuiltinValueEdges) {
    MacroAsm a;
    // A failed clock still gives a list of the usual shape, with zeros for the date and -1 for
    // each part of the time, and no error.
    a.clock.ok = false;
    EXPECT_EQ(a.Substitute("%__datetime"), "((0,0,0),(-1,-1,-1))");
    // The second number is written as one character, so 10 becomes A and version 2, 10, 4 reads
    // (2,A4).
    a.dialect.SetVersion({2, 10, 4});
    EXPECT_EQ(a.Substitute("%__version"), "(2,A4)");
    a.dialect.SetVersion({3, 0, 0});
    EXPECT_EQ(a.Substitute("%__version"), "(3,00)");
    // Backslashes are doubled when the path becomes a quoted literal, because a single one would
    // start an escape.
    a.CurrentFile() = "c:\\work\\a.asm";
    EXPECT_EQ(MacroFileNameLiteral(a.CurrentFile()), "'c:\\\\work\\\\a.asm'");
    EXPECT_EQ(a.Substitute("%__thisfile"), "'c:\\\\work\\\\a.asm'");
    a.switches.keepCase = true;
    a.Relocatable() = true;
    // Both switches read as 1 when on. The sum stays as text, since only the references are
    // replaced.
    EXPECT_EQ(a.Substitute("%__case.value+%__relocatable"), "1+1");
    EXPECT_EQ(a.Substitute("%__CurrentDate"), "%__CurrentDate");
    // Compares the whole list, so none of the earlier substitutions in this test may have reported
    // anything. An unknown name with two underscores is left as written and reported as undefined.
    EXPECT_EQ(a.DiagnosticLines(), (Lines{"!E /work/src/main.asm(1): MACRO: %__CurrentDate undefined"}));
}

} // namespace
} // namespace qor::test
