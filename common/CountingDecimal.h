// The decimal digits of numbers that mostly come again or count up by one, as the line numbers
// of a long run of warnings do: the next number's digits come from adding one to the last ones
// rather than from writing them all again.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

class CountingDecimal {
public:
    // The digits of the number (a minus sign first when negative), valid until the next call.
    std::string_view For(int32_t number) {
        // Mostly the same number again, or the next one with no carry.
        if (length_ != 0 && number == value_)
            return {digits_.data(), length_};
        if (length_ != 0 && value_ >= 0 && int64_t{number} == int64_t{value_} + 1 && digits_[length_ - 1] != '9') {
            ++digits_[length_ - 1];
            value_ = number;
            return {digits_.data(), length_};
        }
        return Change(number);
    }

private:
    // Any other number, or the next one with a carry.
    std::string_view Change(int32_t number);

    std::array<char, 16> digits_{};
    size_t length_ = 0; // 0: no number yet
    int32_t value_ = 0;
};

} // namespace qor
