// A Kyv report names the file and line of the statement that caused it: a statement of an
// included file, the call of a macro whose expansion caused it, a line of a conditional block.
// The parts that report are given that location with the statement; the run's current line,
// which has moved on by the time some of them report, is not what they name.
#include "support/FakeKyvWordEmitter.h"
#include "support/KyvAssembly.h"
#include "support/KyvFrontParts.h"

#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDefinedNames.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/passes/KyvConditionals.h"
#include "common/AsmSourcefile.h"
#include "support/ReportPlaces.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// Each family of reports raised in an included file, in a macro expansion (named by the line
// of the call) and in a conditional block. The main source starts with a code segment at 100H
// and one word there, so that a word placed there again overlaps it; comment lines keep the
// statements apart.
TEST(KyvSourceLocation, ReportsNameTheStatementThatCausedThem) {
    struct Case {
        const char* family;
        const char* where;
        std::vector<std::string> main; // after the two opening lines
        std::string included;          // inc.inc
        std::string message;
        std::vector<std::string> places;
    };
    const std::vector<std::string> head = {"\tSEGMENT\tCODE", "\tORG\t100H", "\tLI\tR0,1"};
    const std::vector<Case> cases = {
        {"evaluator",
         "include",
         {"$INCLUDE inc.inc", "; filler"},
         "; filler\n\tDW\t1/0\n",
         "Division by zero",
         {"inc.inc(2)"}},
        {"evaluator",
         "macro",
         {"$MACRO M", "; filler", "\tDW\t4/0", "$ENDMACRO", "; filler", "\tM"},
         "",
         "Division by zero",
         {"main.asm(9)"}},
        {"evaluator",
         "conditional",
         {"; filler", "$IF 1", "; filler", "\tDW\t8/0", "$ENDIF"},
         "",
         "Division by zero",
         {"main.asm(7)"}},
        {"symbol table",
         "include",
         {"$INCLUDE inc.inc"},
         "; filler\nBAD:X\tEQU\t1\n",
         "BAD:X: Invalid symbol syntax[1]",
         {"inc.inc(2)"}},
        {"symbol table",
         "macro",
         {"$MACRO M", "LI\tEQU\t5", "$ENDMACRO", "; filler", "\tM"},
         "",
         "LI: reserved keyword",
         {"main.asm(8)"}},
        {"symbol table",
         "conditional",
         {"$IF 1", "; filler", "LI\tEQU\t5", "$ENDIF"},
         "",
         "LI: reserved keyword",
         {"main.asm(6)"}},
        {"conditionals",
         "include",
         {"; filler", "$INCLUDE inc.inc", "; filler"},
         "; filler\n$DO\n$LOOP 1/0\n",
         "$LOOP: cannot evaluate expr",
         {"inc.inc(3)"}},
        {"conditionals",
         "macro",
         {"$MACRO M", "; filler", "$LOOP 1", "$ENDMACRO", "; filler", "\tM"},
         "",
         "MACRO: no matching $DO for $LOOP",
         {"main.asm(9)"}},
        {"conditionals",
         "conditional",
         {"; filler", "$IF 0", "; filler", "$ELSIF 1/0", "; filler", "$ENDIF"},
         "",
         "$elseif: cannot evaluate expr",
         {"main.asm(5)"}},
        {"conditionals",
         "include without $ENDIF",
         {"$INCLUDE inc.inc", "; filler"},
         "; filler\n$IF 1\n; filler\n",
         "$if/ifdef/ifndef, no matching $endif",
         {"inc.inc(2)"}},
        {"output",
         "include",
         {"; filler", "$INCLUDE inc.inc"},
         "; filler\n\tORG\t100H\n\tLI\tR0,2\n",
         "Data overlap",
         {"inc.inc(3)"}},
        {"output",
         "macro",
         {"$MACRO M", "\tORG\t100H", "\tLI\tR0,2", "$ENDMACRO", "; filler", "\tM"},
         "",
         "Data overlap",
         {"main.asm(9)"}},
        {"output",
         "conditional",
         {"$IF 1", "\tORG\t100H", "; filler", "\tLI\tR0,2", "$ENDIF"},
         "",
         "Data overlap",
         {"main.asm(7)"}},
        {"output", "area stack", {"$INCLUDE inc.inc"}, "; filler\n\t.area\tPOP\n", ".AREA Stack Empty", {"inc.inc(2)"}},
        // Pass 1 sizes the LI by its operand, whose EQU text is first evaluated there; pass 2
        // evaluates the EQU statement itself.
        {"evaluator",
         "size of an instruction",
         {"LATE\tEQU\tQ/0", "Q\tEQU\t4", "; filler", "\tLI\tR0,LATE"},
         "",
         "Division by zero",
         {"main.asm(7)", "main.asm(4)"}},
        // The trace FIFO is placed at the end of pass 1, when the run has reached the END line: the
        // fault in the address TRACEGEN gave is the TRACEGEN's, there and again in pass 2.
        {"symbol table",
         "end of pass 1",
         {"\tTRACEGEN\t1/0:5", "\tLI\tR0,2"},
         "",
         "Division by zero",
         {"main.asm(4)", "main.asm(4)"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.family) + " in " + c.where);
        const std::string folder = ScratchFolder("case" + std::to_string(i));
        std::vector<std::string> main = head;
        main.insert(main.end(), c.main.begin(), c.main.end());
        if (!c.included.empty())
            WriteFileBytes(folder + "inc.inc", c.included);
        const KyvAssembly run = AssembleKyv(main, KyvAssemblyOptions("main.asm", "QORB620").In(folder));
        EXPECT_EQ(ReportPlaces(run.diagnostics, c.message), c.places) << run.AllDiagnostics();
    }
}

