// Register scrambling alone on the model as loaded: one body per rule that picks the new
// register, the cases that must keep their registers, and the guards that keep a value where
// code outside the renamed lines still needs it. Every result must assemble clean, behave like
// its input and keep every function's line count (the pass only renames).
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

struct ScrambleCase {
    const char* name;
    std::vector<std::string> before;
    // Empty: the body stays as it is.
    std::vector<std::string> after;
};

const std::vector<std::string> ScrambleExternals = {"\tEXTRN\t_a", "\tEXTRN\t_b", "\tEXTRN\t_c", "\tEXTRN\t_d"};

// The value read in region 0 and the branch that makes region 1 start at L2; R4 holds 3 there.
#define REGION0 "LI R4,3", "STX R4,DP0+R1", "CPI R2,0", "JZ L2", "STX R4,DP0+R3", "L2"

// clang-format off
const ScrambleCase ScrambleCases[] = {
    // The rules that pick the target, in their order.
    {"a register already holding the value takes the load",
     {"LI R4,5", "STX R4,DP0+R1", "LI R5,5", "STX R5,DP0+R2", "XRET"},
     {"_f", "LI R4,5", "STX R4,DP0+R1", "LI R4,5", "STX R4,DP0+R2", "XRET"}},
    {"the register a later POP takes the value into",
     {"LI R2,5", "PUSH R2", "LI R4,7", "STX R4,DP0+R3", "POP R1", "STX R1,DP0+R3", "XRET"},
     // The POP's own load then goes round the robin: R1 already took a value in this region.
     {"_f", "LI R1,5", "PUSH R1", "LI R4,7", "STX R4,DP0+R3", "POP R2", "STX R2,DP0+R3", "XRET"}},
    {"a register the local table says holds the value",
     {"LI R5,9", "STX R5,DP0+R1", "CPI R2,0", "JZ L2", "STX R5,DP0+R3", "L2", "LI R4,9", "STX R4,DP0+R2", "XRET"},
     {"_f", "LI R5,9", "STX R5,DP0+R1", "CPI R2,0", "JZ L2", "STX R5,DP0+R3", "L2", "LI R5,9", "STX R5,DP0+R2",
      "XRET"}},
    {"the holder of the cell the value is stored to",
     {"LX R5,DP0+R1", "ADD R0,R5", "LX R4,DP0+R3", "STX R4,DP0+R1", "XRET"},
     {"_f", "LX R5,DP0+R1", "ADD R0,R5", "LX R5,DP0+R3", "STX R5,DP0+R1", "XRET"}},
    {"the register itself while nothing else speaks for another",
     {"LI R4,5", "STX R4,DP0+R1", "XRET"}, {}},
    {"with an empty old entry, a holder in the local table even if it is popped later",
     {"LI R5,9", "STX R5,DP0+R1", "LI R4,3", "STX R4,DP0+R2", "CPI R2,0", "JZ L2", "STX R4,DP0+R3", "L2",
      "LI R4,9", "STX R4,DP0+R2", "PUSH R6", "POP R5", "STX R5,DP0+R3", "XRET"},
     {"_f", "LI R5,9", "STX R5,DP0+R1", "LI R4,3", "STX R4,DP0+R2", "CPI R2,0", "JZ L2", "STX R4,DP0+R3", "L2",
      "LI R5,9", "STX R5,DP0+R2", "PUSH R6", "POP R7", "STX R7,DP0+R3", "XRET"}},
    {"the round robin after R4",
     {REGION0, "LI R4,8", "STX R4,DP0+R2", "XRET"},
     {"_f", REGION0, "LI R7,8", "STX R7,DP0+R2", "XRET"}},
    // Whether a later load reads the value again is found behind the index register an LI loads.
    {"a register loaded again later from the same cell is left to that load",
     {"LI R1,_a", "LX R4,DP0+R1", "STX R4,DP0+R3", "LI R4,7", "STX R4,DP0+R3", "LI R2,_a", "LX R4,DP0+R2",
      "STX R4,DP0+R3", "XRET"},
     {"_f", "LI R1,_a", "LX R4,DP0+R1", "STX R4,DP0+R3", "LI R7,7", "STX R7,DP0+R3", "LI R1,_a", "LX R6,DP0+R1",
      "STX R6,DP0+R3", "XRET"}},
    {"a register loaded again later from another cell is not",
     {"LI R1,_a", "LX R4,DP0+R1", "STX R4,DP0+R3", "LI R4,7", "STX R4,DP0+R3", "LI R2,_b", "LX R4,DP0+R2",
      "STX R4,DP0+R3", "XRET"}, {}},
    {"the holder of the cell that an index register loaded after the value names",
     {"LI R2,_b", "LX R5,DP0+R2", "ADD R0,R5", "LX R4,DP0+R3", "LI R1,_b", "STX R4,DP0+R1", "XRET"},
     {"_f", "LI R2,_b", "LX R5,DP0+R2", "ADD R0,R5", "LX R5,DP0+R3", "LI R2,_b", "STX R5,DP0+R2", "XRET"}},
    {"a register with an empty entry when the round robin finds none",
     {"LI R1,_a", "LI R2,_b", "LI R3,_c", "LX R4,DP0+R1", "LX R5,DP0+R2", "LX R6,DP0+R3", "CMP R4,R5", "JZ L2",
      "STX R6,DP0+R1", "L2", "LI R2,_d", "LX R0,DP0+R2", "XRET"},
     {"_f", "LI R1,_a", "LI R2,_b", "LI R3,_c", "LX R4,DP0+R1", "LX R5,DP0+R2", "LX R6,DP0+R3", "CMP R4,R5", "JZ L2",
      "STX R6,DP0+R1", "L2", "LI R1,_d", "LX R0,DP0+R1", "XRET"}},

    // What keeps its registers.
    {"a region without loads", {"STX R4,DP0+R1", "XRET"}, {}},
    {"a load the simulation finds redundant",
     {"LI R4,5", "STX R4,DP0+R1", "LI R4,5", "STX R4,DP0+R2", "XRET"}, {}},
    {"a byte half read later keeps R4 out of R0-R3",
     {"LI R4,258", "PUSH R4", "STBI R4L,R3", "POP R1", "STX R1,DP0+R2", "XRET"},
     {"_f", "LI R4,258", "PUSH R4", "STBI R4L,R3", "POP R3", "STX R3,DP0+R2", "XRET"}},
    {"a PUSH R4/PUSH R5 pair pins its registers",
     {REGION0, "LI R4,8", "STX R4,DP0+R2", "PUSH R4", "PUSH R5", "POP R5", "POP R4", "XRET"}, {}},
    {"a register passed to a $XCALL keeps its name",
     {REGION0, "LI R4,8", "XPUSH R4", "$XCALL _g$R4$R4R5R6R7", "XRET"},
     {"_f", REGION0, "LI R4,8", "LCALL _g$R4$R4R5R6R7", "XRET"}},

    // The value is needed outside the renamed lines.
    {"a value read behind the next label stays",
     {REGION0, "LI R4,8", "STX R4,DP0+R2", "CPI R3,0", "JZ L3", "LI R5,1", "STX R5,DP0+R3", "L3", "STX R4,DP0+R1",
      "XRET"}, {}},
    {"a register whose old value is read later is not taken",
     {REGION0, "LI R4,8", "STX R4,DP0+R2", "STX R7,DP0+R3", "XRET"},
     {"_f", REGION0, "LI R6,8", "STX R6,DP0+R2", "STX R7,DP0+R3", "XRET"}},
};
// clang-format on

