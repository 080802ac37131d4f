// Numbers of the linker's inputs: hex digits without prefix, read up to the first other
// character, as option parameters and object lines write them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor::kyvbind {

struct HexRead {
    uint32_t value;   // the last eight digits when there are more
    size_t length;    // characters read as digits
};

inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

inline HexRead ReadHexDigits(std::string_view text) {
    HexRead read{0, 0};
    while (read.length < text.size()) {
        const int digit = HexDigitValue(text[read.length]);
        if (digit < 0)
            break;
        read.value = read.value * 16u + static_cast<uint32_t>(digit);
        ++read.length;
    }
    return read;
}

inline uint32_t HexValue(std::string_view text) { return ReadHexDigits(text).value; }

} // namespace qor::kyvbind
