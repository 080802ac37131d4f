// The assemblers' number: a signed 64-bit fixed-point value that holds either an integer
// (n scaled by 2^24, so its low 24 bits are zero) or a fraction (x scaled by 2^47, marked
// float). Every operation wraps through unsigned arithmetic and guards its shifts and
// divisors, so that no source text can drive the assembler into undefined behaviour.
#pragma once
#include "common/UnknownValue.h"

#include <cstdint>
#include <string_view>

namespace qor {

class AsmValue {
public:
    static constexpr int IntShift = 24;   // integers: n << 24
    static constexpr int FloatShift = 47; // fractions: x * 2^47

    AsmValue() = default;

    static AsmValue FromInt(int64_t n);
    static AsmValue FromDouble(double x);
    static AsmValue FromRaw(int64_t raw, bool isFloat);
    // The undefined-value marker as an integer value.
    static AsmValue Undefined();

    int64_t Raw() const { return raw_; }
    bool IsFloat() const { return float_; }
    bool IsUndefined() const { return !float_ && raw_ == UndefinedRaw; }
    // The integer part (raw shifted right by 24, arithmetic); for integers their value.
    int64_t IntValue() const { return raw_ >> IntShift; }

    double ToDouble() const;
    // Every symbol look-up asks for this of an integer: that case stays inline.
    uint32_t ToFixedWord(int integerBits) const {
        return float_ ? FractionToFixedWord(integerBits) : static_cast<uint32_t>(IntValue());
    }
    int64_t Scaled64(int shift) const;

    void Add(const AsmValue& b);
    void Subtract(const AsmValue& b);
    void Multiply(const AsmValue& b);
    // Division and remainder by zero leave the value unchanged and give false; the evaluator
    // reports the division by zero. An integer divisor whose low 32 bits are zero counts as
    // zero, since the integer quotient divides by that 32-bit word.
    bool Divide(const AsmValue& b);
    bool Modulo(const AsmValue& b);
    void ShiftLeft(const AsmValue& b);
    void ShiftRight(const AsmValue& b);
    void And(const AsmValue& b);
    void Or(const AsmValue& b);
    void Xor(const AsmValue& b);

    // A length below 0 reads up to the terminating zero (or the end of the view). The
    // parsers return true when every character of the length was a digit.
    bool ParseBinary(std::string_view text, int length = -1);
    bool ParseHex(std::string_view text, int length = -1, bool rawForm = false);
    bool ParseDecimal(std::string_view text, int length = -1, bool rawForm = false);
    bool ParseFloat(std::string_view text);

private:
    // The undefined-value marker as an integer value; asked for at every symbol look-up.
    static constexpr int64_t UndefinedRaw =
        static_cast<int64_t>(static_cast<uint64_t>(int64_t{static_cast<int32_t>(UnknownValue)}) << IntShift);

    uint32_t FractionToFixedWord(int integerBits) const;

    int64_t raw_ = 0;
    bool float_ = false;
};

} // namespace qor
