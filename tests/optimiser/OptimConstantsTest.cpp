// Constants folded into the lines that use them: LI offsets moved into LX/STX displacements,
// and an LI used once by a compare, addition, AND or OR merged into its immediate form. Small
// bodies before and after each pass alone; every result must assemble clean and behave like
// its input.
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

using P = PassId;

// Drives two folding passes from one table, a single pass for each row. Rows that fold are mixed
// with rows that must stay, for instance because an offset is too large, the register is read
// again later, or a second compare uses the same constant. The test wraps the body as compiler
// text, compares the result with the expected body, assembles it, and finally runs it against the
// input.
struct ConstantCase {
    const char* name;
    // LiLxStx folds only while offset and displacement together stay within 15. LI R2,_a+3 with
    // STX R0,DP0+R2+2 gives a displacement of 5, but LI R1,_a+2 with LX R4,DP0+R1+14 would need
    // 16, so that load keeps its offset, and so does the other access through it.
    P step;
    // For CompareImmediate the jumps after a compare matter. CMP R4,R1 can become CPI R1,5 when
    // only JZ or JNZ follows, since equality does not depend on the order of the operands. A JC
    // after it does depend on the order, so the compare then stays.
    std::vector<std::string> before;
    // Empty: the body stays as it is.
    std::vector<std::string> after;
};

// Every row gets all four declarations, used or not. A row with a new outside symbol needs it
// added here, because the output must assemble without a message.
const std::vector<std::string> ConstantsExternals = {"\tEXTRN\t_a", "\tEXTRN\t_b", "\tEXTRN\t_c", "\tEXTRN\t_g"};

