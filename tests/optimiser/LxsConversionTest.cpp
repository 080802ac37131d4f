// The frame accesses through R3 on functions built by hand: one region that asks for the
// conversion, its base and threshold, and what makes R3 load again.
#include "optimiser/LxsConversion.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// The count is compared with the threshold of 2 in the loop below, so a case left at the defaults
// reaches it and the case with a count of 1 stays below it. The count is given by hand and need
// not match the accesses in the lines.
struct LxsConversionCase {
    const char* what;
    std::vector<std::string> before;
    // Empty: unchanged.
    std::vector<std::string> after = {};
    // The region's frame window.
    int base = -3;
    int count = 2;
    // Registers read after every line.
    RegisterMask needed = 0;
};

TEST(LxsConversion, FrameAccessesGoThroughR3) {
    // R3 holds BP plus the base, so with base -3 the access BP-2 becomes offset -2 - (-3) = 1,
    // written DP0+R3+1. BP-30 lies 27 below the base and is reached by moving R3 with ADI R3,-27,
    // after which the offset is 0. A call, a load into R3 and a label each end what is known of
    // R3, so the next access loads it again.
    const std::vector<LxsConversionCase> cases = {
        {"accesses within the window",
         {"_f", "LXS R0,BP-3", "STXS R0,BP-2", "XRET"},
         {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3", "$STX R0,DP0+R3+1", "XRET"}},
        {"fewer accesses than the threshold", {"_f", "LXS R0,BP-3", "STXS R0,BP-2", "XRET"}, {}, -3, 1},
        {"R3 still read by the code", {"_f", "LXS R0,BP-3", "STXS R0,BP-2", "XRET"}, {}, -3, 2, RegisterBit(3)},
        {"a call in between",
         {"_f", "LXS R0,BP-3", "XCALL _g", "LXS R1,BP-3", "XRET"},
         {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3", "XCALL _g", "$LWBPADI R3,-3", "$LX R1,DP0+R3", "XRET"}},
        {"an access outside the window moves R3",
         {"_f", "LXS R0,BP-3", "LXS R1,BP-30", "XRET"},
         {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3", "ADI R3,-27", "$LX R1,DP0+R3", "XRET"}},
        {"a load into R3 itself",
         {"_f", "LXS R3,BP-3", "LXS R0,BP-2", "XRET"},
         {"_f", "$LWBPADI R3,-3", "$LX R3,DP0+R3", "$LWBPADI R3,-3", "$LX R0,DP0+R3+1", "XRET"}},
        {"a label where paths join",
         {"_f", "LXS R0,BP-3", "L1", "LXS R1,BP-2", "XRET"},
         {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3", "L1", "$LWBPADI R3,-3", "$LX R1,DP0+R3+1", "XRET"}},
    };
    const int threshold = 2;
    for (const LxsConversionCase& c : cases) {
        test::HandBuiltFunction hand(c.before);
        Region region;
        region.lxsRewrite = true;
        region.lxsCount = c.count;
        region.lxsBase = c.base;
        hand.function.regions.push_back(region);
        // The mask stands for every line, so RegisterBit(3) makes R3 needed throughout and leaves
        // the pass no place to overwrite it.
        hand.context.needed = c.needed;
        ConvertLxs(hand.function, hand.facts, hand.context, threshold);
        EXPECT_EQ(test::HandBuiltTexts(hand.function), c.after.empty() ? c.before : c.after) << c.what;
        // An empty result list also means that the function must not be marked as modified, so a
        // pass that sets the flag without changing a line fails here.
        EXPECT_EQ(hand.function.modified, !c.after.empty()) << c.what;
    }
}

TEST(LxsConversion, ALockedAccessStays) {
    test::HandBuiltFunction hand({"_f", "LXS R0,BP-3", "LXS R1,BP-2", "XRET"});
    hand.function.lines[1].locked = true;
    Region region;
    region.lxsRewrite = true;
    region.lxsCount = 2;
    region.lxsBase = -3;
    hand.function.regions.push_back(region);
    // The threshold of 1 is below the region's count of 2, so the lock alone decides which access
    // keeps its form.
    ConvertLxs(hand.function, hand.facts, hand.context, 1);
    EXPECT_EQ(test::HandBuiltTexts(hand.function),
              (std::vector<std::string>{"_f", "LXS R0,BP-3", "$LWBPADI R3,-3", "$LX R1,DP0+R3+1", "XRET"}));
    // The liveness was told where the load of the frame base waits.
    EXPECT_EQ(hand.context.waitingFrameBaseLoads, std::vector<int>{2});
}

} // namespace
} // namespace qor
