// The removal of unreachable code and empty statements on functions built by hand.
#include "optimiser/UnreachableCode.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// Unlike an empty "after", an empty "warnings" is taken literally: the pass must give none.
// "dollarLanding" counts lines of "before" from 0, label lines included.
struct UnreachableCase {
    const char* what;
    std::vector<std::string> before;
    // Empty: unchanged. Labels no line names are dropped first, so a label the case needs is
    // named by an LI.
    std::vector<std::string> after = {};
    std::vector<std::string> warnings = {};
    // The line every "$" jump lands on; -1: it cannot be told.
    int dollarLanding = -1;
};

// One removal can open the way to another: once the LI behind "SJMP L1" is gone, the jump stands
// right before L1 and goes too. The DJNZ stays because it changes R0 even when both ways lead to
// the same line.
TEST(UnreachableCode, RemovesWhatNoPathReaches) {
    const std::string emptyStatement = "Empty statement found, is this the intent?";
    const std::string removed = "Useless or unreachable code removed";
    const std::vector<UnreachableCase> cases = {
        {"a jump to the next line", {"_f", "SJMP L1", "L1", "XRET"}, {"_f", "L1", "XRET"}},
        {"a conditional jump to the next line", {"_f", "JZ L1", "L1", "XRET"}, {"_f", "L1", "XRET"}, {emptyStatement}},
        {"a DJNZ to the next line counts down", {"_f", "DJNZ R0,L1", "L1", "XRET"}},
        {"code between an SJMP and the next label",
         {"_f", "LI R1,L1", "SJMP L2", "LI R0,1", "L1", "LI R0,2", "L2", "XRET"},
         {"_f", "LI R1,L1", "SJMP L2", "L1", "LI R0,2", "L2", "XRET"},
         {removed}},
        {"the dead code and then the jump to the next line",
         {"_f", "SJMP L1", "LI R0,1", "L1", "XRET"},
         {"_f", "L1", "XRET"},
         {removed}},
        {"a return that cannot be reached",
         {"_f", "SJMP L1", "XRET", "L1", "XRET"},
         {"_f", "L1", "XRET"},
         {removed + " [function never returns]"}},
        {"a jump to an SJMP whose target is nearer",
         {"_f", "LI R1,L4", "L2", "LI R0,1", "JZ L1", "LI R0,2", "LI R0,3", "L1", "SJMP L2", "L4", "XRET"},
         {"_f", "LI R1,L4", "L2", "LI R0,1", "JZ L2", "LI R0,2", "LI R0,3", "L1", "SJMP L2", "L4", "XRET"}},
        {"a jump to an SJMP whose target is farther",
         {"_f", "LI R1,L4", "JZ L1", "LI R0,1", "L1", "SJMP L2", "L4", "LI R0,2", "L2", "XRET"}},
        {"code a relative jump of unknown landing may reach", {"_f", "JZ $+4", "SJMP L1", "LI R0,1", "L1", "XRET"}},
        {"code a relative jump lands in", {"_f", "JZ $+4", "SJMP L1", "LI R0,1", "L1", "XRET"}, {}, {}, 3},
        {"code a relative jump lands behind",
         {"_f", "JZ $+4", "SJMP L1", "LI R0,1", "L1", "XRET"},
         {"_f", "JZ $+4", "L1", "XRET"},
         {removed},
         5},
    };
    for (const UnreachableCase& c : cases) {
        test::HandBuiltFunction hand(c.before);
        hand.context.dollarLanding = c.dollarLanding;
        RemoveUnreachable(hand.function, {}, hand.context);
        EXPECT_EQ(test::HandBuiltTexts(hand.function), c.after.empty() ? c.before : c.after) << c.what;
        // Checked for unchanged functions as well, so a warning about code that was kept fails the
        // case.
        EXPECT_EQ(hand.context.warnings, c.warnings) << c.what;
    }
}

} // namespace
} // namespace qor