std::vector<PassId> ModelSteps(std::vector<PassId> picked) {
    // The mandatory lowering, so a $XCALL assembles.
    picked.push_back(PassId::LowerPseudo);
    for (const PassEntry& entry : AllPasses())
        if (IsModelStep(entry.id))
            picked.push_back(entry.id);
    return picked;
}

TEST(OptimScramble, EachRuleAndGuardGivesItsBody) {
    for (const ScrambleCase& c : ScrambleCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> input = CompilerText(c.before, ScrambleExternals);
        const PassRun run = RunSteps(input, {.steps = ModelSteps({PassId::ScrambleRegisters})});
        const std::vector<std::string> expected = ExpectedBody(c.before, c.after);
        EXPECT_EQ(Joined(run.body), Joined(expected));
        EXPECT_EQ(run.diagnostics, std::vector<std::string>());
        EXPECT_EQ(AssemblerMessages(ScratchFolder("scramble"), "scramble.s", run.output), std::vector<std::string>())
            << Joined(run.output);
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, std::vector<std::string>());
        // Renaming never adds or removes a line.
        const PassRun unscrambled = RunSteps(input, {.steps = ModelSteps({})});
        EXPECT_EQ(run.body.size(), unscrambled.body.size());
    }
}

// 32-bit operations exist on Cxxx chips only: the registers of their pairs keep their names.
TEST(OptimScramble, ThirtyTwoBitPairsArePinned) {
    const std::vector<std::string> body = {REGION0,        "LI R4,8",       "LI R5,0",       "LI R6,2", "LI R7,0",
                                           "DADD DR4,DR6", "STX R4,DP0+R2", "STX R5,DP0+R3", "XRET"};
    const std::vector<std::string> input = CompilerText(body, ScrambleExternals);
    const PassRun run = RunSteps(input, {.cxxx = true, .steps = ModelSteps({PassId::ScrambleRegisters})});
    EXPECT_EQ(Joined(run.body), Joined(ExpectedBody(body, {})));
    EXPECT_EQ(AssemblerMessages(ScratchFolder("scramble-pairs"), "pairs.s", run.output, "QORC210"),
              std::vector<std::string>())
        << Joined(run.output);
}

#undef REGION0

} // namespace
} // namespace qor::test
