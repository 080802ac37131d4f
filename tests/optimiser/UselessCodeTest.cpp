// The removal of useless code on functions built by hand: which jumps, results, compares and
// products go, and what keeps them.
#include "optimiser/UselessCode.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct UselessCodeCase {
    const char* what;
    std::vector<std::string> before;
    // Empty: unchanged.
    std::vector<std::string> after;
    // Registers read after every line.
    RegisterMask needed = 0;
    bool carryUsed = false;
};

TEST(UselessCode, RemovesWhatNothingTakes) {
    const std::vector<UselessCodeCase> cases = {
        {"a conditional jump to the next line", {"_f", "JZ L1", "L1", "XRET"}, {"_f", "L1", "XRET"}},
        {"a jump to the next line", {"_f", "SJMP L1", "L1", "XRET"}, {"_f", "L1", "XRET"}},
        {"a conditional jump beside an SJMP to the same place",
         {"_f", "JZ L2", "SJMP L2", "L1", "L2", "XRET"},
         {"_f", "SJMP L2", "L1", "L2", "XRET"}},
        {"a conditional jump to an SJMP that goes where the next SJMP goes",
         {"_f", "JZ L1", "SJMP L2", "L1", "SJMP L2", "L3", "XRET"},
         {"_f", "SJMP L2", "L1", "SJMP L2", "L3", "XRET"}},
        {"a conditional jump to an SJMP that goes elsewhere",
         {"_f", "JZ L1", "SJMP L2", "L1", "SJMP L3", "L2", "XRET"},
         {}},
        // Both the jump and then the compare before it go.
        {"a compare nobody tests", {"_f", "CMP R0,R1", "SJMP L1", "L1", "XRET"}, {"_f", "L1", "XRET"}},
        {"a compare whose flags a later line reads",
         {"_f", "CMP R0,R1", "SJMP L1", "L1", "XRET"},
         {"_f", "CMP R0,R1", "L1", "XRET"},
         0,
         true},
        {"a compare a conditional jump right after tests",
         {"_f", "CMP R0,R1", "JZ L1", "LI R0,1", "L1", "XRET"},
         {},
         RegisterBit(0)},
        {"results nobody reads", {"_f", "LI R0,5", "LW R1,R2", "XRET"}, {"_f", "XRET"}},
        {"a result read later", {"_f", "LI R0,5", "XRET"}, {}, RegisterBit(0)},
        {"an addition whose carry a later line reads", {"_f", "ADD R0,R1", "XRET"}, {}, 0, true},
        {"an addition nobody reads", {"_f", "ADD R0,R1", "XRET"}, {"_f", "XRET"}},
        // The index register moves on: the line does more than its result.
        {"a load that post-increments its index", {"_f", "LX R0,DP0+R1++", "XRET"}, {}},
        {"a product nobody takes", {"_f", "MUL R0,R1", "XRET"}, {"_f", "XRET"}},
        {"a product taken from R7", {"_f", "MUL R0,R1", "XRET"}, {}, RegisterBit(7)},
        // Removed lines leave the function together at the end; a later line's neighbours are
        // those still left.
        {"two jumps to the next line, one above the other",
         {"_f", "JZ L1", "JNZ L1", "L1", "XRET"},
         {"_f", "L1", "XRET"}},
        {"a compare whose next line is a label once the lines between have gone",
         {"_f", "CMP R0,R1", "LI R2,1", "SJMP L1", "L1", "XRET"},
         {"_f", "L1", "XRET"}},
        {"removals up to a label on the last line", {"_f", "LI R0,1", "JZ L1", "L1"}, {"_f", "L1"}},
        // The walk stops before the first line, which is the function's label in compiler output.
        {"the first line stays", {"LI R0,5", "XRET"}, {}},
    };
    for (const UselessCodeCase& c : cases) {
        test::HandBuiltFunction hand(c.before);
        hand.context.needed = c.needed;
        hand.context.carryUsed = c.carryUsed;
        RemoveUselessCode(hand.function, hand.facts, hand.context);
        EXPECT_EQ(test::HandBuiltTexts(hand.function), c.after.empty() ? c.before : c.after) << c.what;
        EXPECT_EQ(hand.function.modified, !c.after.empty()) << c.what;
    }
}

TEST(UselessCode, KeepsProtectedAndLockedLines) {
    for (const bool locked : {false, true}) {
        test::HandBuiltFunction hand({"_f", "LI R0,5", "XRET"});
        (locked ? hand.function.lines[1].locked : hand.function.lines[1].isProtected) = true;
        RemoveUselessCode(hand.function, hand.facts, hand.context);
        EXPECT_EQ(test::HandBuiltTexts(hand.function), (std::vector<std::string>{"_f", "LI R0,5", "XRET"}))
            << (locked ? "locked" : "protected");
    }
}

} // namespace
} // namespace qor
