// If/switch code move: each case runs the pass alone over a small function (a switch with its
// jump table after the function); the result is the expected body and passes the test bench.
#include "optimiser/PassRegistry.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// Tests the pass that puts a load shared by the ways out of a branch ahead of that branch. Each
// row is a switch or an if; WithTable adds the jump table, and the test checks the new body as
// text, then assembles and runs the lowered output against the input. The pass leaves the original
// loads inside the branches, so expected bodies show them again there; a separate test adds the
// register follow, which removes them. Further tests cover the limit on the number of cases and
// the run through qoroptim.
struct MoveCase {
    const char* name;
    // Switch rows start with SwitchHead, if rows stand alone, but both get the jump table behind
    // them. So each body must define the labels its table names, L3 and L4 by default, even when
    // no line jumps through the table.
    Lines before;
    // Empty: the body stays as it is.
    Lines after;
    // Scope 1 lets the pass work on ifs. One row repeats the plain CPI/JZ body with scope 0 and
    // expects it unchanged, although the same body at scope 1 gets LI R2,10 before its compare.
    int scope = 1;
    // The switch table L10 behind the function.
    Lines table = {"L3", "L4", "L3", "L4"};
};

// The switch's head: the case number from the frame (0 to 3) indexes the table L10 of the cases.
const Lines SwitchHead = {"LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "RJMP R4"};
// Four entries, because ANI R1,3 in the switch head leaves an index from 0 to 3. Indexes 0 and 2
// go to L3, 1 and 3 to L4. With fewer entries the head could read a jump address from beyond the
// table.
const Lines DefaultTable = {"L3", "L4", "L3", "L4"};

// Returns a new list and leaves both arguments alone, so the shared SwitchHead can begin many
// rows. It yields lines, unlike Joined, which the tests use for comparing bodies.
Lines Join(const Lines& a, const Lines& b) {
    Lines joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Turns a body into a complete input with its jump table. Only the first entry carries the label
// L10, which the switch head loads with LI R3,L10: the table {"L3", "L4"} becomes "L10 DW L3"
// followed by "DW L4". An empty table would leave L10 undefined.
Lines WithTable(const Lines& body, const Lines& table = DefaultTable) {
    // The compare routine is declared for every row, though only the rows with LCALL __SCMPLT use
    // it.
    Lines text = CompilerText(body, {"\tEXTRN\t__SCMPLT"});
    // The area directive keeps the table's words out of the function's own area.
    text.emplace_back("\t.area\tconst");
    for (size_t k = 0; k < table.size(); ++k)
        text.push_back((k == 0 ? "L10\tDW\t" : "\tDW\t") + table[k]);
    return text;
}

// The bench must run every function of the input, or "behaves alike" would say nothing.
void ExpectRunsAlike(const Lines& input, const Lines& output) {
    // Both texts are run and compared, so this check does not depend on the expected bodies in the
    // table.
    const BehaviourCheck check = CompareBehaviour(input, output);
    EXPECT_EQ(check.differences, Lines());
    EXPECT_EQ(check.notRunnable, Lines());
}

// clang-format off
const MoveCase MoveCases[] = {
    {"a load both cases begin with goes before the switch",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,10", "ADD R0,R2", "L9", "XRET"}),
     {"_f", "LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "LI R2,10", "RJMP R4",
      "L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,10", "ADD R0,R2", "L9", "XRET"}},
    {"an address and the word read through it go before the switch in their order",
     Join(SwitchHead, {"L3", "LI R1,_buf", "LX R2,DP0+R1", "LW R0,R2", "SJMP L9", "L4", "LI R1,_buf",
                       "LX R2,DP0+R1", "ADD R0,R2", "L9", "XRET"}),
     {"_f", "LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "LI R1,_buf", "LX R2,DP0+R1",
      "RJMP R4", "L3", "LI R1,_buf", "LX R2,DP0+R1", "LW R0,R2", "SJMP L9", "L4", "LI R1,_buf", "LX R2,DP0+R1",
      "ADD R0,R2", "L9", "XRET"}},
    {"a case that reads the address register before loading it keeps both loads",
     Join(SwitchHead, {"L3", "LI R1,_buf", "LX R2,DP0+R1", "LW R0,R2", "SJMP L9", "L4", "LX R2,DP0+R1",
                       "LI R1,_buf", "ADD R0,R2", "L9", "XRET"}), {}},
    {"a load two cases share stays when a third case reads the old value",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LW R0,R2", "SJMP L9", "L5", "LI R2,10",
                       "ADD R0,R2", "L9", "XRET"}), {}, 1, {"L3", "L4", "L5", "L5"}},
    {"a load two cases share goes before the switch when the third case does not need the register",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R0,4", "SJMP L9", "L5", "LI R2,10",
                       "ADD R0,R2", "L9", "XRET"}),
     {"_f", "LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "LI R2,10", "RJMP R4", "L3",
      "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R0,4", "SJMP L9", "L5", "LI R2,10", "ADD R0,R2", "L9", "XRET"},
     1, {"L3", "L4", "L5", "L5"}},
    {"cases that load one register with different values keep them",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,11", "ADD R0,R2", "L9", "XRET"}), {}},
    {"a case also reached by falling through keeps its code",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "L4", "LI R2,10", "ADD R0,R2", "XRET"}), {}},
    {"a load of the register the switch jumps through stays",
     Join(SwitchHead, {"L3", "LI R4,10", "LW R0,R4", "SJMP L9", "L4", "LI R4,10", "ADD R0,R4", "L9", "XRET"}), {}},
    {"an if: a load both ways begin with goes before the compare",
     {"CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4", "XRET"},
     {"_f", "LI R2,10", "CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2",
      "L4", "XRET"}},
    {"the if part belongs to the function-wide scope",
     {"CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4", "XRET"}, {}, 0},
    {"a JRZ keeps its own register's loads behind it",
     {"JRZ R2,L3", "LI R2,10", "LI R5,3", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "LI R5,3", "ADD R0,R2", "L4",
      "XRET"},
     {"_f", "LI R5,3", "JRZ R2,L3", "LI R2,10", "LI R5,3", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "LI R5,3",
      "ADD R0,R2", "L4", "XRET"}},
    {"a load of R4 goes after a compare routine that reads R4",
     {"LCALL __SCMPLT", "JZ L3", "LI R4,10", "LW R0,R4", "SJMP L4", "L3", "LI R4,10", "ADD R0,R4", "L4", "XRET"},
     {"_f", "LCALL __SCMPLT", "LI R4,10", "JZ L3", "LI R4,10", "LW R0,R4", "SJMP L4", "L3", "LI R4,10",
      "ADD R0,R4", "L4", "XRET"}},
    {"before a compare routine: loads up to the first of R4 or R5 go ahead of the call, the rest after it",
     {"LCALL __SCMPLT", "JZ L3", "LI R6,7", "LI R5,10", "LI R2,1", "SJMP L4", "L3", "LI R6,7", "LI R5,10", "LI R2,1",
      "L4", "LW R0,R5", "ADD R0,R6", "ADD R0,R2", "XRET"},
     {"_f", "LI R6,7", "LCALL __SCMPLT", "LI R5,10", "LI R2,1", "JZ L3", "LI R6,7", "LI R5,10", "LI R2,1", "SJMP L4",
      "L3", "LI R6,7", "LI R5,10", "LI R2,1", "L4", "LW R0,R5", "ADD R0,R6", "ADD R0,R2", "XRET"}},
    {"a frame base both ways load goes before the compare",
     {"CPI R0,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4", "LI R0,5", "L4",
      "STX R0,DP0+R3", "XRET"},
     {"_f", "$LWBPADI R3,4", "CPI R0,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4",
      "LI R0,5", "L4", "STX R0,DP0+R3", "XRET"}},
    {"a frame base R3 already holds is not loaded again",
     {"$LWBPADI R3,4", "LXS R0,BP+1", "CPI R0,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3",
      "$LWBPADI R3,4", "LI R0,5", "L4", "STX R0,DP0+R3", "XRET"}, {}},
    {"a frame base of the compared register stays behind the compare",
     {"LXS R3,BP+1", "CPI R3,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4", "LI R0,5",
      "L4", "STX R0,DP0+R3", "XRET"}, {}},
    {"a JRZ: the frame base goes before the jump",
     {"JRZ R0,L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4", "LI R0,5", "L4",
      "STX R0,DP0+R3", "XRET"},
     {"_f", "$LWBPADI R3,4", "JRZ R0,L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4", "LI R0,5",
      "L4", "STX R0,DP0+R3", "XRET"}},
    {"an if inside one way counts its own two paths",
     {"CPI R0,1", "JZ L3", "LI R2,10", "CPI R1,2", "JZ L5", "LW R0,R2", "SJMP L4", "L5", "LI R2,10", "SJMP L4", "L3",
      "LI R2,10", "ADD R0,R2", "L4", "XRET"},
     {"_f", "LI R2,10", "CPI R0,1", "JZ L3", "LI R2,10", "CPI R1,2", "JZ L5", "LW R0,R2", "SJMP L4", "L5",
      "LI R2,10", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4", "XRET"}},
    {"a function with a \"$\" jump (which may land anywhere) keeps its ifs",
     {"CPI R1,2", "JZ $+3", "ADI R0,1", "CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10",
      "ADD R0,R2", "L4", "XRET"}, {}},
    {"a loop back from one way leaves the if alone",
     {"L2", "CPI R0,1", "JZ L3", "LI R2,10", "ADI R0,-1", "JNZ L2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4",
      "XRET"}, {}},
    {"a load of the compared register goes between the compare and the jump",
     {"CPI R0,1", "JZ L3", "LI R0,10", "LI R2,1", "SJMP L4", "L3", "LI R0,10", "LI R2,2", "L4", "ADD R0,R2",
      "XRET"},
     {"_f", "CPI R0,1", "LI R0,10", "JZ L3", "LI R0,10", "LI R2,1", "SJMP L4", "L3", "LI R0,10", "LI R2,2", "L4",
      "ADD R0,R2", "XRET"}},
    // The loads of several branches go in together once the walk is through.
    {"two ifs in a row each get their loads",
     {"CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4", "CPI R0,2",
      "JZ L5", "LI R5,3", "LW R1,R5", "SJMP L6", "L5", "LI R5,3", "ADD R1,R5", "L6", "XRET"},
     {"_f", "LI R2,10", "CPI R0,1", "JZ L3", "LI R2,10", "LW R0,R2", "SJMP L4", "L3", "LI R2,10", "ADD R0,R2", "L4",
      "LI R5,3", "CPI R0,2", "JZ L5", "LI R5,3", "LW R1,R5", "SJMP L6", "L5", "LI R5,3", "ADD R1,R5", "L6", "XRET"}},
    {"loads before an if's compare and before its jump, then the next if's",
     {"CPI R0,1", "JZ L3", "LI R2,1", "LI R0,10", "SJMP L4", "L3", "LI R2,1", "LI R0,10", "L4", "ADD R0,R2",
      "CPI R1,5", "JZ L5", "LI R5,3", "LW R6,R5", "SJMP L6", "L5", "LI R5,3", "ADD R6,R5", "L6", "LW R0,R6", "XRET"},
     {"_f", "LI R2,1", "CPI R0,1", "LI R0,10", "JZ L3", "LI R2,1", "LI R0,10", "SJMP L4", "L3", "LI R2,1",
      "LI R0,10", "L4", "ADD R0,R2", "LI R5,3", "CPI R1,5", "JZ L5", "LI R5,3", "LW R6,R5", "SJMP L6", "L5",
      "LI R5,3", "ADD R6,R5", "L6", "LW R0,R6", "XRET"}},
    {"a switch's loads and a later if's",
     Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,10", "ADD R0,R2", "L9", "CPI R0,1",
                       "JZ L5", "LI R5,3", "LW R6,R5", "SJMP L6", "L5", "LI R5,3", "ADD R6,R5", "L6", "LW R0,R6",
                       "XRET"}),
     {"_f", "LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "LI R2,10", "RJMP R4", "L3",
      "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,10", "ADD R0,R2", "L9", "LI R5,3", "CPI R0,1", "JZ L5",
      "LI R5,3", "LW R6,R5", "SJMP L6", "L5", "LI R5,3", "ADD R6,R5", "L6", "LW R0,R6", "XRET"}},
    {"a frame base, then the next if's load",
     {"CPI R0,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4", "LI R0,5", "L4",
      "STX R0,DP0+R3", "CPI R1,1", "JZ L5", "LI R5,3", "LW R6,R5", "SJMP L6", "L5", "LI R5,3", "ADD R6,R5", "L6",
      "LW R0,R6", "XRET"},
     {"_f", "$LWBPADI R3,4", "CPI R0,1", "JZ L3", "$LWBPADI R3,4", "LI R0,2", "SJMP L4", "L3", "$LWBPADI R3,4",
      "LI R0,5", "L4", "STX R0,DP0+R3", "LI R5,3", "CPI R1,1", "JZ L5", "LI R5,3", "LW R6,R5", "SJMP L6", "L5",
      "LI R5,3", "ADD R6,R5", "L6", "LW R0,R6", "XRET"}},
    {"a frame word stored to before the load is not moved",
     {"CPI R0,1", "JZ L3", "STXS R1,BP-2", "LXS R2,BP-2", "LW R0,R2", "SJMP L4", "L3", "LXS R2,BP-2", "ADD R0,R2",
      "L4", "XRET"}, {}},
};
// clang-format on

