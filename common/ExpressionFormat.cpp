// The arithmetic of the formula language, shared by tree and flat evaluation so that both
// forms give the same value bit for bit.
#include "common/ExpressionFormat.h"

#include <cmath>
#include <cstdint>

namespace qor::expr {
namespace {

// Rounding and truncation go through a signed 32-bit integer; a value outside its range
// (NaN included) gives the integer's smallest value, as the conversion instruction does.
double ThroughInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return -2147483648.0;
    return static_cast<double>(static_cast<int32_t>(x));
}

} // namespace

double ApplyUnary(uint8_t op, double x) {
    switch (op) {
    case OpNegate:
        return -x;
    case OpAbs:
        return std::fabs(x);
    case OpSin:
        return std::sin(x);
    case OpArcSin:
        return std::asin(x);
    case OpSinh:
        return std::sinh(x);
    case OpCos:
        return std::cos(x);
    case OpArcCos:
        return std::acos(x);
    case OpCosh:
        return std::cosh(x);
    case OpTan:
        return std::tan(x);
    case OpArcTan:
        return std::atan(x);
    case OpTanh:
        return std::tanh(x);
    case OpExp:
        return std::exp(x);
    case OpLog10:
        return std::log10(x);
    case OpLn:
        return std::log(x);
    case OpRound:
        return ThroughInt32(x >= 0 ? x + 0.5 : x - 0.5);
    case OpTrunc:
        return ThroughInt32(x);
    case OpSqrt:
        return std::sqrt(x);
    case OpSquare:
        return x * x;
    default:
        return 0.0;
    }
}

double ApplyBinary(uint8_t op, double left, double right) {
    switch (op) {
    case OpAdd:
        return left + right;
    case OpSubtract:
        return left - right;
    case OpMultiply:
        return left * right;
    case OpDivide:
        return left / right;
    case OpRemainder:
        return std::fmod(left, right);
    case OpPower:
        return std::pow(left, right);
    case OpLess:
        return left < right ? 1.0 : 0.0;
    case OpLessEqual:
        return left <= right ? 1.0 : 0.0;
    case OpGreaterEqual:
        return left >= right ? 1.0 : 0.0;
    case OpGreater:
        return left > right ? 1.0 : 0.0;
    case OpNotEqual:
        return left != right ? 1.0 : 0.0;
    case OpEqual:
        return left == right ? 1.0 : 0.0;
    case OpLength:
        return std::sqrt(left * left + right * right);
    default:
        return 0.0;
    }
}

} // namespace qor::expr
