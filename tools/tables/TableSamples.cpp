// The table helper's samples; see TableSamples.h.
#include "tools/tables/TableSamples.h"

#include "tools/tables/ConvertSample.h"

#include <charconv>
#include <cmath>

namespace qor {

// Checks a table request and samples its formula into integers. BuildTable compiles the formula,
// evaluates the bounds and parses the step count in that order; the first failure sets message and
// caption and leaves data untouched. TableFunction then evaluates and normalises each point, and
// ConvertSample makes the integer. TableFunction holds references, so the formula and format must
// outlive it.
double TableFunction::Normalised(double x) const {
    const double value = formula_.Evaluate(x);
    return format_.raw ? value : std::ldexp(value, -format_.integerBits);
}

double TableFunction::operator()(double x) const {
    if (!formula_.Valid() || x < xStart_ || x > xEnd_)
        return 0.0;
    return Normalised(x);
}

double TableFunction::FromStart(double x) const {
    if (!formula_.Valid() || x < xStart_)
        return 0.0;
    return Normalised(x);
}

std::string DefaultTableSymbol(const std::string& formula) {
    std::string symbol = formula;
    for (char& c : symbol) {
        // Works byte by byte and keeps the length: "sin(x)*2" becomes "sin_x__2".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep)
            c = '_';
    }
    return symbol;
}

double TableBoundValue(const std::string& text) {
    return EvaluateConstantFormula(text).value_or(0.0);
}

bool BuildTable(const TableRequest& request, TableData& data, std::string& message, std::string& caption) {
    Formula formula(true);
    if (!formula.Compile(request.formula)) {
        message = "Expression not valid!";
        caption = "Error in Expression";
        return false;
    }
    const double xStart = TableBoundValue(request.xStartText);
    const double xEnd = TableBoundValue(request.xEndText);
    // Two empty or invalid bounds both evaluate to 0, so they are rejected here as well.
    if (xStart == xEnd) {
        message = "Start should differ from End!";
        caption = "Error in Expression";
        return false;
    }
    unsigned steps = 0;
    const char* first = request.stepsText.data();
    const char* last = first + request.stepsText.size();
    const auto parsed = std::from_chars(first, last, steps);
    // std::from_chars stops at the first non-digit, so the end check is what rejects "12a". Empty
    // text, a leading space or a number too large for unsigned fails through ec.
    if (parsed.ec != std::errc() || parsed.ptr != last || steps < 2) {
        message = "Number of Steps must be greater than one!";
        caption = "Error in Parameter";
        return false;
    }
    if (steps > MaxTableSteps) {
        message = "Number of Steps must not be greater than " + std::to_string(MaxTableSteps) + "!";
        caption = "Error in Parameter";
        return false;
    }
    const TableFormat& format = TableFormatAt(request.format);
    const TableFunction y(formula, format, xStart, xEnd);

    // Reset only after all checks have passed; the loop below appends, so old samples must be
    // gone.
    data = TableData{};
    data.symbol = request.symbol.empty() ? DefaultTableSymbol(request.formula) : request.symbol;
    data.steps = steps;
    data.xStart = xStart;
    data.xEnd = xEnd;
    data.yStart = y(xStart);
    data.yEnd = y(xEnd);
    // The step count is at least 2 here, so the divisor is never 0. Five steps from 0 to 1 give
    // 0.25.
    const double dx = (xEnd - xStart) / (steps - 1);
    data.values.reserve(steps);
    for (unsigned i = 0; i < steps; ++i) {
        // The last sample lies on x end itself: start + i * dx can land just above it by rounding.
        const double x = i + 1 == steps ? xEnd : xStart + i * dx;
        const double value = y(x);
        data.values.push_back(ConvertSample(value, format));
        // The delta is rounded from the unrounded difference, so value plus delta can differ by
        // one from the next stored value.
        if (request.valueDeltaPairs)
            data.deltas.push_back(ConvertSample(y.FromStart(x + dx) - value, format));
    }
    return true;
}

} // namespace qor