TEST(OptimCodeMove, CommonLoadsGoBeforeTheBranch) {
    // Where a load lands depends on what it would overwrite. With CPI R0,1 and JZ L3, LI R2,10 can
    // go before the compare, but LI R0,10 would change the value compared and goes between the
    // two, which works because LI leaves the flags alone. JRZ R2 tests the register itself, so a
    // load of R2 stays behind it, and a load of R4 stays in the cases when the switch jumps
    // through R4.
    for (const MoveCase& c : MoveCases) {
        SCOPED_TRACE(c.name);
        // The row's own table decides which labels count as cases. With {"L3", "L4", "L5", "L5"}
        // there are three, and a load that only L3 and L5 begin with may move only if L4 does not
        // need the register's old value.
        const Lines input = WithTable(c.before, c.table);
        // This run stops before the lowering, so a frame base still reads $LWBPADI R3,4 in the
        // body, as the table writes it.
        const PassRun run = RunSteps(input, {.level = 4, .scope = c.scope, .steps = {PassId::IfSwitchMove}});
        // ExpectedBody stands in for an empty expected list, so rows that must not change need not
        // repeat their body.
        EXPECT_EQ(Joined(run.body), Joined(ExpectedBody(c.before, c.after)));
        // Leaving a branch alone is a normal outcome and must not be reported.
        EXPECT_EQ(run.diagnostics, Lines());
        // The assembler and the bench take the text with the pseudo-instructions written out.
        const PassRun written =
            RunSteps(input, {.level = 4, .scope = c.scope, .steps = {PassId::IfSwitchMove, PassId::LowerPseudo}});
        ExpectSound("codemove", input, written.output);
        // The input goes in as it was built, pseudo-instructions included; only the output has
        // been through LowerPseudo.
        ExpectRunsAlike(input, written.output);
    }
}

