// The table helper's samples: a formula of x sampled at `steps` evenly spaced points from x start
// to x end, each converted to the chosen format, optionally with the delta to the next point.
// Before anything is written the request is checked as the dialog checks it, with the messages
// the user sees.
#pragma once
#include "tools/tables/Formula.h"
#include "tools/tables/TableFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// What the dialog's fields hold.
struct TableRequest {
    std::string formula;
    std::string xStartText = "0.0";
    std::string xEndText = "1.0";
    std::string stepsText = "128";
    std::string symbol; // empty: made from the formula
    int format = 2;
    bool valueDeltaPairs = false;
};

// A formula normalised by a format over a range: f(x) / 2^I (raw formats f(x)), 0 when the
// formula is invalid or x lies outside [x start, x end].
class TableFunction {
public:
    TableFunction(const Formula& formula, const TableFormat& format, double xStart, double xEnd)
        : formula_(formula), format_(format), xStart_(xStart), xEnd_(xEnd) {}
    double operator()(double x) const;
    // The same without the upper end of the range: the delta of the last sample looks beyond it.
    double FromStart(double x) const;
    double Normalised(double x) const;

private:
    const Formula& formula_;
    const TableFormat& format_;
    double xStart_, xEnd_;
};

struct TableData {
    std::string symbol;
    unsigned steps = 0;
    double xStart = 0, xEnd = 0;
    double yStart = 0, yEnd = 0; // the normalised values at both ends, for the head comment
    std::vector<int64_t> values;
    std::vector<int64_t> deltas; // empty without value/delta pairs
};

// The most samples one table takes.
inline constexpr unsigned MaxTableSteps = 1u << 20;

// The symbol made from a formula: every character but a letter, digit or '_' becomes '_'.
std::string DefaultTableSymbol(const std::string& formula);

// An x bound field: its constant formula's value, 0 when empty or invalid.
double TableBoundValue(const std::string& text);

// Checks the request and samples it. False with the message and its caption when a check fails.
bool BuildTable(const TableRequest& request, TableData& data, std::string& message, std::string& caption);

} // namespace qor
