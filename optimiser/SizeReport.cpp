// The size line of an optimised C file.
#include "optimiser/SizeReport.h"

#include "common/TextHelpers.h"

#include <cstdint>

namespace qor {

std::string SizeLineBefore(const std::string& file, int originalSize) {
    return "Optimizing " + QuoteIfContainsSpace(file) + " size= " + std::to_string(originalSize);
}

std::string SizeLineAfter(const std::string& file, int originalSize, int newSize, bool emulateLxs) {
    std::string line = SizeLineBefore(file, originalSize);
    // Leaves before the division below, which has no result for a zero divisor.
    if (originalSize == 0)
        return line;
    // Widened to 64 bits because the difference times 100 can overflow an int; 300 to 200 gives
    // -10000 / 300 = -33.
    const int64_t percent = (static_cast<int64_t>(newSize) - originalSize) * 100 / originalSize;
    line += " new size= " + std::to_string(newSize) + " [ ";
    if (emulateLxs)
        line += "EMUL ";
    // A minus comes from to_string itself; growth from 1000 to 1005 truncates to 0 and gets no
    // sign.
    if (percent > 0)
        line += "+";
    return line + std::to_string(percent) + "% ]";
}

} // namespace qor