// Reports made when the run's current line is elsewhere: with the current line at the last line
// of the source, as a run leaves it, each part reports at the statement it is given, not at the
// current line. The EQU text is the case of a symbol used later than its definition: its text is
// evaluated at the first use, and a problem in it is the using statement's.
TEST(KyvSourceLocation, ReportsFollowTheGivenStatementNotTheCurrentLine) {
    const std::string folder = "/work/src/";
    KyvFrontParts front("QORB620");
    front.environment.outputFolder = folder;
    front.options.sourceFolder = folder;
    front.options.sourceFileName = "main.asm";
    front.options.outputFolder = folder;
    int32_t number = 1;
    for (const char* text : {"\tSEGMENT\tCODE", "; two", "; three", "; four", "; five", "\tEND"})
        front.lines.AddLine(text).SetFile(folder + "main.asm", number++);
    front.position.passIndex = 1;
    struct NoSwitches final : KyvSegmentsHost {
        void SwitchSegment(const SegmentTarget&, const SegmentTarget&) override {}
    } switches;
    FakeKyvWordEmitter words;
    KyvSegments segments(KyvSegmentsLinks{switches, words, front.reporter, front.symbols, front.chip, front.switches,
                                          front.position, front.environment});
    KyvCodeImage image(front.reporter);
    const int32_t file = front.reporter.FileIndex(folder + "main.asm");
    ASSERT_TRUE(front.symbols.DefineFromText({1, file}, "LATE", "2/0", false));

    struct Case {
        const char* part;
        std::function<void(const KyvSourceLocation&)> report;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"evaluator",
         [&front](const KyvSourceLocation& at) {
             int32_t value = 0;
             uint32_t kind = 0;
             EXPECT_FALSE(front.evaluator.Evaluate(at, "1/0", value, kind, false));
         },
         "Division by zero"},
        {"symbol table",
         [&front](const KyvSourceLocation& at) {
             EXPECT_FALSE(front.symbols.Define(at, "LI", 1, SymbolFlag::Absolute));
         },
         "LI: reserved keyword"},
        {"symbol used after its EQU",
         [&front](const KyvSourceLocation& at) {
             uint32_t value = 0;
             EXPECT_FALSE(front.symbols.Lookup(at, "LATE", &value));
         },
         "Division by zero"},
        {"segments",
         [&segments](const KyvSourceLocation& at) { EXPECT_FALSE(segments.SelectArea(at, "\t.area\tPOP")); },
         ".AREA Stack Empty"},
        {"code image", [&image](const KyvSourceLocation& at) { image.Write(at, -1, 0); },
         "Word address FFFFFFFF outside the code image"},
    };
    int32_t lineIndex = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const size_t before = front.reporter.Lines().Count();
        // A line of its own for each part, so that no report is taken for another's.
        lineIndex = lineIndex % 4 + 1;
        c.report({lineIndex, file});
        ASSERT_GT(front.reporter.Lines().Count(), before);
        const std::string reported(front.reporter.Lines()[before]);
        EXPECT_EQ(reported, "!E " + folder + "main.asm(" + std::to_string(lineIndex + 1) + "): " + c.message);
    }
}

// The conditionals report a $LOOP or $DO at the statement's location; they know no other.
TEST(KyvSourceLocation, ConditionalsReportAtTheStatement) {
    struct Sink final : KyvDiagnosticSink {
        void Error(const KyvSourceLocation& at, const std::string& message) override {
            reports.push_back(std::to_string(at.lineIndex) + " " + message);
        }
        void Warning(const KyvSourceLocation& at, std::string_view message, int) override {
            reports.push_back(std::to_string(at.lineIndex) + " " + std::string(message));
        }
        std::vector<std::string> reports;
    } sink;
    struct Values final : KyvOperandValues {
        void Scan(std::string& out, std::string_view source) override { out.assign(source); }
        bool Evaluate(const KyvSourceLocation&, std::string_view text, int32_t& value, uint32_t&) override {
            value = text == "1" ? 1 : 0;
            return text == "0" || text == "1";
        }
    } values;
    struct Names final : KyvDefinedNames {
        bool IsDefined(const KyvSourceLocation&, std::string_view, PreprocessScope&) override { return false; }
    } names;
    const KeywordTrie keywords;
    KyvConditionals conditionals(sink, values, names, keywords);

    LoopStack loops;
    PreprocessStatement loop;
    loop.operation = "1";
    EXPECT_EQ(conditionals.LoopEnd({7, 0}, loops, loop, 12), 12);
    loop.operation = "neither";
    conditionals.LoopStart({8, 0}, loops, 13);
    EXPECT_EQ(conditionals.LoopEnd({9, 0}, loops, loop, 14), 14);
    // The stack holds MaxLoopNesting loops; the next is refused.
    for (int i = 0; i <= MaxLoopNesting; ++i)
        conditionals.LoopStart({10, 0}, loops, 15);
    EXPECT_EQ(sink.reports,
              (std::vector<std::string>{"7 MACRO: no matching $DO for $LOOP", "9 $LOOP: cannot evaluate expr",
                                        "10 MACRO: maximum nested $LOOP reached (100)"}));
}

} // namespace
} // namespace qor::test
