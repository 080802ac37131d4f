/*
 * Turns the raw bits read for a value into the number text a list shows. FormatWatchScalar cuts a
 * bit field out of its word and works out the widths, then FormatWatchNumber prints the result.
 * Neither keeps any state.
 */
#include "debug/expr/WatchFormat.h"

#include <cstdio>
#include <cstring>

namespace qor {

WatchFormat WatchFormatOfKind(int formatKind) {
    return formatKind >= static_cast<int>(WatchFormat::SignedDecimal) &&
                   formatKind <= static_cast<int>(WatchFormat::Float)
               ? static_cast<WatchFormat>(formatKind)
               : WatchFormat::Default;
}

std::string FormatWatchNumber(uint32_t value, uint32_t byteWidth, uint32_t signBits, WatchFormat format,
                              bool bitfield) {
    char buffer[64];
    switch (format) {
    case WatchFormat::UnsignedDecimal:
        std::snprintf(buffer, sizeof buffer, "%u", value);
        break;
    case WatchFormat::Hex: {
        // Two digits per byte: a 2-byte 0x1F prints as 0x001F. Other widths get eight digits.
        const int digits = byteWidth >= 1 && byteWidth <= 3 ? static_cast<int>(2 * byteWidth) : 8;
        std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
        break;
    }
    case WatchFormat::Float: {
        if (bitfield)
            return "n/a";
        float number = 0;
        static_assert(sizeof number == sizeof value);
        std::memcpy(&number, &value, sizeof number);
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(number));
        break;
    }
    default: {
        uint32_t extended = value;
        if (signBits > 0 && signBits < 32) {
            const uint32_t sign = 1u << (signBits - 1);
            // Flipping the sign bit and subtracting it extends the sign: 0xFE at 8 bits becomes
            // 0x7E, then 0xFFFFFFFE, shown as -2.
            extended = (value & ((sign << 1) - 1)) ^ sign;
            extended -= sign;
        }
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(extended));
        break;
    }
    }
    return buffer;
}

std::string FormatWatchScalar(uint32_t word, const dbginfo::BaseType& type, WatchFormat format) {
    const bool bitfield = type.IsBitfield();
    uint32_t value = word;
    uint32_t byteWidth = type.SizeInBytes();
    uint32_t signBits = byteWidth < 4 ? 8 * byteWidth : 32;
    if (bitfield) {
        const uint32_t width = type.BitWidth();
        const uint32_t offset = type.BitOffset();
        // Shifting a 32-bit value by 32 or more is undefined in C++, hence both guards. Width 3 at
        // offset 4 turns 0x50 into 5, which signed decimal shows as -3.
        value = offset < 32 ? value >> offset : 0;
        if (width < 32)
            value &= (1u << width) - 1;
        byteWidth = (width + 7) / 8;
        signBits = width;
    }
    return FormatWatchNumber(value, byteWidth, signBits, format, bitfield);
}

} // namespace qor
