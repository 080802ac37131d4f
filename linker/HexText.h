// Numbers of the linker's inputs: hex digits without prefix, read up to the first other
// character, as option parameters and object lines write them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/Numbers.h"

namespace qor::kyvbind {

struct HexRead {
    uint32_t value; // the last eight digits when there are more
    size_t length;  // characters read as digits
};

using qor::HexDigitValue;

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

inline uint32_t HexValue(std::string_view text) {
    return ReadHexDigits(text).value;
}

// A field of an object line: hex digits and nothing else (the value keeps the last eight). A stray character would
// otherwise end the number early and give a shorter value that looks valid.
inline bool ReadHexField(std::string_view text, uint32_t& value) {
    const HexRead read = ReadHexDigits(text);
    value = read.value;
    return read.length == text.size() && read.length > 0;
}

} // namespace qor::kyvbind
