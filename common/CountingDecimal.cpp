#include "common/CountingDecimal.h"

#include <charconv>
#include <cstring>

namespace qor {

std::string_view CountingDecimal::Change(int32_t number) {
    if (length_ != 0 && value_ >= 0 && static_cast<int64_t>(number) == static_cast<int64_t>(value_) + 1) {
        // Trailing nines turn to zeros and the digit before them grows; when all were nines, a
        // one goes in front.
        size_t at = length_;
        while (at > 0 && digits_[at - 1] == '9')
            digits_[--at] = '0';
        if (at > 0) {
            ++digits_[at - 1];
        } else {
            std::memmove(digits_.data() + 1, digits_.data(), length_);
            digits_[0] = '1';
            ++length_;
        }
    } else {
        length_ = static_cast<size_t>(std::to_chars(digits_.data(), digits_.data() + digits_.size(), number).ptr -
                                      digits_.data());
    }
    value_ = number;
    return {digits_.data(), length_};
}

} // namespace qor
