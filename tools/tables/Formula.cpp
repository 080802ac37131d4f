// Compiled formulas; see Formula.h.
#include "tools/tables/Formula.h"

#include "common/Expression.h"
#include "common/TextHelpers.h"

#include <cmath>

namespace qor {

namespace {

// Compiles expression text into a buffer inside the object and evaluates that block on demand.
// Compile has to succeed before Evaluate gives anything but NaN, and each new Compile discards the
// earlier result. block_ points into code_, so a copied object would point into the original's
// buffer.
void IgnoreError(ExContext*, const char*) {}

// The scanner hands names in upper case; "x" matches "X" and "x".
int CompareNoCase(const char* name, const char* text) {
    for (; *name && *text; ++name, ++text)
        if (AsciiToUpper(*name) != AsciiToUpper(*text))
            return 1;
    // At least one text has ended here, so "x" against "xy" still counts as different; 0 means
    // equal.
    return *name != *text;
}

const char* const VariableNames[1] = {"x"};

} // namespace

bool Formula::Compile(const std::string& text) {
    text_ = text;
    valid_ = false;
    // Cleared before parsing, so a failed compile cannot leave the previous formula's block in
    // use.
    block_ = nullptr;
    blockSize_ = 0;
    if (text.empty())
        return false;
    ExContext context{};
    context.code = code_;
    context.codeSize = sizeof code_;
    context.constants = constants_;
    context.constantCapacity = 50;
    context.source = text_.c_str();
    context.errorCallback = IgnoreError;
    if (withX_) {
        context.names = const_cast<const char**>(VariableNames);
        context.compareNames = CompareNoCase;
        context.nameCapacity = 1;
        context.nameCount = 1;
    }
    if (ExParse(&context) != 1 || context.codeUsed <= 0)
        return false;
    // The block begins codeFree bytes into code_, known only after parsing.
    block_ = code_ + context.codeFree;
    blockSize_ = context.codeUsed;
    valid_ = true;
    return true;
}

double Formula::Evaluate(double x) const {
    if (!valid_)
        return std::nan("");
    double variables[1] = {x};
    return ExEvaluate(block_, blockSize_, variables, withX_ ? 1 : 0);
}

std::optional<double> EvaluateConstantFormula(const std::string& text) {
    Formula formula(false);
    if (!formula.Compile(text))
        return std::nullopt;
    return formula.Evaluate(0.0);
}

} // namespace qor
