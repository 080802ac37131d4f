// The clean-up passes: push/pop removal, region clean-up and useless instruction removal. Each
// case runs one pass alone over a small function and passes the test bench (the interpreter
// compares results, memory, both stacks and calls).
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

using P = PassId;
using Lines = std::vector<std::string>;

// Checks three clean-up passes with one table of small bodies. The test wraps each body as
// compiler text, runs the row's single pass over it, compares the resulting body with the expected
// one, and gives the whole input and output to the soundness check. Rows that rewrite stand beside
// rows that must refuse, such as a pushed register changed before its POP, a port read, or a
// result whose flags a jump still tests. A second test reaches passes by name through the qoroptim
// program instead.
struct CleanupCase {
    const char* name;
    // The expected text depends on which pass runs, even for the same kind of dead load. After LI
    // R1,6 the region clean-up also turns LW R0,R1 into LI R0,6, while the useless instruction
    // removal drops the dead load but leaves LW R0,R4 as it is.
    P step;
    // Written without the function's own label, which the expected body does show as its first
    // line, "_f".
    Lines before;
    // Given in full even when nothing changes, with "_f" first. The test compares it directly, so
    // an empty list would mean an empty body and not an unchanged one.
    Lines after;
    // The chip the output is assembled for.
    const char* chip = "QORA420";
};

// clang-format off
const CleanupCase CleanupCases[] = {
    // Push/pop removal.
    {"an untouched pair goes", P::PushPop,
     {"LI R1,1", "PUSH R4", "ADD R1,R2", "POP R4", "LW R0,R1", "XRET"},
     {"_f", "LI R1,1", "ADD R1,R2", "LW R0,R1", "XRET"}},
    {"a pop into another register becomes a move", P::PushPop,
     {"PUSH R4", "POP R5", "LW R0,R5", "XRET"},
     {"_f", "LW R5,R4", "LW R0,R5", "XRET"}},
    {"a touched register keeps its pair", P::PushPop,
     {"PUSH R4", "ADI R4,1", "LW R0,R4", "POP R4", "XRET"},
     {"_f", "PUSH R4", "ADI R4,1", "LW R0,R4", "POP R4", "XRET"}},
    {"a call between keeps the pair", P::PushPop,
     {"PUSH R1", "XCALL _g", "POP R1", "LW R0,R1", "XRET"},
     {"_f", "PUSH R1", "XCALL _g", "POP R1", "LW R0,R1", "XRET"}},
    {"nested untouched pairs all go", P::PushPop,
     {"PUSH R4", "PUSH R5", "POP R5", "POP R4", "LI R0,1", "XRET"},
     {"_f", "LI R0,1", "XRET"}},
    {"a 32-bit instruction on the pair below keeps the pair", P::PushPop,
     {"PUSH R3", "DADD DR2,DR4", "POP R3", "LW R0,R2", "XRET"},
     {"_f", "PUSH R3", "DADD DR2,DR4", "POP R3", "LW R0,R2", "XRET"}, "QORC220"},
    {"pops on two paths stay", P::PushPop,
     {"PUSH R4", "CPI R0,1", "JZ L1", "POP R4", "SJMP L2", "L1", "POP R4", "L2", "XRET"},
     {"_f", "PUSH R4", "CPI R0,1", "JZ L1", "POP R4", "SJMP L2", "L1", "POP R4", "L2", "XRET"}},
    // Region clean-up.
    {"a load overwritten before it is read goes", P::RegionCleanup,
     {"LI R1,5", "LI R1,6", "LW R0,R1", "XRET"},
     {"_f", "LI R1,6", "LI R0,6", "XRET"}},
    {"an unread POP stays", P::RegionCleanup,
     {"PUSH R2", "LI R2,1", "LW R0,R2", "POP R2", "XRET"},
     {"_f", "PUSH R2", "LI R2,1", "LI R0,1", "POP R2", "XRET"}},
    {"a store loaded straight back into its register goes", P::RegionCleanup,
     {"STXS R1,BP-4", "LXS R1,BP-4", "LW R0,R1", "XRET"},
     {"_f", "STXS R1,BP-4", "LW R0,R1", "XRET"}},
    {"a store loaded back into another register becomes a copy", P::RegionCleanup,
     {"STXS R1,BP-4", "LXS R2,BP-4", "LW R0,R2", "XRET"},
     {"_f", "STXS R1,BP-4", "LW R2,R1", "LW R0,R2", "XRET"}},
    {"a copy of a known small constant becomes LI", P::RegionCleanup,
     {"LI R5,200", "LW R2,R5", "ADD R2,R1", "LW R0,R2", "XRET"},
     {"_f", "LI R5,200", "LI R2,200", "ADD R2,R1", "LW R0,R2", "XRET"}},
    {"a copy of a larger constant stays", P::RegionCleanup,
     {"LI R5,300", "LW R2,R5", "ADD R2,R1", "LW R0,R2", "XRET"},
     {"_f", "LI R5,300", "LW R2,R5", "ADD R2,R1", "LW R0,R2", "XRET"}},
    {"at XRET the result register's load stays, another goes", P::RegionCleanup,
     {"LI R0,1", "LI R1,2", "XRET"},
     {"_f", "LI R0,1", "XRET"}},
    // The jump to XL5 comes without the store: BP-4 there is not R1.
    {"a store before a join point is not loaded back after it", P::RegionCleanup,
     {"LXS R1,BP-2", "JRZ R0,XL5", "STXS R1,BP-4", "XL5", "LXS R2,BP-4", "LW R0,R2", "XRET"},
     {"_f", "LXS R1,BP-2", "JRZ R0,XL5", "STXS R1,BP-4", "XL5", "LXS R2,BP-4", "LW R0,R2", "XRET"}},
    {"XPOP and port reads are never dropped", P::RegionCleanup,
     {"XPOP R4", "RDIO R5", "LI R5,3", "LW R0,R5", "XRET"},
     {"_f", "XPOP R4", "RDIO R5", "LI R5,3", "LI R0,3", "XRET"}},
    // Useless instruction removal.
    {"a load overwritten before any read is deleted", P::UselessStxs,
     {"LI R4,7", "LI R4,8", "LW R0,R4", "XRET"},
     {"_f", "LI R4,8", "LW R0,R4", "XRET"}},
    {"a load before XRET goes unless it is the result", P::UselessStxs,
     {"LI R0,7", "LI R4,7", "XRET"},
     {"_f", "LI R0,7", "XRET"}},
    {"an addition whose carry is used stays", P::UselessStxs,
     {"ADD R1,R2", "ADC R3", "LW R0,R3", "XRET"},
     {"_f", "ADD R1,R2", "ADC R3", "LW R0,R3", "XRET"}},
    {"a jump to the next label is deleted", P::UselessStxs,
     {"CPI R0,1", "JZ L5", "L5", "LI R0,2", "XRET"},
     {"_f", "L5", "LI R0,2", "XRET"}},
    {"a conditional jump before an SJMP to the same place is deleted", P::UselessStxs,
     {"CPI R0,1", "JZ L5", "SJMP L5", "LI R0,3", "L5", "XRET"},
     {"_f", "SJMP L5", "LI R0,3", "L5", "XRET"}},
    {"a conditional jump to an SJMP to the same place is deleted", P::UselessStxs,
     {"CPI R0,1", "JZ L6", "SJMP L5", "L6", "SJMP L5", "LI R0,3", "L5", "XRET"},
     {"_f", "SJMP L5", "L6", "SJMP L5", "LI R0,3", "L5", "XRET"}},
    {"a compare before a label is deleted", P::UselessStxs,
     {"LI R0,1", "CMP R1,R2", "L4", "XRET"},
     {"_f", "LI R0,1", "L4", "XRET"}},
    {"a dead result whose flags a jump tests stays", P::UselessStxs,
     {"LI R0,1", "ANI R4,4", "JZ L3", "LI R0,2", "L3", "XRET"},
     {"_f", "LI R0,1", "ANI R4,4", "JZ L3", "LI R0,2", "L3", "XRET"}},
    {"a port read stays", P::UselessStxs,
     {"RDIO R5", "LI R5,3", "LW R0,R5", "XRET"},
     {"_f", "RDIO R5", "LI R5,3", "LW R0,R5", "XRET"}},
};
// clang-format on

