// XPUSH/XPUSHI rewriting: each case runs the pass alone over a small function; the result is the
// expected body and passes the test bench, whose interpreter compares the X stack and the
// hardware stack as well as the registers, so an unbalanced rewrite fails there.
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

// One case: the body handed to the pass and the body it must leave. `before` omits the function's
// own label, while a non-empty `after` spells it out as "_f", because it lists the whole body.
struct XPushCase {
    const char* name;
    Lines before;
    // Empty: the body stays as it is.
    Lines after;
    // When set, the pass may not leave XPUSHI in place: "XPUSHI 1234" has to become "LI R7,1234"
    // and "XPUSH R7", and a constant in a register must not be turned into an immediate push.
    bool emulateLxs = false;
};

// Declarations put before each body. The two callees differ in effect: pushes ahead of _g may be
// rewritten, those ahead of ___trace_entryC must stay.
const Lines XPushExternals = {"\tEXTRN\t_g", "\tEXTRN\t___trace_entryC"};

// clang-format off
const XPushCase XPushCases[] = {
    {"an immediate pushed twice is loaded once into the highest free register",
     {"XPUSHI 5", "XPUSHI 5", "XCALL _g", "XRET"},
     {"_f", "LI R7,5", "XPUSH R7", "XPUSH R7", "XCALL _g", "XRET"}},
    {"a trace call keeps its immediates",
     {"XPUSHI 5", "XPUSHI 5", "XCALL ___trace_entryC", "XRET"}, {}},
    {"an address relative to the push is never moved",
     {"XPUSHI $+6", "XPUSHI $+6", "XCALL _g", "XRET"}, {}},
    {"pushes after the last call of a region are not touched",
     {"XPUSHI 5", "XPUSHI 5", "XCALL _g", "XPUSHI 7", "XPUSHI 7", "XRET"},
     {"_f", "LI R7,5", "XPUSH R7", "XPUSH R7", "XCALL _g", "XPUSHI 7", "XPUSHI 7", "XRET"}},
    {"a register pushed with the value another holds is pushed from that one",
     {"LI R4,300", "LW R5,R4", "XPUSH R5", "XCALL _g", "XRET"},
     {"_f", "LI R4,300", "LW R5,R4", "XPUSH R4", "XCALL _g", "XRET"}},
    {"a constant loaded only to be pushed is pushed as an immediate",
     {"LI R4,300", "XPUSH R4", "XCALL _g", "XRET"},
     {"_f", "XPUSHI 300", "XCALL _g", "XRET"}},
    {"a constant read again after its push keeps its load",
     {"LI R4,300", "XPUSH R4", "LW R0,R4", "XCALL _g", "XRET"}, {}},
    {"an immediate is pushed from the register a later LI loads with it",
     {"XPUSHI 9", "LI R5,9", "ADD R0,R5", "XCALL _g", "XRET"},
     {"_f", "LI R5,9", "XPUSH R5", "ADD R0,R5", "XCALL _g", "XRET"}},
    {"no earlier load of a register whose old value is read in between",
     {"XPUSHI 9", "ADD R0,R5", "LI R5,9", "ADD R0,R5", "XCALL _g", "XRET"}, {}},
    {"an immediate some register holds is pushed from it",
     {"LI R4,9", "ADD R0,R4", "XPUSHI 9", "XCALL _g", "XRET"},
     {"_f", "LI R4,9", "ADD R0,R4", "XPUSH R4", "XCALL _g", "XRET"}},
    // Chips without immediate pushes.
    {"without immediate pushes an immediate goes through a free register",
     {"XPUSHI 1234", "XCALL _g", "XRET"},
     {"_f", "LI R7,1234", "XPUSH R7", "XCALL _g", "XRET"}, true},
    {"without a free register R0 is saved around the push",
     {"XPUSHI 1234", "XPUSH R0", "XPUSH R1", "XPUSH R2", "XPUSH R3", "XPUSH R4", "XPUSH R5", "XPUSH R6",
      "XPUSH R7", "XCALL _g", "XRET"},
     {"_f", "PUSH R0", "LI R0,1234", "XPUSH R0", "POP R0", "XPUSH R0", "XPUSH R1", "XPUSH R2", "XPUSH R3",
      "XPUSH R4", "XPUSH R5", "XPUSH R6", "XPUSH R7", "XCALL _g", "XRET"}, true},
    {"without immediate pushes no constant becomes one",
     {"LI R4,300", "XPUSH R4", "XCALL _g", "XRET"}, {}, true},
};
// clang-format on

TEST(OptimXPush, PushesAreRewrittenAsExpectedAndAreSound) {
    for (const XPushCase& c : XPushCases) {
        SCOPED_TRACE(c.name);
        const Lines input = CompilerText(c.before, XPushExternals);
        // XPush is the only step requested, so a change in the body can be put down to this pass
        // and not to a neighbour tidying up after it.
        const PassRun run = RunSteps(input, {.level = 4, .emulateLxs = c.emulateLxs, .steps = {PassId::XPush}});
        // Joining the lines first makes a failure print both bodies whole. For a case with an
        // empty `after`, the expectation is built from `before`, so an unwanted rewrite fails here
        // too.
        EXPECT_EQ(Joined(run.body), Joined(ExpectedBody(c.before, c.after)));
        EXPECT_EQ(run.diagnostics, Lines());
        // The text comparison only shows that the table was met. This check also catches an
        // expected body that is itself wrong, since it compares the behaviour of input and output.
        ExpectSound("xpush", input, run.output);
    }
}

// Covers the way from the pass's name to its run in the program, which the table test above
// bypasses by using PassId directly. Exit status 0 alone is not enough, so the output is searched
// as well.
TEST(OptimXPush, QoroptimRunsThePassAlone) {
    const ProgramResult run = RunPassAlone("XpushRewrite");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("XpushRewrite region"), std::string::npos) << run.output;
    // Here npos is the wanted result: the words must be absent, whereas the line before needs its
    // text to be present.
    EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
}

} // namespace
} // namespace qor::test