// With the register follow after it, the copies left in the cases go.
TEST(OptimCodeMove, RegisterFollowRemovesTheCopiesInTheCases) {
    // The body is that of the table's first row, so its state after the move alone is already
    // pinned there: LI R2,10 before RJMP R4 and again in both cases.
    const Lines body =
        Join(SwitchHead, {"L3", "LI R2,10", "LW R0,R2", "SJMP L9", "L4", "LI R2,10", "ADD R0,R2", "L9", "XRET"});
    // No table is given, so DefaultTable applies and both cases are reached.
    const Lines input = WithTable(body);
    // The order of the steps matters. Until the move has put LI R2,10 ahead of RJMP R4, R2 does
    // not hold 10 on entry to the cases, and the follow would have no reason to drop their loads.
    const PassRun run = RunSteps(
        input, {.level = 4, .scope = 1, .steps = {PassId::IfSwitchMove, PassId::AnalyseLoads, PassId::RegisterFollow}});
    // R2 is 10 on entry to both cases. L3 loses its load and still copies R2, which is why the
    // load before the jump has to stay. In L4 the load and ADD R0,R2 together become ADI R0,10:
    // with R0 at 1, both forms give 11.
    EXPECT_EQ(Joined(run.body),
              Joined({"_f", "LXS R1,BP+2", "ANI R1,3", "LI R3,L10", "ADD R3,R1", "LX R4,DP1+R3", "LI R2,10", "RJMP R4",
                      "L3", "LW R0,R2", "SJMP L9", "L4", "ADI R0,10", "L9", "XRET"}));
    // The output can be used without lowering here, as this body has no pseudo-instructions.
    ExpectSound("codemove", input, run.output);
    ExpectRunsAlike(input, run.output);
}

