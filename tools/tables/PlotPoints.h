// The table helper's preview: the formula's curve as pixel points for a plot of the given size,
// and the read-out shown where the mouse is.
#pragma once
#include "tools/tables/Formula.h"
#include "tools/tables/TableFormat.h"

#include <string>
#include <utility>
#include <vector>

namespace qor {

// Columns 0, 2, 4, ... and the last; y is h/2 - f(x)/2^I * h/2 (raw values are divided too),
// clamped into the plot; a value that is not a number sits on the axis.
std::vector<std::pair<int, int>> PlotPoints(const Formula& formula, const TableFormat& format, double xStart,
                                            double xEnd, int width, int height);

// The text at mouse column mouseX: "#n:x" with the sample index for 2 or more steps, else "x",
// x with two decimals, then "/y" of the sample when the formula is valid and x lies in range.
std::string PlotReadout(const Formula& formula, const TableFormat& format, double xStart, double xEnd, unsigned steps,
                        int mouseX, int width);

} // namespace qor
