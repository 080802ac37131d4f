// The numbers in the simulator's command lines and control words: a whole word in one base, with
// no prefix, sign or blank, so that a typo is refused rather than read as part of a number.
#pragma once
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace qor::kyvsim {

// False (value unspecified) when the word is empty, holds anything but digits of the base, or
// does not fit the type.
template <typename Unsigned>
bool ParseWholeWord(std::string_view text, int base, Unsigned& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

inline bool ParseHexWord(std::string_view text, uint32_t& value) {
    return ParseWholeWord(text, 16, value);
}

inline bool ParseDecimalWord(std::string_view text, uint32_t& value) {
    return ParseWholeWord(text, 10, value);
}

} // namespace qor::kyvsim
