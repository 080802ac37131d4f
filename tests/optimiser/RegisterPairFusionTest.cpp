// The fusion of register pairs moved word by word into the 32-bit instructions of Cxxx chips, on
// functions built by hand.
#include "optimiser/RegisterPairFusion.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// An empty "after" stands for "unchanged", so a case can't expect a function with no lines left.
// "what" is printed when a case fails, which is how a failing row of the table is told from the
// others.
struct PairFusionCase {
    const char* what;
    std::vector<std::string> before;
    // Empty: unchanged.
    std::vector<std::string> after = {};
    // Registers read after every line.
    RegisterMask needed = 0;
};

TEST(RegisterPairFusion, PairsMovedWordByWordBecomeOneInstruction) {
    // DRn is the pair R2n and R2n+1, with the low word in the even register. So R4=65535 and R5=-2
    // are FFFF below FFFE, and FFFEFFFF is -65537, the number the DLI loads. RegisterBit(2) keeps
    // R2, half of DR1, in use after the copy: the DLXI must then still fill DR1, and the copy
    // becomes a DLR instead of vanishing.
    const std::vector<PairFusionCase> cases = {
        {"a pair of numbers within 16 bits", {"LI R0,5", "LI R1,0", "XRET"}, {"DLIS DR0,5", "XRET"}},
        {"a pair of zeros", {"LI R2,0", "LI R3,0", "XRET"}, {"DXOR DR1,DR1", "XRET"}},
        {"minus one in both words", {"LI R0,-1", "LI R1,-1", "XRET"}, {"DLIS DR0,-1", "XRET"}},
        {"a pair of numbers beyond 16 bits", {"LI R4,65535", "LI R5,-2", "XRET"}, {"DLI DR2,-65537", "XRET"}},
        // Two short loads are no longer than one DLIS.
        {"two short words", {"LI R2,1", "LI R3,2", "XRET"}},
        {"a copy of a pair", {"LW R0,R2", "LW R1,R3", "XRET"}, {"DLR DR0,DR1", "XRET"}},
        {"a copy of a pair loaded just before",
         {"DLXI DR1,DR2", "LW R0,R2", "LW R1,R3", "XRET"},
         {"DLXI DR0,DR2", "XRET"}},
        {"a copy of a pair loaded just before and read later",
         {"DLXI DR1,DR2", "LW R0,R2", "LW R1,R3", "XRET"},
         {"DLXI DR1,DR2", "DLR DR0,DR1", "XRET"},
         RegisterBit(2)},
        {"an indexed pair load takes a swap",
         {"LX R0,DP0+R1+1", "LX R1,DP0+R1", "XRET"},
         {"DLX DR0,DP0+R1", "SWAP DR0", "XRET"}},
        {"an indexed pair store stays", {"STX R2,DP1+R3+1", "STX R3,DP1+R3", "XRET"}},
        {"a frame pair load", {"LXS R0,BP-3", "LXS R1,BP-2", "XRET"}, {"DLXS DR0,BP-3", "XRET"}},
        {"a frame pair load from the higher register first", {"LXS R1,BP-2", "LXS R0,BP-3", "XRET"}},
        {"a load through a copied pair reads the original",
         {"DLR DR1,DR0", "DLXI DR2,DR1+2", "XRET"},
         {"DLXI DR2,DR0+2", "XRET"}},
        {"a load through a copied pair that is read later",
         {"DLR DR1,DR0", "DLXI DR2,DR1+2", "XRET"},
         {},
         RegisterBit(3)},
        {"a load through a copied pair with a register offset", {"DLR DR1,DR0", "DLXI DR2,DR1+R4", "XRET"}},
        {"the registers of a 32-bit compare", {"DCMP R0,R2", "XRET"}, {"DCMP DR0,DR1", "XRET"}},
    };
    for (const PairFusionCase& c : cases) {
        test::HandBuiltFunction hand(c.before, true);
        // The mask must be in place before the pass runs; it alone separates the two DLXI cases
        // that start from the same lines.
        hand.context.needed = c.needed;
        FuseRegisterPairs(hand.function, hand.facts, hand.context);
        EXPECT_EQ(test::HandBuiltTexts(hand.function), c.after.empty() ? c.before : c.after) << c.what;
    }
}

// R0, R2 and R5 belong to three different pairs, so no two of these loads can fuse and each
// address stays a single 16-bit load.
TEST(RegisterPairFusion, ASingleLoadOfAnAddressLocksItsLabel) {
    test::HandBuiltFunction hand({"LI R0,_c", "LI R2,L5", "LI R5,L6", "XRET"}, true);
    FuseRegisterPairs(hand.function, hand.facts, hand.context);
    // Comparing vectors also pins the order, that of the lines, and that no label is listed twice.
    EXPECT_EQ(hand.context.locked, (std::vector<std::string>{"_c", "L5", "L6"}));
}

} // namespace
} // namespace qor