// A load counts at most 256 cases; one that more cases begin with stays in them.
TEST(OptimCodeMove, ALoadOfMoreThan256CasesStays) {
    // The two counts sit on either side of the limit: 256 cases still move the load, 257 do not.
    for (const int cases : {256, 257}) {
        SCOPED_TRACE(cases);
        // The head masks the index to 0 to 3, so a run would reach only the first four cases. That
        // does not matter here, because this test inspects the text and never runs it.
        Lines body = SwitchHead;
        // Each case is a label, the shared load and a jump to the end. Numbering from 100 gives
        // L100 to L355 or L356, clear of the end label L9 and the table label L10.
        for (int c = 0; c < cases; ++c)
            for (const std::string& line :
                 {"L" + std::to_string(100 + c), std::string("LI R2,10"), std::string("SJMP L9")})
                body.push_back(line);
        // The read of R2 at L9 keeps the load in every case needed.
        body.insert(body.end(), {"L9", "LW R0,R2", "XRET"});
        Lines text = CompilerText(body, {"\tEXTRN\t__SCMPLT"});
        text.emplace_back("\t.area\tconst");
        // One entry for each case, so the number of table words equals the number of cases: L10 DW
        // L100, then DW L101 and so on.
        for (int c = 0; c < cases; ++c)
            text.push_back((c == 0 ? "L10\tDW\tL" : "\tDW\tL") + std::to_string(100 + c));
        const PassRun run = RunSteps(text, {.level = 4, .scope = 1, .steps = {PassId::IfSwitchMove}});
        // Body lines have a space between instruction and operands, where the full text has tabs.
        const auto jump = std::find(run.body.begin(), run.body.end(), "RJMP R4");
        ASSERT_NE(jump, run.body.end());
        // Compares two truth values, so it checks both directions. With 256 cases the line before
        // the jump must be LI R2,10; with 257 it must be something else, normally the head's last
        // line, LX R4,DP1+R3. The line found is printed on failure.
        EXPECT_EQ(*(jump - 1) == "LI R2,10", cases == 256) << *(jump - 1);
    }
}

// The program calls the pass CodeMove, while the tests above select it as PassId::IfSwitchMove.
// The output must repeat that name and must not say the pass is not built, which the exit status
// alone would not show.
TEST(OptimCodeMove, QoroptimRunsThePassAlone) {
    const ProgramResult run = RunPassAlone("CodeMove");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("CodeMove"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
}

} // namespace
} // namespace qor::test
