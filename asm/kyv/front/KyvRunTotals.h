// The totals of a Kyv build that the build reads afterwards: the code size pass 1 counted, the
// size of the final image, and how many runs it took.
#pragma once
#include <cstdint>

namespace qor {

struct KyvRunTotals {
    int32_t pass1CodeSize = 0;
    int32_t finalCodeSize = 0;
    int runCount = 0;
};

} // namespace qor
