// A fraction is stored times 2^47 in 64 bits, so a result must stay below 2^16 in magnitude;
// results beyond that, and the NaN and infinities of arguments outside a function's domain,
// are refused rather than saturated into a silently wrong value.
#include "asm/wyx/front/WyxMathFunctions.h"

#include "common/TextHelpers.h"

#include <cmath>

namespace qor {
namespace {

struct DoubleFunction {
    std::string_view name;
    double (*apply)(double);
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of the
// table; their double parameter selects the overload of the library function.
const DoubleFunction DoubleFunctions[] = {
    {"SIN", [](double x) { return std::sin(x); }},     {"COS", [](double x) { return std::cos(x); }},
    {"TAN", [](double x) { return std::tan(x); }},     {"LN", [](double x) { return std::log(x); }},
    {"LOG10", [](double x) { return std::log10(x); }}, {"EXP", [](double x) { return std::exp(x); }},
    {"ASIN", [](double x) { return std::asin(x); }},   {"ACOS", [](double x) { return std::acos(x); }},
    {"ATAN", [](double x) { return std::atan(x); }},   {"SINH", [](double x) { return std::sinh(x); }},
    {"COSH", [](double x) { return std::cosh(x); }},   {"TANH", [](double x) { return std::tanh(x); }},
    {"SQRT", [](double x) { return std::sqrt(x); }},
};

constexpr double FractionLimit = 0x1p16;
// The two ends of the range of a signed 48-bit word, to which SAT clamps.
constexpr int64_t SatHigh = (int64_t{1} << 47) - 1;
constexpr int64_t SatLow = -(int64_t{1} << 47);

} // namespace

WyxFunctionOutcome ApplyWyxFunction(std::string_view name, const WyxValue& argument, int fixedFormatBits,
                                    WyxValue& result) {
    const AsmValue& v = argument.value;
    for (const DoubleFunction& f : DoubleFunctions) {
        if (!StrEqualNoCase(name, f.name))
            continue;
        const double y = f.apply(v.ToDouble());
        // A NaN compares false with the limit and so needs the separate finite test. EXP(11),
        // about 59874, is accepted; EXP(12), about 162755, is OutOfRange. The limit itself is
        // refused too, because 2^16 times 2^47 is 2^63, one more than int64_t holds.
        if (!std::isfinite(y) || std::fabs(y) >= FractionLimit)
            return WyxFunctionOutcome::OutOfRange;
        result = WyxValue{AsmValue::FromDouble(y), argument.relocationClass};
        return WyxFunctionOutcome::Done;
    }
    if (StrEqualNoCase(name, "ABS")) {
        // The negation is done unsigned because negating the lowest int64_t directly would be
        // undefined.
        const int64_t raw = v.Raw() < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v.Raw())) : v.Raw();
        result = WyxValue{AsmValue::FromRaw(raw, v.IsFloat()), argument.relocationClass};
        return WyxFunctionOutcome::Done;
    }
    if (StrEqualNoCase(name, "SAT")) {
        int64_t s = v.Scaled64(fixedFormatBits);
        if (s > SatHigh)
            s = SatHigh;
        if (s < SatLow)
            s = SatLow;
        // The clamped word becomes the raw number itself and is not scaled again.
        result = WyxValue{AsmValue::FromRaw(s, false), argument.relocationClass};
        return WyxFunctionOutcome::Done;
    }
    // As with OutOfRange, result has not been written.
    return WyxFunctionOutcome::UnknownName;
}

} // namespace qor
