// The preview's points and read-out; see PlotPoints.h.
#include "tools/tables/PlotPoints.h"

#include "tools/tables/NumberText.h"
#include "tools/tables/TableSamples.h"

#include <algorithm>
#include <cmath>

namespace qor {

// Turns a compiled formula into pixel positions for a curve, and one mouse column into a text.
// Both map columns linearly onto the x range, but the curve divides by width - 1 to put its last
// column on x end, while the read-out divides by width or picks a sample index first. The read-out
// takes its y from TableFunction.
std::vector<std::pair<int, int>> PlotPoints(const Formula& formula, const TableFormat& format, double xStart,
                                            double xEnd, int width, int height) {
    std::vector<std::pair<int, int>> points;
    if (!formula.Valid() || width < 2 || height < 1)
        return points;
    const double half = height / 2.0;
    for (int c = 0;; c += 2) {
        // Width 6 gives columns 0, 2, 4, 5 and width 5 gives 0, 2, 4; the minimum makes the exit
        // test below certain to be met.
        const int column = std::min(c, width - 1);
        const double x = xStart + column * (xEnd - xStart) / (width - 1);
        const double y = half - std::ldexp(formula.Evaluate(x), -format.integerBits) * half;
        // At height 100 a normalised 0.5 gives row 25, and -1 gives 100, clamped to 99.
        const double clamped = std::isnan(y) ? half : std::clamp(y, 0.0, height - 1.0);
        points.emplace_back(column, static_cast<int>(clamped));
        if (column == width - 1)
            break;
    }
    return points;
}

std::string PlotReadout(const Formula& formula, const TableFormat& format, double xStart, double xEnd, unsigned steps,
                        int mouseX, int width) {
    if (width <= 0)
        return {};
    std::string text;
    double x;
    if (steps >= 2) {
        // Multiplied in 64 bits because 1048576 steps at column 5000 exceed 32 bits. With 128
        // steps and width 256, column 10 gives sample 5.
        const unsigned n = static_cast<unsigned>(static_cast<uint64_t>(steps) * static_cast<unsigned>(mouseX) /
                                                 static_cast<unsigned>(width));
        x = xStart + (xEnd - xStart) * n / (steps - 1);
        text = "#" + std::to_string(n) + ":";
    } else {
        x = xStart + (xEnd - xStart) * mouseX / width;
    }
    text += FixedText(x, 2);
    const TableFunction y(formula, format, xStart, xEnd);
    if (formula.Valid() && x >= std::min(xStart, xEnd) && x <= std::max(xStart, xEnd))
        text += "/" + FixedText(y.Normalised(x), 6);
    return text;
}

} // namespace qor
