// Register copy removal: each case runs the pass alone over a small function; the result is the
// expected body and passes the test bench (same results, memory, stacks and calls).
#include "optimiser/PassRegistry.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// One function body before and after the pass. In the first case R4 is a copy of R5 until LI R4,0
// reloads it: ADD R4,R2 becomes ADD R5,R2, LW R0,R4 becomes LW R0,R5, and the copy itself goes.
struct CopyCase {
    const char* name;
    // Written without the function's label, which a filled expected body does start with, as "_f".
    Lines before;
    // Empty: the body stays as it is.
    Lines after;
    // Picks the chip for both the pass and the bench. The pair cases use the same body twice: with
    // this set it stays whole, without it both copies go.
    bool cxxx = false;
};

// Declares the routines the bodies call. The list is passed for all cases, including those without
// a call, so a case that calls another routine needs its name added here.
const Lines CopiesExternals = {"\tEXTRN\t_g", "\tEXTRN\t__SCMPLT"};

// clang-format off
const CopyCase CopyCases[] = {
    // Forward renaming (the uses of the copy read its source), one case per way the scan stops.
    {"the uses up to a reload of the copy read the source",
     {"LW R4,R5", "ADD R4,R2", "LW R0,R4", "LI R4,0", "XRET"},
     {"_f", "ADD R5,R2", "LW R0,R5", "LI R4,0", "XRET"}},
    {"a label where neither register is needed ends the stretch",
     {"LW R4,R5", "ADI R4,1", "STXS R4,BP-2", "L1", "LI R0,1", "XRET"},
     {"_f", "ADI R5,1", "STXS R5,BP-2", "L1", "LI R0,1", "XRET"}},
    {"a label where the copy is still needed keeps it",
     {"LW R4,R5", "ADI R4,1", "L1", "LW R0,R4", "XRET"}, {}},
    {"a call ends the stretch",
     {"LW R4,R5", "ADI R4,1", "XPUSH R4", "XCALL _g", "XRET"},
     {"_f", "ADI R5,1", "XPUSH R5", "XCALL _g", "XRET"}},
    {"a conditional jump to where neither is needed, then an SJMP",
     {"LW R4,R5", "CPI R4,3", "JZ L1", "LW R0,R4", "SJMP L2", "L1", "LI R0,0", "L2", "XRET"},
     {"_f", "CPI R5,3", "JZ L1", "LW R0,R5", "SJMP L2", "L1", "LI R0,0", "L2", "XRET"}},
    {"a conditional jump to where the copy is needed keeps it",
     {"LW R4,R5", "CPI R4,3", "JZ L1", "LI R4,0", "L1", "LW R0,R4", "XRET"}, {}},
    {"XRET returning the copy keeps it",
     {"LW R0,R5", "ADI R0,1", "XRET"}, {}},
    {"XRET returning the source, changed by the stretch, keeps the copy",
     {"LW R4,R0", "ADI R4,1", "STXS R4,BP-2", "XRET"}, {}},
    {"a runtime call keeps the copy, and B too when the routine reads the source",
     {"LXS R5,BP-2", "LW R6,R5", "LCALL __SCMPLT", "LW R0,R6", "XRET"}, {}},
    {"a reload that reads the copy keeps it",
     {"LW R1,R2", "LX R1,DP0+R1", "LW R0,R1", "XRET"}, {}},
    {"a port read through R0 keeps the copy into R0",
     {"LW R0,R4", "RDIO R5", "LW R0,R5", "XRET"}, {}},
    {"a port read through R0 takes the producer's value directly",
     {"LXS R4,BP-2", "LW R0,R4", "RDIO R5", "LW R0,R5", "XRET"},
     {"_f", "LXS R0,BP-2", "RDIO R5", "LW R0,R5", "XRET"}},
    // Backward renaming (the producer of the source writes the copy).
    {"the producer writes the copy when a runtime call follows that does not read the source",
     {"LXS R6,BP-2", "LW R4,R6", "LCALL __SCMPLT", "LW R0,R4", "XRET"},
     {"_f", "LXS R4,BP-2", "LCALL __SCMPLT", "LW R0,R4", "XRET"}},
    {"the producer writes the copy ahead of a reload that reads it",
     {"LXS R2,BP-2", "LW R1,R2", "LX R1,DP0+R1", "LW R0,R1", "XRET"},
     {"_f", "LXS R1,BP-2", "LX R1,DP0+R1", "LW R0,R1", "XRET"}},
    {"a source read at a label behind the stretch keeps the copy",
     {"LXS R6,BP-2", "LW R4,R6", "ADI R4,1", "L1", "LW R0,R4", "ADD R0,R6", "XRET"}, {}},
    {"an index register is never renamed into another class",
     {"LI R1,7", "LW R5,R1", "LCALL __SCMPLT", "LW R0,R5", "XRET"}, {}},
    // Whole operands renamed for a copy into an index register.
    {"the constant loads the index register",
     {"LI R5,10", "LW R1,R5", "LX R0,DP0+R1", "XRET"},
     {"_f", "LI R1,10", "LX R0,DP0+R1", "XRET"}},
    {"a source still read afterwards keeps the copy into the index register",
     {"LI R5,10", "LW R1,R5", "LX R0,DP0+R1", "ADD R0,R5", "XRET"}, {}},
    // Register pairs on Cxxx chips.
    {"a pair copy is one 32-bit move on Cxxx chips",
     {"LXS R2,BP-2", "LXS R3,BP-3", "LW R4,R2", "LW R5,R3", "LW R0,R4", "ADD R0,R5", "XRET"}, {}, true},
    {"elsewhere its halves are copies like any other",
     {"LXS R2,BP-2", "LXS R3,BP-3", "LW R4,R2", "LW R5,R3", "LW R0,R4", "ADD R0,R5", "XRET"},
     {"_f", "LXS R2,BP-2", "LXS R3,BP-3", "LW R0,R2", "ADD R0,R3", "XRET"}},
};
// clang-format on

