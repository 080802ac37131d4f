// Register parameters of $XCALL calls: each case runs the pass alone over a small function; the
// result is the expected body with the expected reports, and the output still assembles.
#include "optimiser/PassRegistry.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

struct ParameterCase {
    const char* name;
    Lines before;
    // Empty: the body stays as it is.
    Lines after;
    // The error reported at the call; empty: none.
    std::string error = {};
};

const char* const Foo01 = "$XCALL _foo$R0R1$R2R3R4R5R6R7";
const char* const Foo0 = "$XCALL _foo$R0$R1R2R3R4R5R6R7";

// clang-format off
const ParameterCase ParameterCases[] = {
    {"pushes of the parameter registers themselves go",
     {"LXS R1,BP-2", "LXS R0,BP-3", "XPUSH R1", "XPUSH R0", Foo01, "XRET"},
     {"_f", "LXS R1,BP-2", "LXS R0,BP-3", Foo01, "XRET"}},
    {"the producer of a pushed register loads the parameter register",
     {"LXS R4,BP-2", "XPUSH R4", Foo0, "XRET"},
     {"_f", "LXS R0,BP-2", Foo0, "XRET"}},
    {"an immediate becomes a load of the parameter register",
     {"XPUSHI 5", "LXS R4,BP-2", "STXS R4,BP-3", Foo0, "XRET"},
     {"_f", "LI R0,5", "LXS R4,BP-2", "STXS R4,BP-3", Foo0, "XRET"}},
    {"an immediate for a busy register travels on the hardware stack",
     {"XPUSHI 5", "LW R4,R0", "STXS R4,BP-2", Foo0, "XRET"},
     {"_f", "LI R7,5", "PUSH R7", "LW R4,R0", "STXS R4,BP-2", "POP R0", Foo0, "XRET"}},
    {"two values on the hardware stack come back in parameter order",
     {"XPUSHI 5", "XPUSHI 6", "LW R4,R0", "ADD R4,R1", "STXS R4,BP-2", Foo01, "XRET"},
     {"_f", "LI R6,5", "PUSH R6", "LI R7,6", "PUSH R7", "LW R4,R0", "ADD R4,R1", "STXS R4,BP-2", "POP R0",
      "POP R1", Foo01, "XRET"}},
    {"a pushed register still read after the push goes by the hardware stack",
     {"LXS R4,BP-2", "XPUSH R4", Foo0, "LW R0,R4", "XRET"},
     {"_f", "LXS R4,BP-2", "PUSH R4", "POP R0", Foo0, "LW R0,R4", "XRET"}},
    {"a producer whose parameter register is loaded in between is not renamed",
     {"LXS R4,BP-2", "LI R0,9", "STXS R0,BP-3", "XPUSH R4", Foo0, "XRET"},
     {"_f", "LXS R4,BP-2", "LI R0,9", "STXS R0,BP-3", "PUSH R4", "POP R0", Foo0, "XRET"}},
    {"an odd-length list ignores its last character",
     {"XPUSH R0", "$XCALL _foo$R0R$R1R2R3R4R5R6R7", "XRET"},
     {"_f", "$XCALL _foo$R0R$R1R2R3R4R5R6R7", "XRET"}},
    {"a callee without register lists takes no pushes",
     {"XPUSHI 5", "$XCALL _g", "XRET"}, {}, "Function: g has too many parameters"},
    {"one push too many",
     {"XPUSHI 5", "XPUSHI 6", Foo0, "XRET"}, {}, "Function: foo has too many parameters"},
    {"one push too few",
     {"XPUSHI 5", Foo01, "XRET"}, {}, "Function: _foo has not enough parameters"},
};
// clang-format on

TEST(OptimCallParameters, PushesBecomeParameterRegisters) {
    for (const ParameterCase& c : ParameterCases) {
        SCOPED_TRACE(c.name);
        const Lines input = CompilerText(c.before);
        const PassRun run = RunSteps(input, {.level = 4, .steps = {PassId::CallParameters}});
        EXPECT_EQ(Joined(run.body), Joined(ExpectedBody(c.before, c.after)));
        const Lines errors = c.error.empty() ? Lines() : Lines{"!E t.c(1): " + c.error};
        EXPECT_EQ(run.diagnostics, errors);
        // Written as the write phase does, with the $XCALL lowered for the assembler.
        const PassRun written = RunSteps(input, {.level = 4, .steps = {PassId::CallParameters, PassId::LowerPseudo}});
        if (c.error.empty())
            ExpectSound("parameters", input, written.output);
    }
}

// The pass also runs with the optimiser switched off.
TEST(OptimCallParameters, RunsWithTheOptimiserOff) {
    const Lines before = {"LXS R4,BP-2", "XPUSH R4", Foo0, "XRET"};
    const PassRun run = RunSteps(CompilerText(before), {.level = 0, .steps = {}});
    EXPECT_EQ(Joined(run.body), Joined({"_f", "LXS R0,BP-2", "LCALL _foo$R0$R1R2R3R4R5R6R7", "XRET"}));
}

} // namespace
} // namespace qor::test
