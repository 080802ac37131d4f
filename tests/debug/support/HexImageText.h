// An Intel HEX image of program words, as the session tests write a project's image: 16 data
// bytes a record, extended linear address records where the byte address passes 64K.
#pragma once
#include "common/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

// A value in hex, at least `digits` digits.
inline std::string Hex(uint32_t value, int digits = 4) {
    return HexMinWidth(value, digits);
}

inline std::string HexImage(uint32_t base, const std::vector<uint16_t>& words) {
    std::string text;
    auto record = [&](uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
        uint8_t sum = static_cast<uint8_t>(data.size() + (address >> 8) + (address & 0xFF) + type);
        text += ":" + HexString2(static_cast<uint32_t>(data.size())) + HexString4(address) + HexString2(type);
        for (uint8_t byte : data) {
            text += HexString2(byte);
            sum = static_cast<uint8_t>(sum + byte);
        }
        text += HexString2(static_cast<uint8_t>(-sum)) + "\r\n";
    };
    uint32_t upper = 0;
    for (size_t i = 0; i < words.size(); i += 8) {
        const uint32_t byteAddress = 2 * (base + static_cast<uint32_t>(i));
        if (byteAddress >> 16 != upper) {
            upper = byteAddress >> 16;
            record(4, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
        }
        std::vector<uint8_t> data;
        for (size_t k = i; k < std::min(words.size(), i + 8); ++k) {
            data.push_back(static_cast<uint8_t>(words[k]));
            data.push_back(static_cast<uint8_t>(words[k] >> 8));
        }
        record(0, static_cast<uint16_t>(byteAddress), data);
    }
    record(1, 0, {});
    return text;
}

} // namespace qor::test