TEST(OptimRegisterCopies, CopiesGoWhereRenamingIsSafe) {
    // The checks in the loop are not fatal, so a failing case does not keep the later ones from
    // running.
    for (const CopyCase& c : CopyCases) {
        SCOPED_TRACE(c.name);
        const Lines input = CompilerText(c.before, CopiesExternals);
        // Just the one step is selected, so a changed line comes from the copy removal and not
        // from another step of level 4.
        const PassRun run = RunSteps(input, {.level = 4, .cxxx = c.cxxx, .steps = {PassId::RegisterCopies}});
        // Compares the joined bodies as one text. ExpectedBody gets the original body too, because
        // an empty expectation stands for no change.
        EXPECT_EQ(Joined(run.body), Joined(ExpectedBody(c.before, c.after)));
        // Keeping a copy is a normal outcome, so the cases that stay as they are must not produce
        // a diagnostic either.
        EXPECT_EQ(run.diagnostics, Lines());
        // Runs on the whole output, not just the body, and checks the behaviour apart from the
        // expected text, so a wrong expectation cannot pass unnoticed. The chip has to agree with
        // the flag given to the pass, or the bench would judge the code for another processor.
        ExpectSound("copies", input, run.output, {.chip = c.cxxx ? "QORC220" : "QORA420"});
    }
}

TEST(OptimRegisterCopies, QoroptimRunsThePassAlone) {
    // Both spellings have to select the pass. The loop expects the same result from each.
    for (const char* name : {"RegisterCopies", "register-copies"}) {
        SCOPED_TRACE(name);
        const ProgramResult run = RunPassAlone(name);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        // This spelling is looked for whichever name was asked for, so the output must use it for
        // both.
        EXPECT_NE(run.output.find("register-copies"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace qor::test