// clang-format off
const ConstantCase ConstantCases[] = {
    {"two offsets of one object share one address load", P::LiLxStx,
     {"LI R1,_a+2", "LX R0,DP0+R1", "LI R1,_a+4", "LX R4,DP0+R1", "ADD R0,R4", "XRET"},
     {"_f", "LI R1,_a", "LX R0,DP0+R1+2", "LX R4,DP0+R1+4", "ADD R0,R4", "XRET"}},
    {"a displacement adds to the offset", P::LiLxStx,
     {"LI R2,_a+3", "LX R0,DP0+R2", "STX R0,DP0+R2+2", "XRET"},
     {"_f", "LI R2,_a", "LX R0,DP0+R2+3", "STX R0,DP0+R2+5", "XRET"}},
    {"an offset of 16 is not folded", P::LiLxStx,
     {"LI R1,_a+16", "LX R0,DP0+R1", "LX R4,DP0+R1+1", "ADD R0,R4", "XRET"}, {}},
    {"a symbol without offset is not folded", P::LiLxStx,
     {"LI R1,_a", "LX R0,DP0+R1", "LX R4,DP0+R1+1", "ADD R0,R4", "XRET"}, {}},
    {"a load into R4 is not folded", P::LiLxStx,
     {"LI R4,_a+2", "LW R1,R4", "LX R0,DP0+R1", "LX R5,DP0+R1+1", "ADD R0,R5", "XRET"}, {}},
    {"an access beyond 15 keeps its load; what was folded before stays", P::LiLxStx,
     {"LI R2,_b+1", "LX R5,DP0+R2", "LX R6,DP0+R2+1", "LI R2,_c", "LX R7,DP0+R2", "LI R1,_a+2", "LX R0,DP0+R1",
      "LX R4,DP0+R1+14", "ADD R0,R4", "ADD R0,R5", "ADD R0,R6", "ADD R0,R7", "XRET"},
     {"_f", "LI R2,_b", "LX R5,DP0+R2+1", "LX R6,DP0+R2+2", "LI R2,_c", "LX R7,DP0+R2", "LI R1,_a+2", "LX R0,DP0+R1",
      "LX R4,DP0+R1+14", "ADD R0,R4", "ADD R0,R5", "ADD R0,R6", "ADD R0,R7", "XRET"}},
    {"one indexed access is not enough", P::LiLxStx,
     {"LI R1,_a+2", "LX R0,DP0+R1", "XRET"}, {}},
    {"a call separates the stretches", P::LiLxStx,
     {"LI R1,_a+2", "LX R0,DP0+R1", "LX R5,DP0+R1+1", "XPUSH R0", "XCALL _g", "XPOP R5", "LI R1,_a+2",
      "LX R4,DP0+R1", "LX R6,DP0+R1+1", "ADD R4,R6", "LW R0,R4", "XRET"},
     {"_f", "LI R1,_a", "LX R0,DP0+R1+2", "LX R5,DP0+R1+3", "XPUSH R0", "XCALL _g", "XPOP R5", "LI R1,_a",
      "LX R4,DP0+R1+2", "LX R6,DP0+R1+3", "ADD R4,R6", "LW R0,R4", "XRET"}},
    {"the register stored as data stays", P::LiLxStx,
     {"LI R1,_a+2", "LX R0,DP0+R1", "STX R1,DP0+R2", "LX R4,DP0+R1+1", "ADD R0,R4", "XRET"}, {}},
    {"the register read after the stretch stays", P::LiLxStx,
     {"LI R1,_a+2", "LX R0,DP0+R1", "LX R4,DP0+R1+1", "L3", "ADD R0,R1", "XRET"}, {}},
    {"another register's reload leaves the first address in use", P::LiLxStx,
     {"LI R1,_a+2", "LI R2,_b+1", "LX R0,DP0+R1", "LX R4,DP0+R2", "LI R2,_c", "LX R5,DP0+R1", "ADD R0,R4",
      "ADD R0,R5", "LX R6,DP0+R2", "ADD R0,R6", "XRET"},
     {"_f", "LI R1,_a", "LI R2,_b", "LX R0,DP0+R1+2", "LX R4,DP0+R2+1", "LI R2,_c", "LX R5,DP0+R1+2", "ADD R0,R4",
      "ADD R0,R5", "LX R6,DP0+R2", "ADD R0,R6", "XRET"}},
    {"LI and CMP of the second operand merge into CPI", P::CompareImmediate,
     {"LI R4,300", "CMP R1,R4", "JZ L2", "LI R0,1", "L2", "XRET"}, {"_f", "CPI R1,300", "JZ L2", "LI R0,1", "L2", "XRET"}},
    {"an equality compare of the first operand changes sides", P::CompareImmediate,
     {"LI R4,5", "CMP R4,R1", "JNZ L2", "LI R0,1", "L2", "XRET"}, {"_f", "CPI R1,5", "JNZ L2", "LI R0,1", "L2", "XRET"}},
    {"a jump after the JZ keeps the compare", P::CompareImmediate,
     {"LI R4,5", "CMP R4,R1", "JZ L2", "JC L2", "LI R0,1", "L2", "XRET"}, {}},
    {"two uses keep the load", P::CompareImmediate,
     {"LI R4,5", "CMP R1,R4", "JZ L2", "CMP R2,R4", "JZ L2", "LI R0,1", "L2", "XRET"}, {}},
    {"a register variable is never taken", P::CompareImmediate,
     {"LI R2,5", "CMP R1,R2", "JZ L2", "LI R0,1", "L2", "XRET"}, {}},
    {"ADD, AND and OR take their immediate forms", P::CompareImmediate,
     {"LI R4,7", "ADD R0,R4", "LI R5,12", "AND R0,R5", "LI R6,1", "OR R0,R6", "XRET"},
     {"_f", "ADI R0,7", "ANI R0,12", "ORI R0,1", "XRET"}},
    {"a load of R0 before the return stays", P::CompareImmediate,
     {"LXS R1,BP+2", "LI R0,5", "ADD R1,R0", "STXS R1,BP+2", "XRET"}, {}},
    {"a register a jump's target still reads stays", P::CompareImmediate,
     {"LI R4,5", "CMP R1,R4", "JNZ L2", "LI R0,1", "SJMP L3", "L2", "LW R0,R4", "L3", "XRET"}, {}},
};
// clang-format on

TEST(OptimConstants, PassesAloneGiveTheirExpectedBodies) {
    for (const ConstantCase& c : ConstantCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> input = CompilerText(c.before, ConstantsExternals);
        // Only the step is set; level and scope keep the defaults of the run options.
        const PassRun run = RunSteps(input, {.steps = {c.step}});
        // An empty expected list is replaced by the unchanged body, so refusing rows need only
        // their input.
        const std::vector<std::string> expected = ExpectedBody(c.before, c.after);
        EXPECT_EQ(Joined(run.body), Joined(expected));
        EXPECT_EQ(run.diagnostics, std::vector<std::string>());
        // Any message from the assembler fails the row, and the whole output is printed with it.
        // This catches a displacement or immediate form the assembler does not take.
        EXPECT_EQ(AssemblerMessages(ScratchFolder("constants"), "constants.s", run.output), std::vector<std::string>())
            << Joined(run.output);
        // The result is compared with the input and not with the table, so a fold that loses an
        // offset fails even if the expected body has the same mistake.
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, std::vector<std::string>());
    }
}

} // namespace
} // namespace qor::test
