// The built-in peephole tables on one fixture each: every rule of every table applied by the step
// that runs its table, the result written, assembled and run against the input by the test
// bench; the signed compares of T1 rewritten from what the code says whatever the C comments say;
// and the fusion of register pairs on Cxxx chips.
#include "optimiser/PeepholeRules.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace qor::test {
namespace {

struct TableCase {
    std::vector<std::string> before;
    // The function's lines afterwards; empty: unchanged.
    std::vector<std::string> after;
};

// One case per rule of the table.
void ExpectTable(int table, const std::vector<TableCase>& cases, const PassRunSettings& settings,
                 const std::string& chip) {
    const std::string name = "T" + std::to_string(table);
    EXPECT_EQ(cases.size(), PeepholeTable(table).Rules().size()) << name;
    for (const TableCase& c : cases) {
        const std::vector<std::string> input = CompilerText(c.before);
        const PassRun run = RunSteps(input, settings);
        EXPECT_EQ(run.body, ExpectedBody(c.before, c.after)) << name << "\n" << Joined(c.before);
        EXPECT_EQ(run.diagnostics, std::vector<std::string>()) << name << "\n" << Joined(c.before);
        ExpectSound(name, input, run.output, {.chip = chip});
    }
}

TEST(PeepholeTables, T0JumpsOverLongJumps) {
    const std::vector<TableCase> cases = {
        {{"JZ L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JNZ L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JNZ L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JZ L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JC L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JNC L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JNC L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JC L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JAE L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JB L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JB L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JAE L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JS L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JNS L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"JNS L2", "LJMP L9", "L2", "LI R0,1", "L9", "XRET"}, {"_f", "JS L9", "L2", "LI R0,1", "L9", "XRET"}},
        {{"LJMP L9", "LI R0,1", "L9", "XRET"}, {"_f", "SJMP L9", "LI R0,1", "L9", "XRET"}},
    };
    ExpectTable(0, cases, {.steps = {PassId::JumpPatterns}}, "QORA420");
}

std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<std::string> Function(const std::vector<std::string>& body) {
    return Concat({"_f"}, body);
}

// Two ints a and b (R6 and R7 unless named), narrowed to 0, 1, -32768 and -32767, so that the
// runs meet equal operands, operands of different signs and a compare that overflows; a compare
// of them fails to L2, its true branch is L1.
std::vector<std::string> Narrowed(const std::string& a, const std::string& b) {
    return {"ANI " + a + ",-32767", "ANI " + b + ",-32767"};
}
const std::vector<std::string> SignedBranches = {"LI R0,1", "SJMP L5", "L2", "LI R0,2", "L5", "XRET"};

// The compiler's order of operands of different signs, taken from their signs: a negative a is
// below b when b is not negative, a not negative is not below a negative b.
std::vector<std::string> SignTestOf(const std::string& a, const std::string& b) {
    return {"CPI " + a + ",0", "JS L3", "CPI " + b + ",0", "JS L2", "SJMP L4", "L3", "CPI " + b + ",0", "JNS L1", "L4"};
}
const std::vector<std::string> SignTest = SignTestOf("R6", "R7");

// The compare between the operands and the branches.
std::vector<std::string> SignedCompare(const std::vector<std::string>& compare, const std::string& a = "R6",
                                       const std::string& b = "R7") {
    return Concat(Concat(Narrowed(a, b), compare), SignedBranches);
}

// The compiler's "<" and "<=" on ints behind the C statement's line and comment: equality first,
// then the sign test and an unsigned compare.
std::vector<std::string> CompilerSignedCompare(const std::string& comment, const std::string& equalTarget,
                                               const std::string& a = "R6", const std::string& b = "R7") {
    return Concat(Concat(Narrowed(a, b), {".dbline 4", comment, "CMP " + a + "," + b, "JZ " + equalTarget}),
                  Concat(SignTestOf(a, b), Concat({"CMP " + a + "," + b, "JAE L2", "L1"}, SignedBranches)));
}

// A product of R0 and the register: R0 copied into R7 and multiplied by the register; both factors
// are added to the product returned, so that a rewrite that changed either would show.
std::vector<std::string> ProductWithR0(const std::string& reg, bool turnedRound) {
    return {"LW R7," + (turnedRound ? reg : std::string("R0")),
            "UMUL " + (turnedRound ? std::string("R0") : reg),
            "ADD R7," + reg,
            "ADD R7,R0",
            "LW R0,R7",
            "XRET"};
}

TEST(PeepholeTables, T1NegateSignedComparesProductsAndCountedLoops) {
    const std::vector<std::string> lessTail = {"CMP R7,R6", "JB L2", "JZ L2", "L1"};
    const std::vector<std::string> lessOrEqualTail = {"CMP R7,R6", "JB L2", "L1"};
    const std::vector<std::string> loop = {"LI R6,3", "L1", "LX R4,DP0+R1", "STX R4,DP0+R2", "ADI R1,1", "ADI R2,1"};
    std::vector<TableCase> cases = {
        // The low word 0 or 1: the carry into the high word is taken and not.
        {{"ANI R0,1", "NOT R0", "NOT R1", "ADI R0,1", "ADC R1", "STXS R1,BP-2", "XRET"},
         {"_f", "ANI R0,1", "NOT R1", "NEG R0", "ADC R1", "STXS R1,BP-2", "XRET"}},
        // The comment's operator is not the code's: a negated or rewritten condition, or none at all.
        {CompilerSignedCompare("; if (!(b <= a))", "L2"), Function(SignedCompare(Concat(SignTest, lessTail)))},
        {CompilerSignedCompare("; if (!(b < a))", "L1"), Function(SignedCompare(Concat(SignTest, lessOrEqualTail)))},
        {Concat(loop, {"SBI R6,1", "CPI R6,0", "JNZ L1", "XRET"}), Function(Concat(loop, {"DJNZ R6,L1", "XRET"}))},
        {Concat(loop, {"SBI R6,1", "JNZ L1", "XRET"}), Function(Concat(loop, {"DJNZ R6,L1", "XRET"}))},
    };
    for (const char* reg : {"R1", "R2", "R3", "R4", "R5", "R6"})
        cases.push_back({ProductWithR0(reg, false), Function(ProductWithR0(reg, true))});
    ExpectTable(1, cases, {.steps = {PassId::JumpPatterns}}, "QORA420");
}

// Where the chip has no UMUL the product calls the multiply routine, which takes its operand in
// R0: the turned-round factors need no R0 saved and loaded around the call.
TEST(PeepholeTables, AProductWithR0CallsTheMultiplyRoutineDirectly) {
    const std::vector<std::string> input = CompilerText(ProductWithR0("R4", false));
    const PassRun run = RunSteps(input, {.emulateLxs = true, .steps = {PassId::JumpPatterns, PassId::EmulateExtended}});
    EXPECT_EQ(run.body,
              Function({"LW R7,R4", "LCALL __UMUL", "ADD R7,R4", "ADD R7,R0", "LW R0,R7", "LI R7,1", "LJMP __XRET"}));
    ExpectSound("T1 product", input, run.output);
}

// The factors may be turned round only when the other one is not R7 itself: LW R7,R0 has taken
// R7's old value by then, so the product of R0 with itself would become one of R0 with that old
// value. The meaning check sees a rule written for any register.
TEST(PeepholeTables, TurningRoundAProductOfR0WithItselfIsSeen) {
    const std::vector<std::string> input = CompilerText({"LW R7,R0", "UMUL R7", "LW R0,R7", "XRET"});
    const BehaviourCheck check = CompareBehaviour(input, CompilerText({"LW R7,R7", "UMUL R0", "LW R0,R7", "XRET"}));
    EXPECT_NE(check.differences, std::vector<std::string>());
    EXPECT_EQ(check.notRunnable, std::vector<std::string>());
}

// What the C comments say is never read for meaning: a statement with both operators, one with
// none, and one whose operator is the other one's are compiled as their code says, at every level.
TEST(PeepholeTables, T1SignedComparesFollowTheCodeNotTheComments) {
    const struct {
        const char* comment;
        const char* equalTarget; // L2: "<" (equal operands fail), L1: "<="
    } cases[] = {
        {"; if (a < b && c <= d)", "L2"},
        {"; if (a < b && c <= d)", "L1"},
        {"; if (flag)", "L2"},
        {"; if (flag)", "L1"},
        {"; if (a <= b)", "L2"},
        {"; if (a < b)", "L1"},
    };
    for (const auto& c : cases)
        for (const int level : {0, 2, 4}) {
            // The operands loaded from the parameters: a function reads no register it did not load.
            const std::vector<std::string> input =
                CompilerText(Concat({"LXS R6,BP+2", "LXS R7,BP+3"}, CompilerSignedCompare(c.comment, c.equalTarget)));
            const BenchRun run = OptimiseText("t.c", input, {.level = level});
            EXPECT_EQ(run.diagnostics.size(), level == 0 ? 0u : 1u) << c.comment << " " << c.equalTarget;
            for (const std::string& line : run.diagnostics)
                EXPECT_TRUE(line.starts_with("Optimizing ")) << line;
            ExpectSound(std::string("T1 ") + c.comment + " " + c.equalTarget + " level " + std::to_string(level), input,
                        run.output);
        }
}

// The compare of the pairs runs through the fusion too: the assembler takes DCMP only on pair names.
TEST(PeepholeTables, T2ThirtyTwoBitComparesAsDcmp) {
    std::vector<TableCase> cases;
    // Either pair on the left of the compare.
    for (const bool swapped : {false, true}) {
        const std::string high = swapped ? "CMP R3,R1" : "CMP R1,R3";
        const std::string low = swapped ? "CMP R2,R0" : "CMP R0,R2";
        const std::string dcmp = swapped ? "DCMP DR1,DR0" : "DCMP DR0,DR1";
        for (const char* jump : {"JB", "JAE", "JC", "JNC", "JZ", "JNZ", "JE", "JNE"}) {
            const std::string j = jump;
            // Words of 0 or 1, so that the runs meet equal high words and equal pairs too.
            const std::vector<std::string> narrow = {"ANI R0,1", "ANI R1,1", "ANI R2,1", "ANI R3,1"};
            TableCase c{narrow, narrow};
            c.before.insert(c.before.end(), {high, "JNZ L2", low, "L2", j + " L5", "LI R0,1", "SJMP L6", "L5",
                                             "LI R0,2", "L6", "XRET"});
            c.after.insert(c.after.end(), {dcmp, "L2", j + " L5", "LI R0,1", "SJMP L6", "L5", "LI R0,2", "L6", "XRET"});
            c.after.insert(c.after.begin(), "_f");
            cases.push_back(c);
        }
    }
    // Signed: high words of 0, 1, -32768 and -32767, so that they differ in sign, are equal, or
    // differ with the same sign; "<" fails to L5 on JAE, "<=" goes to L1 on equal pairs first.
    const std::vector<std::string> narrowed = {"ANI R0,1", "ANI R1,-32767", "ANI R2,1", "ANI R3,-32767"};
    const std::vector<std::string> branches = {"L1", "LI R0,1", "SJMP L6", "L5", "LI R0,2", "L6", "XRET"};
    for (const bool swapped : {false, true})
        for (const bool orEqual : {false, true}) {
            const std::string a = swapped ? "R3" : "R1";
            const std::string b = swapped ? "R1" : "R3";
            TableCase c{narrowed, narrowed};
            c.before.insert(c.before.end(), {"CPI " + a + ",0", "JS L3", "CPI " + b + ",0", "JS L5", "SJMP L4", "L3",
                                             "CPI " + b + ",0", "JNS L1", "L4", "CMP " + a + "," + b, "JNZ L2",
                                             swapped ? "CMP R2,R0" : "CMP R0,R2", "L2"});
            if (orEqual)
                c.before.push_back("JZ L1");
            c.before.push_back("JAE L5");
            c.before.insert(c.before.end(), branches.begin(), branches.end());
            c.after.insert(c.after.begin(), "_f");
            c.after.insert(c.after.end(), {swapped ? "DCMP DR1,DR0" : "DCMP DR0,DR1", orEqual ? "JAS L5" : "JAES L5"});
            c.after.insert(c.after.end(), branches.begin(), branches.end());
            cases.push_back(c);
        }
    ExpectTable(2, cases, {.cxxx = true, .steps = {PassId::CxxxPatterns, PassId::LatePatterns}}, "QORC220");
    // The low words compared first, or other pairs: not the sequence the rules stand for.
    const std::vector<TableCase> others = {
        {{"CMP R0,R2", "JNZ L2", "CMP R1,R3", "L2", "JB L5", "LI R0,1", "L5", "XRET"}, {}},
        {{"CMP R1,R5", "JNZ L2", "CMP R0,R4", "L2", "JB L5", "LI R0,1", "L5", "XRET"}, {}},
        {{"CMP R1,R3", "JNZ L2", "CMP R0,R2", "L2", "JS L5", "LI R0,1", "L5", "XRET"}, {}},
    };
    for (const TableCase& c : others) {
        const std::vector<std::string> input = CompilerText(c.before);
        EXPECT_EQ(RunSteps(input, {.cxxx = true, .steps = {PassId::CxxxPatterns}}).body,
                  ExpectedBody(c.before, c.after))
            << Joined(c.before);
    }
}

// T3 on the compare sequences the load tables leave, and on the compiler's "<" written without an
// equality test; then the compiler's "<" and "<=" through both tables.
TEST(PeepholeTables, T3SignedComparesOnCxxxChips) {
    const std::vector<TableCase> cases = {
        {SignedCompare(Concat(SignTest, {"CMP R7,R6", "JB L2", "JZ L2", "L1"})),
         Function(SignedCompare({"CMP R7,R6", "JBES L2", "L1"}))},
        {SignedCompare(Concat(SignTest, {"CMP R7,R6", "JB L2", "L1"})),
         Function(SignedCompare({"CMP R7,R6", "JBS L2", "L1"}))},
        {SignedCompare(Concat(SignTest, {"CMP R6,R7", "JAE L2", "L1"})),
         Function(SignedCompare({"CMP R6,R7", "JAES L2", "L1"}))},
        {SignedCompare(Concat(SignTest, {"CMP R6,R7", "JZ L1", "JAE L2", "L1"})),
         Function(SignedCompare({"CMP R6,R7", "JAS L2", "L1"}))},
    };
    ExpectTable(3, cases, {.cxxx = true, .steps = {PassId::PatternMatch}}, "QORC220");

    for (const auto& [comment, equalTarget, jump] :
         {std::tuple<std::string, std::string, std::string>{"; if (a < b)", "L2", "JBES L2"},
          {"; if (a <= b)", "L1", "JBS L2"}}) {
        const std::vector<std::string> input = CompilerText(CompilerSignedCompare(comment, equalTarget));
        const PassRun run = RunSteps(
            input, {.cxxx = true, .steps = {PassId::JumpPatterns, PassId::CxxxPatterns, PassId::PatternMatch}});
        EXPECT_EQ(run.body, Function(SignedCompare({"CMP R7,R6", jump, "L1"}))) << comment;
        ExpectSound("T1T3", input, run.output, {.chip = "QORC220"});
    }
}

TEST(PeepholeTables, T7StackInstructionsThroughRuntimeRoutines) {
    const std::vector<TableCase> cases = {
        {{"XPUSHI $+6", "XPUSH BP", "XPUSH XSPL", "XPOP BP", "RJMP R5", "XRET"},
         {"_f", "PUSH R5", "LCALL __PTRFUNC", "XRET"}},
        {{"XPUSH BP", "XRET"}, {"_f", "LCALL __XPUSHBP", "XRET"}},
        {{"XPOP BP", "XRET"}, {"_f", "LCALL __XPOPBP", "XRET"}},
        {{"XPUSH R0", "XRET"}, {"_f", "LCALL __XPUSHR0", "XRET"}},
        {{"XPOP R0", "STXS R0,BP-2", "XRET"}, {"_f", "LCALL __XPOPR0", "STXS R0,BP-2", "XRET"}},
        {{"XPUSH R1", "XRET"}, {"_f", "LCALL __XPUSHR1", "XRET"}},
        {{"XPOP R1", "STXS R1,BP-2", "XRET"}, {"_f", "LCALL __XPOPR1", "STXS R1,BP-2", "XRET"}},
        {{"XPUSH R2", "XRET"}, {"_f", "LCALL __XPUSHR2", "XRET"}},
        {{"XPOP R2", "STXS R2,BP-2", "XRET"}, {"_f", "LCALL __XPOPR2", "STXS R2,BP-2", "XRET"}},
        {{"XPUSH R3", "XRET"}, {"_f", "LCALL __XPUSHR3", "XRET"}},
        {{"XPOP R3", "STXS R3,BP-2", "XRET"}, {"_f", "LCALL __XPOPR3", "STXS R3,BP-2", "XRET"}},
        {{"XPUSH R4", "XRET"}, {"_f", "LCALL __XPUSHR4", "XRET"}},
        {{"XPOP R4", "STXS R4,BP-2", "XRET"}, {"_f", "LCALL __XPOPR4", "STXS R4,BP-2", "XRET"}},
        {{"XPUSH R5", "XRET"}, {"_f", "LCALL __XPUSHR5", "XRET"}},
        {{"XPOP R5", "STXS R5,BP-2", "XRET"}, {"_f", "LCALL __XPOPR5", "STXS R5,BP-2", "XRET"}},
        {{"XPUSH R6", "XRET"}, {"_f", "LCALL __XPUSHR6", "XRET"}},
        {{"XPOP R6", "STXS R6,BP-2", "XRET"}, {"_f", "LCALL __XPOPR6", "STXS R6,BP-2", "XRET"}},
        {{"XPUSH R7", "XRET"}, {"_f", "LCALL __XPUSHR7", "XRET"}},
        {{"XPOP R7", "STXS R7,BP-2", "XRET"}, {"_f", "LCALL __XPOPR7", "STXS R7,BP-2", "XRET"}},
        {{"XPUSHI 0", "XRET"}, {"_f", "LCALL __XPUSHI0", "XRET"}},
    };
    ExpectTable(7, cases, {.emulateLxs = true, .steps = {PassId::LatePatterns}}, "QORA420");
}

TEST(PeepholeTables, T8CxxxInstructionsForRuntimeCalls) {
    const std::vector<TableCase> cases = {
        {{"CLRW R5", "XRET"}, {"_f", "LI R5,0", "XRET"}},
        {{"LW R0,R1", "SAR R1,15", "XRET"}, {"_f", "CWD R1", "XRET"}},
        {{"LW R2,R3", "SAR R3,15", "XRET"}, {"_f", "CWD R3", "XRET"}},
        {{"LW R4,R5", "SAR R5,15", "XRET"}, {"_f", "CWD R5", "XRET"}},
        {{"LW R6,R7", "SAR R7,15", "XRET"}, {"_f", "CWD R7", "XRET"}},
        {{"LW R1,R0", "SAR R1,15", "XRET"}, {"_f", "CWD R0", "XRET"}},
        {{"LW R3,R2", "SAR R3,15", "XRET"}, {"_f", "CWD R2", "XRET"}},
        {{"LW R5,R4", "SAR R5,15", "XRET"}, {"_f", "CWD R4", "XRET"}},
        {{"LW R7,R6", "SAR R7,15", "XRET"}, {"_f", "CWD R6", "XRET"}},
        {{"LW R0,R5", "LW R1,R5", "SAR R1,15", "XRET"}, {"_f", "LW R0,R5", "CWD R0", "XRET"}},
        {{"LW R2,R5", "LW R3,R5", "SAR R3,15", "XRET"}, {"_f", "LW R2,R5", "CWD R2", "XRET"}},
        {{"LW R4,R1", "LW R5,R1", "SAR R5,15", "XRET"}, {"_f", "LW R4,R1", "CWD R4", "XRET"}},
        {{"LW R6,R5", "LW R7,R5", "SAR R7,15", "XRET"}, {"_f", "LW R6,R5", "CWD R6", "XRET"}},
        {{"$XCALL __rdxtmemEx$R5R4$R1R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R0,DR2", "XRET"}},
        {{"$XCALL __rdxtmem32Ex$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "DLXI DR0,DR2", "XRET"}},
        {{"$XCALL __wrxtmemEx$R5R4R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI R0,DR2", "XRET"}},
        {{"$XCALL __wrxtmem32Ex$R5R4R1R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "DSTXI DR0,DR2", "XRET"}},
        {{"$XCALL __rdxtmemDwEx$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R1,DR2+0", "LXI R0,DR2+1", "XRET"}},
        {{"$XCALL __wrxtmemDwEx$R5R4R1R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI R1,DR2+0", "STXI R0,DR2+1", "XRET"}},
        {{"$XCALL __rdxtmem_Cxxx$R5R4$R1R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R0,DR2", "XRET"}},
        {{"$XCALL __rdxtmem32$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "DLXI DR0,DR2", "XRET"}},
        {{"$XCALL __wrxtmem_Cxxx$R5R4R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI R0,DR2", "XRET"}},
        {{"$XCALL __wrxtmem32$R5R4R1R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "DSTXI DR0,DR2", "XRET"}},
        {{"$XCALL __rdxtmemDw$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R1,DR2+0", "LXI R0,DR2+1", "XRET"}},
        {{"$XCALL __wrxtmemDw$R5R4R1R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI R1,DR2+0", "STXI R0,DR2+1", "XRET"}},
        {{"$XCALL __rdxtmemExOff$R5R4R6$R1R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R0,DR2+R6", "XRET"}},
        {{"$XCALL __wrxtmemExOff$R5R4R6R0$R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI R0,DR2+R6", "XRET"}},
        {{"$XCALL __rdxtmem32ExOff$R5R4R6$R2R3R4R5R6R7", "XRET"}, {"_f", "DLXI DR0,DR2+R6", "XRET"}},
        {{"$XCALL __wrxtmem32ExOff$R5R4R6R1R0$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "DSTXI DR0,DR2+R6", "XRET"}},
        {{"$XCALL __rdxtmemDwExOff$R5R4R6$R2R3R4R5R6R7", "XRET"}, {"_f", "LXI R1,DR2+R6+0", "LXI R0,DR2+R6+1", "XRET"}},
        {{"$XCALL __wrxtmemDwExOff$R5R4R6R1R0$R0R1R2R3R4R5R6R7", "XRET"},
         {"_f", "STXI R1,DR2+R6+0", "STXI R0,DR2+R6+1", "XRET"}},
        {{"$XCALL __sblxi$R5R4$R1R2R3R4R5R6", "XRET"}, {"_f", "BLXI R7L,DR2", "LWBS R0,R7L", "XRET"}},
        {{"$XCALL __blxi$R5R4$R1R2R3R4R5R6", "XRET"}, {"_f", "BLXI R7L,DR2", "LI R7H, 0", "LW R0,R7", "XRET"}},
        {{"$XCALL __bstxi$R5R4R7$R1R2R3R4R5R6R7", "XRET"}, {"_f", "BSTXI R7L,DR2", "XRET"}},
        {{"$XCALL __sblxiOff$R5R4R6$R1R2R3R4R5R6", "XRET"}, {"_f", "BLXI R7L,DR2+R6", "LWBS R0,R7L", "XRET"}},
        {{"$XCALL __blxiOff$R5R4R6$R1R2R3R4R5R6", "XRET"}, {"_f", "BLXI R7L,DR2+R6", "LI R7H, 0", "LW R0,R7", "XRET"}},
        {{"$XCALL __bstxiOff$R5R4R6R7$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "BSTXI R7L,DR2+R6", "XRET"}},
        {{"$XCALL __lxi24$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "LXI24 DR0,DR2", "XRET"}},
        {{"$XCALL __stxi24$R5R4R7R6$R0R1R2R3R4R5R6R7", "XRET"}, {"_f", "STXI24 DR3,DR2", "XRET"}},
        {{"$XCALL __getFarPtr$R1$R2R3R4R5R6R7", "XRET"}, {"_f", "DLX DR0,DP0+R1", "XRET"}},
        {{"$XCALL __setFarPtr$R1R7R6$R2R3R4R5R6R7", "XRET"}, {"_f", "DSTX DR3,DP0+R1", "XRET"}},
        {{"$XCALL __getFarPtrC$R1$R2R3R4R5R6R7", "XRET"}, {"_f", "DLX DR0,DP1+R1", "XRET"}},
        {{"$XCALL __dffl$R5R4$R1R2R3R4R5R6R7", "XRET"}, {"_f", "DFFL R0,DR2", "XRET"}},
        {{"$XCALL __dffr$R5R4$R1R2R3R4R5R6R7", "XRET"}, {"_f", "DFFR R0,DR2", "XRET"}},
        {{"$XCALL _FATALEx$R1R0$", "XRET"},
         {"_f", "STW R0, CRTKYV$FATAL$Message+0", "STW R1, CRTKYV$FATAL$Message+1", "LCALL CRTKYV$FATAL$", "XRET"}},
        {{"$XCALL __swap$R1R0$R2R3R4R5R6R7", "XRET"}, {"_f", "SWAP DR0", "XRET"}},
        {{"$XCALL __bswap$R1R0$R2R3R4R5R6R7", "XRET"}, {"_f", "BSWAP DR0", "XRET"}},
        {{"$XCALL __smul$R6R7$R2R3R4R5", "XRET"}, {"_f", "SMUL R6, R7", "DLR DR0, DR3", "XRET"}},
        {{"$XCALL __umul32$R0R6$R2R3R4R5", "XRET"}, {"_f", "LI R1,0", "LI R7,0", "DMUL DR0,DR3", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdshortFar$R6R2$R1R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP0+R2", "LXI R0,DR7+7", "XRET"}},
        {{"LI R6,5", "$XCALL __rdshortFar$R6R2$R1R2R3R4R5R7", "XRET"},
         {"_f", "DLX DR7,DP0+R2", "LXI R0,DR7+5", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdlongFar$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP0+R2", "DLXI DR0,DR7+7", "XRET"}},
        {{"LI R6,5", "$XCALL __rdlongFar$R6R2$R2R3R4R5R7", "XRET"}, {"_f", "DLX DR7,DP0+R2", "DLXI DR0,DR7+5", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdlongBeFar$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP0+R2", "DLXI DR0,DR7+7", "SWAP DR0", "XRET"}},
        {{"LI R6,5", "$XCALL __rdlongBeFar$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "DLX DR7,DP0+R2", "DLXI DR0,DR7+5", "SWAP DR0", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdshortFarC$R6R2$R1R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP1+R2", "LXI R0,DR7+7", "XRET"}},
        {{"LI R6,5", "$XCALL __rdshortFarC$R6R2$R1R2R3R4R5R7", "XRET"},
         {"_f", "DLX DR7,DP1+R2", "LXI R0,DR7+5", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdlongFarC$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP1+R2", "DLXI DR0,DR7+7", "XRET"}},
        {{"LI R6,5", "$XCALL __rdlongFarC$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "DLX DR7,DP1+R2", "DLXI DR0,DR7+5", "XRET"}},
        {{"PUSH R5", "LI R6,7", "POP R2", "$XCALL __rdlongBeFarC$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "LW R2,R5", "DLX DR7,DP1+R2", "DLXI DR0,DR7+7", "SWAP DR0", "XRET"}},
        {{"LI R6,5", "$XCALL __rdlongBeFarC$R6R2$R2R3R4R5R7", "XRET"},
         {"_f", "DLX DR7,DP1+R2", "DLXI DR0,DR7+5", "SWAP DR0", "XRET"}},
        {{"$XCALL __rdshortFar$R6R2$R1R2R3R4R5R7", "XRET"}, {"_f", "DLX DR7,DP0+R2", "LXI R0,DR7+R6", "XRET"}},
        {{"$XCALL __rdlongFar$R6R2$R2R3R4R5R7", "XRET"}, {"_f", "DLX DR7,DP0+R2", "DLXI DR0,DR7+R6", "XRET"}},
        {{"$XCALL __rdshortFarC$R6R2$R1R2R3R4R5R7", "XRET"}, {"_f", "DLX DR7,DP1+R2", "LXI R0,DR7+R6", "XRET"}},
        {{"$XCALL __rdlongFarC$R6R2$R2R3R4R5R7", "XRET"}, {"_f", "DLX DR7,DP1+R2", "DLXI DR0,DR7+R6", "XRET"}},
    };
    ExpectTable(8, cases, {.cxxx = true, .steps = {PassId::LatePatterns}}, "QORC220");
}

// The rules T4 to T6 hold: the general peephole of the load phase, the boolean result of a
// compare, and the write phase's peephole (T4 again, then its own rules).
TEST(PeepholeTables, T4AndT5OfThePatternMatch) {
    std::vector<TableCase> cases = {
        {{"SXSP 0", "LI R0,1", "XRET"}, {"_f", "LI R0,1", "XRET"}},
        {{"LW R2,R2", "LI R0,1", "XRET"}, {"_f", "LI R0,1", "XRET"}},
        {{"SJMP L3", "L3", "LI R0,1", "XRET"}, {"_f", "LI R0,1", "XRET"}},
        {{"LW R2,BP", "ADI R2,4", "LX R0,DP0+R2", "XRET"}, {"_f", "$LWBPADI R2,4", "LX R0,DP0+R2", "XRET"}},
        {{"STXS R0,BP-2", "STXS R0,BP-2", "XRET"}, {"_f", "STXS R0,BP-2", "XRET"}},
        {{"CMP R6,R7", "JNZ L4", "LI R7,1", "STXS R7,BP-2", "SJMP L5", "L4", "LI R7,0", "STXS R7,BP-2", "L5", "XRET"},
         {"_f", "CMP R6,R7", "LI R7,1", "JZ LL1", "L4", "LI R7,0", "LL1", "STXS R7,BP-2", "L5", "XRET"}},
        // The jump that skips the false branch goes elsewhere: the shared store would not reach it.
        {{"CMP R6,R7", "JNZ L4", "LI R7,1", "STXS R7,BP-2", "SJMP L5", "L4", "LI R7,0", "STXS R7,BP-2", "LI R0,3", "L5",
          "XRET"},
         {}},
        // The label jumped over is no longer used and goes.
        {{"CPI R1,3", "JZ L2", "SJMP L3", "L2", "LI R0,1", "L3", "XRET"},
         {"_f", "CPI R1,3", "JNZ L3", "LI R0,1", "L3", "XRET"}},
        {{"STXS R4,BP-2", "LXS R4,BP-2", "LW R0,R4", "XRET"}, {"_f", "STXS R4,BP-2", "LW R0,R4", "XRET"}},
        {{"LXS R4,BP-2", "STXS R4,BP-2", "LW R0,R4", "XRET"}, {"_f", "LXS R4,BP-2", "LW R0,R4", "XRET"}},
        {{"CPI R4,0", "JNZ L2", "LI R0,1", "L2", "XRET"}, {"_f", "JRNZ R4,L2", "LI R0,1", "L2", "XRET"}},
        {{"CPI R4,0", "JZ L2", "LI R0,1", "L2", "XRET"}, {"_f", "JRZ R4,L2", "LI R0,1", "L2", "XRET"}},
        // The pointer's register is read again after the load through its copy: the copy stays.
        {{"LXS R4,BP+2", "LW R1,R4", "LX R5,DP0+R1", "ADD R5,R4", "LW R0,R5", "XRET"}, {}},
    };
    // The displacement of the load takes every offset from 1 to 15; the words read lie in the frame.
    for (int n = 1; n <= 15; ++n) {
        const std::string offset = std::to_string(n);
        cases.push_back({{"LW R2,BP", "SBI R2,16", "LW R1,R2", "ADI R1," + offset, "LX R1,DP0+R1", "LW R0,R1", "XRET"},
                         {"_f", "$LWBPADI R2,-16", "LW R1,R2", "LX R1,DP0+R1+" + offset, "LW R0,R1", "XRET"}});
    }
    // A pointer parameter copied into each index register to read what it points to, in either page.
    for (const char* page : {"DP0", "DP1"})
        for (const char* index : {"R1", "R2", "R3"}) {
            const std::string address = std::string(page) + "+" + index;
            cases.push_back(
                {{"LXS R4,BP+2", "LW " + std::string(index) + ",R4", "LX R4," + address, "LW R0,R4", "XRET"},
                 {"_f", "LXS " + std::string(index) + ",BP+2", "LX R4," + address, "LW R0,R4", "XRET"}});
        }
    // Every count of every shift; the loop's counter tail as the load tables leave it.
    for (const char* shift : {"SHL", "SHR", "SAR"})
        for (int n = 1; n <= 15; ++n) {
            const std::string op = shift;
            cases.push_back(
                {{"LI R6," + std::to_string(n), "L3", op + " R4,1", "DJNZ R6,L3", "LW R0,R4", "STXS R6,BP-2", "XRET"},
                 {"_f", op + " R4," + std::to_string(n), "LI R6,0", "LW R0,R4", "STXS R6,BP-2", "XRET"}});
        }
    cases.push_back({{"SXSP 1", "LI R0,1", "XRET"}, {"_f", "DECW XSPL", "LI R0,1", "XRET"}});
    cases.push_back({{"LXS R4,BP-2", "LXS R4,BP-2", "LW R0,R4", "XRET"}, {"_f", "LXS R4,BP-2", "LW R0,R4", "XRET"}});
    // Every power of two the division takes; the dividend a parameter word of either sign, in R0
    // and in R7 too, which the shifts use.
    for (int k = 1; k <= 8; ++k) {
        const std::string dividend = k == 1 ? "R0" : k == 8 ? "R7" : "R4";
        // The correction is the divisor less one for a negative dividend; for 2 the sign bit alone.
        const std::vector<std::string> correction =
            k == 1 ? std::vector<std::string>{"SHR R7,15"}
                   : std::vector<std::string>{"SAR R7,15", "SHR R7," + std::to_string(16 - k)};
        const std::string load = "LXS " + dividend + ",BP+2";
        cases.push_back({{load, "XPUSHI " + std::to_string(1 << k), "XPUSH " + dividend, "XCALL __DIV16", "XRET"},
                         Function(Concat(Concat({load, "LW R0," + dividend, "LW R7,R0"}, correction),
                                         {"ADD R0,R7", "SAR R0," + std::to_string(k), "XRET"}))});
    }
    // The signed compares of R4 and R5, either one on the left, as the load tables leave them and
    // with the operands in their order: a call of the compare routine and the jump on failure.
    for (const bool swapped : {false, true}) {
        const std::string a = swapped ? "R5" : "R4";
        const std::string b = swapped ? "R4" : "R5";
        const std::string less = swapped ? "__SCMPGT" : "__SCMPLT";
        const std::string lessOrEqual = swapped ? "__SCMPGE" : "__SCMPLE";
        const std::vector<std::pair<std::vector<std::string>, std::string>> forms = {
            {{"CMP " + b + "," + a, "JB L2", "JZ L2"}, less},
            {{"CMP " + b + "," + a, "JB L2"}, lessOrEqual},
            {{"CMP " + a + "," + b, "JAE L2"}, less},
            {{"CMP " + a + "," + b, "JZ L1", "JAE L2"}, lessOrEqual}};
        for (const auto& [compare, routine] : forms)
            cases.push_back({SignedCompare(Concat(Concat(SignTestOf(a, b), compare), {"L1"}), a, b),
                             Function(SignedCompare({"LCALL " + routine, "JZ L2", "L1"}, a, b))});
    }
    // Two cases show where no rule applies.
    EXPECT_EQ(PeepholeTable(4).Rules().size() + PeepholeTable(5).Rules().size(), cases.size() - 2);
    for (const TableCase& c : cases) {
        const std::vector<std::string> input = CompilerText(c.before);
        const PassRun run = RunSteps(input, {.steps = {PassId::PatternMatch}});
        EXPECT_EQ(run.body, ExpectedBody(c.before, c.after)) << Joined(c.before);
        // The assembler takes the BP-relative address forms only as the lowering writes them.
        ExpectSound("T4T5", input, RunSteps(input, {.steps = {PassId::PatternMatch, PassId::LowerPseudo}}).output);
    }
}

// On chips without the signed jumps the compiler's "<" and "<=" go through the load tables to the
// compare routines, which the written file declares.
TEST(PeepholeTables, CompilerSignedComparesCallTheCompareRoutines) {
    for (const auto& [comment, equalTarget, routine] :
         {std::tuple<std::string, std::string, std::string>{"; if (a < b)", "L2", "__SCMPLT"},
          {"; if (a <= b)", "L1", "__SCMPLE"}}) {
        const std::vector<std::string> input = CompilerText(CompilerSignedCompare(comment, equalTarget, "R4", "R5"));
        const PassRun run = RunSteps(input, {.steps = {PassId::JumpPatterns, PassId::PatternMatch}});
        EXPECT_EQ(run.body, Function(SignedCompare({"LCALL " + routine, "JZ L2", "L1"}, "R4", "R5"))) << comment;
        EXPECT_NE(std::find(run.output.begin(), run.output.end(), "\tEXTRN\t" + routine), run.output.end())
            << Joined(run.output);
        ExpectSound("T1T5", input, run.output);
    }
}

// Each routine stands for one comparison: any other one in its place differs for some operands,
// and the meaning check sees it.
TEST(PeepholeTables, ACompareRoutineOfAnotherComparisonIsSeen) {
    const std::vector<std::string> input =
        CompilerText(SignedCompare(Concat(SignTestOf("R4", "R5"), {"CMP R5,R4", "JB L2", "L1"}), "R4", "R5"));
    for (const char* routine : {"__SCMPLE", "__SCMPLT", "__SCMPGT", "__SCMPGE"}) {
        const BehaviourCheck check = CompareBehaviour(
            input, CompilerText(SignedCompare({"LCALL " + std::string(routine), "JZ L2", "L1"}, "R4", "R5")));
        EXPECT_EQ(check.differences.empty(), routine == std::string("__SCMPLE")) << routine;
        EXPECT_EQ(check.notRunnable, std::vector<std::string>()) << routine;
    }
}

// The division's quotient rounds toward zero: the arithmetic shift alone, which rounds toward
// minus infinity, differs for negative dividends, and the meaning check sees it.
TEST(PeepholeTables, DivisionByAPowerOfTwoNeedsItsRoundingCorrection) {
    const std::vector<std::string> input =
        CompilerText({"LXS R4,BP+2", "XPUSHI 8", "XPUSH R4", "XCALL __DIV16", "XRET"});
    const BehaviourCheck plain = CompareBehaviour(input, CompilerText({"LXS R4,BP+2", "LW R0,R4", "SAR R0,3", "XRET"}));
    EXPECT_NE(plain.differences, std::vector<std::string>());
    EXPECT_EQ(plain.notRunnable, std::vector<std::string>());
}

// The timer instructions' flag comes from the chip; the meaning check runs a compare of a
// register narrowed to 0 or 1 in their place, which sets the zero flag either way as the timer
// does. The rules do not depend on what set the flag.
// The write phase lowers a call through its registers to LCALL, which the meaning check runs.
std::vector<std::string> TimerAsCompare(std::vector<std::string> text) {
    for (std::string& line : text)
        if (line == "\tRDT0" || line == "\tRDT1")
            line = "\tCPI\tR5,0";
        else if (line.starts_with("\t$XCALL\t"))
            line = "\tLCALL\t" + line.substr(8);
    return text;
}

TEST(PeepholeTables, T6AfterThePasses) {
    std::vector<TableCase> cases = {
        {{"SXSP 0", "XRET"}, {"_f", "XRET"}},
        {{"LW R1,R2", "LW R2,R1", "STXS R2,BP-2", "XRET"}, {"_f", "LW R1,R2", "STXS R2,BP-2", "XRET"}},
        {{"STXS R1,BP-2", "LXS R3,BP-2", "STXS R3,BP-3", "XRET"},
         {"_f", "STXS R1,BP-2", "LW R3,R1", "STXS R3,BP-3", "XRET"}},
        // Between a compare and its jump: neither touches the flags.
        {{"CMP R1,R2", "LI R0,0", "JZ L3", "LI R0,1", "L3", "XRET"},
         {"_f", "CMP R1,R2", "CLRW R0", "JZ L3", "LI R0,1", "L3", "XRET"}},
        // A byte register: CLRW would clear the whole word.
        {{"LI R7H,0", "STXS R7,BP-2", "XRET"}, {}},
    };
    for (int r = 1; r < 8; ++r) {
        const std::string reg = "R" + std::to_string(r);
        cases.push_back({{"LI " + reg + ",0", "STXS " + reg + ",BP-2", "XRET"},
                         {"_f", "CLRW " + reg, "STXS " + reg + ",BP-2", "XRET"}});
    }
    for (int n = 1; n <= 15; ++n) {
        const std::string shift = "SHR R4," + std::to_string(n);
        cases.push_back({{shift, "ANI R4," + std::to_string((1 << (16 - n)) - 1), "LW R0,R4", "XRET"},
                         {"_f", shift, "LW R0,R4", "XRET"}});
    }
    // A mask that clears a bit the shift leaves stays.
    cases.push_back({{"SHR R4,8", "ANI R4,127", "LW R0,R4", "XRET"}, {}});
    cases.push_back(
        {{"LXS R1,BP+2", "LXS R0,BP+3", "$XCALL __swap$R1R0$R2R3R4R5R6R7", "$XCALL __swap$R1R0$R2R3R4R5R6R7", "XRET"},
         {"_f", "LXS R1,BP+2", "LXS R0,BP+3", "XRET"}});
    // Each timer, the jump taken when R0 is 0 and when it is not; R0 is read on both ways.
    for (const char* timer : {"RDT0", "RDT1"}) {
        const std::vector<std::string> test = {"ANI R5,1", timer, "LI R0,0", "JZ XX1", "LI R0,1", "XX1"};
        const std::vector<std::string> tail = {"ADI R0,5", "L2", "XRET"};
        cases.push_back({Concat(Concat(test, {"JRZ R0,L2"}), tail),
                         Function(Concat({"ANI R5,1", timer, "LI R0,0", "JZ L2", "LI R0,1"}, tail))});
        cases.push_back({Concat(Concat(test, {"JRNZ R0,L2"}), tail),
                         Function(Concat({"ANI R5,1", timer, "LI R0,1", "JNZ L2", "LI R0,0"}, tail))});
    }
    // The rules of T4, then one case each for T6's own.
    EXPECT_EQ(PeepholeTable(6).Rules().size(), PeepholeTable(4).Rules().size() + cases.size() - 3);
    for (const TableCase& c : cases) {
        const std::vector<std::string> input = CompilerText(c.before);
        const PassRun run = RunSteps(input, {.steps = {PassId::LatePatterns}});
        EXPECT_EQ(run.body, ExpectedBody(c.before, c.after)) << Joined(c.before);
        ExpectSound("T6", TimerAsCompare(input), TimerAsCompare(run.output));
    }
}

// After T8 the word-by-word moves of register pairs become 32-bit instructions.
TEST(PeepholeTables, RegisterPairsFuseOnCxxxChips) {
    const std::vector<TableCase> cases = {
        {{"LI R0,-1", "LI R1,-1", "STXS R1,BP-2", "XRET"}, {"_f", "DLIS DR0,-1", "STXS R1,BP-2", "XRET"}},
        {{"LI R1,-1", "LI R0,-2", "STXS R1,BP-2", "XRET"}, {"_f", "DLIS DR0,-2", "STXS R1,BP-2", "XRET"}},
        {{"LI R0,5", "LI R1,0", "STXS R1,BP-2", "XRET"}, {"_f", "DLIS DR0,5", "STXS R1,BP-2", "XRET"}},
        {{"LI R2,0", "LI R3,0", "STXS R2,BP-2", "STXS R3,BP-3", "XRET"},
         {"_f", "DXOR DR1,DR1", "STXS R2,BP-2", "STXS R3,BP-3", "XRET"}},
        {{"LI R4,-1", "LI R5,0", "STXS R4,BP-2", "STXS R5,BP-3", "XRET"},
         {"_f", "DLI DR2,65535", "STXS R4,BP-2", "STXS R5,BP-3", "XRET"}},
        {{"LI R0,0", "LI R1,300", "STXS R1,BP-2", "XRET"}, {"_f", "DLI DR0,19660800", "STXS R1,BP-2", "XRET"}},
        // Two short loads are no longer than one DLIS.
        {{"LI R0,1", "LI R1,2", "STXS R1,BP-2", "XRET"}, {}},
        {{"CLRW R6", "LI R7,0", "STXS R7,BP-2", "XRET"}, {"_f", "DXOR DR3,DR3", "STXS R7,BP-2", "XRET"}},
        {{"LW R0,R2", "LW R1,R3", "STXS R1,BP-2", "XRET"}, {"_f", "DLR DR0,DR1", "STXS R1,BP-2", "XRET"}},
        {{"LW R1,R3", "LW R0,R2", "STXS R1,BP-2", "XRET"}, {"_f", "DLR DR0,DR1", "STXS R1,BP-2", "XRET"}},
        {{"LX R0,DP0+R2+1", "LX R1,DP0+R2", "STXS R1,BP-2", "XRET"},
         {"_f", "DLX DR0,DP0+R2", "SWAP DR0", "STXS R1,BP-2", "XRET"}},
        // The frame keeps the low word of a pair at the lower offset: DLXS loads it that way round.
        {{"LXS R0,BP-3", "LXS R1,BP-2", "STXS R1,BP-4", "STXS R0,BP-5", "XRET"},
         {"_f", "DLXS DR0,BP-3", "STXS R1,BP-4", "STXS R0,BP-5", "XRET"}},
        {{"LXS R4,BP-2", "LXS R5,BP-1", "STXS R5,BP-4", "XRET"}, {"_f", "DLXS DR2,BP-2", "STXS R5,BP-4", "XRET"}},
        // The higher register at the lower offset is no pair.
        {{"LXS R0,BP-2", "LXS R1,BP-3", "STXS R1,BP-4", "XRET"}, {}},
        // Stores of a pair word by word stay.
        {{"STX R0,DP0+R2+1", "STX R1,DP0+R2", "XRET"}, {}},
        {{"$XCALL __swap$R1R0$R2R3R4R5R6R7", "XRET"}, {"_f", "SWAP DR0", "XRET"}},
        // A 32-bit load into a pair that is then copied: the load goes to the copy's pair.
        {{"DLXI DR1,DR2", "LW R0,R2", "LW R1,R3", "XRET"}, {"_f", "DLXI DR0,DR2", "XRET"}},
        // A load through a pair just copied reads through the original when the copy is not read again.
        {{"LW R4,R0", "LW R5,R1", "DLXI DR0,DR2", "XRET"}, {"_f", "DLXI DR0,DR0", "XRET"}},
        {{"LW R4,R0", "LW R5,R1", "DLXI DR0,DR2+5", "XRET"}, {"_f", "DLXI DR0,DR0+5", "XRET"}},
        {{"LW R4,R0", "LW R5,R1", "DLXI DR0,DR2", "STXS R5,BP-2", "XRET"},
         {"_f", "DLR DR2,DR0", "DLXI DR0,DR2", "STXS R5,BP-2", "XRET"}},
        {{"LW R0,R2", "LW R1,R3", "DLXI DR0,DR0", "STXS R1,BP-2", "XRET"},
         {"_f", "DLXI DR0,DR1", "STXS R1,BP-2", "XRET"}},
        // An offset register is read as it was: the copy stays.
        {{"LW R4,R0", "LW R5,R1", "DLXI DR0,DR2+R6", "XRET"}, {"_f", "DLR DR2,DR0", "DLXI DR0,DR2+R6", "XRET"}},
        // The far-pointer read after its pointer's copy, from the call T8 replaces.
        {{"LW R4,R0", "LW R5,R1", "$XCALL __rdxtmem32$R5R4$R2R3R4R5R6R7", "XRET"}, {"_f", "DLXI DR0,DR0", "XRET"}},
    };
    for (const TableCase& c : cases) {
        const std::vector<std::string> input = CompilerText(c.before);
        const PassRun run = RunSteps(input, {.cxxx = true, .steps = {PassId::LatePatterns}});
        EXPECT_EQ(run.body, ExpectedBody(c.before, c.after)) << Joined(c.before);
        ExpectSound("fusion", input, run.output, {.chip = "QORC220"});
    }
}

} // namespace
} // namespace qor::test