TEST(OptimCleanup, PassesRewriteAsExpectedAndAreSound) {
    for (const CleanupCase& c : CleanupCases) {
        SCOPED_TRACE(c.name);
        // The external _g is declared for every row because one of them calls it with XCALL _g. A
        // row that uses another outside symbol needs its declaration added here.
        const Lines input = CompilerText(c.before, {"\tEXTRN\t_g"});
        // Only the row's own step is listed, so a line that another clean-up pass would remove has
        // to survive in the expected body.
        const PassRun run = RunSteps(input, {.level = 4, .steps = {c.step}});
        EXPECT_EQ(Joined(run.body), Joined(c.after));
        // A refused rewrite is silent: rows that keep their code must give no message either.
        EXPECT_EQ(run.diagnostics, Lines());
        // Takes the whole output text, not just the body. The chip matters for rows with
        // instructions of a particular chip: the DADD row names QORC220, the others use the
        // default QORA420.
        ExpectSound("cleanup", input, run.output, {.chip = c.chip});
    }
}

// qoroptim runs each clean-up pass alone by its name.
TEST(OptimCleanup, QoroptimRunsEachPassAlone) {
    // These are the names the program takes, not PassId enumerators. RegionCleanup and
    // region-cleanup differ only in case and hyphen, and both spellings must be accepted.
    for (const char* name : {"RegionCleanup", "UselessCode", "region-cleanup", "PushPop"}) {
        SCOPED_TRACE(name);
        const ProgramResult run = RunPassAlone(name);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_FALSE(run.output.empty());
        // Exit status 0 and some output are not enough, as the output itself could still say that
        // the pass is not built.
        EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace qor::test
