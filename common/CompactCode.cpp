// Writing and reading the compact letter code. Values are accumulated unsigned, so that the
// magnitude of -2147483648 and over-long digit runs in a damaged file wrap instead of overflowing.
#include "common/CompactCode.h"

namespace qor {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The digit's value, or -1 for a character outside the alphabet.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void EncodeCompactInt(std::string& out, int32_t value) {
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    if (value < 0)
        out += '-';
    uint32_t high = magnitude >> 4;
    if (high != 0) {
        int groups = 0;
        for (uint32_t rest = high; rest != 0; rest >>= 5)
            ++groups;
        for (int g = groups - 1; g >= 0; --g)
            out += kDigits[32 + ((high >> (5 * g)) & 31)];
    }
    out += kDigits[magnitude & 15];
}

int32_t DecodeCompactInt(std::string_view& text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    uint32_t value = 0;
    while (!text.empty()) {
        int digit = DigitValue(text.front());
        if (digit < 0)
            return 0;
        text.remove_prefix(1);
        if (digit < 32) {
            value = (value << 4) | static_cast<uint32_t>(digit & 15);
            break;
        }
        value = (value << 5) | static_cast<uint32_t>(digit & 31);
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

void EncodeDeltaPair(std::string& out, int32_t a, int32_t b) {
    if (a >= 1 && a <= 4 && b >= 1 && b <= 4) {
        out += kDigits[16 + (a - 1) + 4 * (b - 1)];
        return;
    }
    EncodeCompactInt(out, a);
    EncodeCompactInt(out, b);
}

bool DecodeDeltaPair(std::string_view& text, int32_t& a, int32_t& b) {
    if (text.empty())
        return false;
    int digit = DigitValue(text.front());
    if (digit >= 16 && digit <= 31) {
        a = (digit & 3) + 1;
        b = ((digit >> 2) & 3) + 1;
        text.remove_prefix(1);
        return true;
    }
    // A reader loops until this gives false: a text it cannot read must not give true forever.
    if (digit < 0 && text.front() != '-')
        return false;
    a = DecodeCompactInt(text);
    b = DecodeCompactInt(text);
    return true;
}

} // namespace qor
