// Layout of the brace form: the 24 digits carry 6 bits each, least significant first, into
// a little-endian stream of 144 bits = 18 bytes: a check byte, a sum byte, and the 16 key
// bytes combined by exclusive-or with a byte stream that, like the check byte, follows
// from the sum byte. A changed digit alters either the key bytes (their sum then no longer
// matches) or the sum/check pair (the check then no longer matches).
#include "common/Key128Text.h"

#include <array>
#include <string.h>

namespace qor {
namespace {

constexpr char Alphabet[] = "ze.ioA91b8PT6cWgLkylmnK2EdC3f7ZDwQXSRqJsG_puhvM0OHIFU54aYjNxrVtB";
static_assert(sizeof Alphabet == 65);

constexpr std::size_t DigitCount = AesKeyTextLength - 2;
constexpr std::size_t PackedSize = 18;
static_assert(DigitCount * 6 == PackedSize * 8);

// -1 for characters outside the alphabet.
constexpr std::array<int8_t, 256> BuildDigitValues() {
    std::array<int8_t, 256> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(Alphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> DigitValues = BuildDigitValues();

uint8_t SumByte(const uint8_t* key16) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 16; ++i)
        sum += key16[i];
    // An odd multiplier keeps this a one-to-one map of the byte sum.
    return static_cast<uint8_t>(sum * 167u + 0x5Cu);
}

// The check byte (index 0) and the 16 mixing bytes that belong to a sum byte.
std::array<uint8_t, 17> StreamFor(uint8_t sumByte) {
    // xorshift32; the top byte of the start value is never cleared by the sum, so the
    // state never becomes 0.
    uint32_t state = 0x9E3779B9u ^ (static_cast<uint32_t>(sumByte) * 0x00010101u);
    std::array<uint8_t, 17> stream{};
    for (auto& b : stream) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state >> 24);
    }
    return stream;
}

} // namespace

bool AesKeyTextDecode(uint8_t* out16, std::string_view text) {
    if (text.size() != AesKeyTextLength || text.front() != '{' || text.back() != '}')
        return false;

    uint8_t packed[PackedSize] = {};
    for (std::size_t d = 0; d < DigitCount; ++d) {
        const int value = DigitValues[static_cast<unsigned char>(text[1 + d])];
        if (value < 0)
            return false;
        for (unsigned bit = 0; bit < 6; ++bit) {
            if (value & (1 << bit)) {
                const std::size_t pos = d * 6 + bit;
                packed[pos / 8] = static_cast<uint8_t>(packed[pos / 8] | (1u << (pos % 8)));
            }
        }
    }

    const uint8_t sumByte = packed[1];
    const std::array<uint8_t, 17> stream = StreamFor(sumByte);
    bool ok = packed[0] == stream[0];
    uint8_t key[16];
    for (std::size_t i = 0; i < 16; ++i)
        key[i] = packed[2 + i] ^ stream[1 + i];
    ok = ok && SumByte(key) == sumByte;
    if (ok)
        memcpy(out16, key, sizeof key);
    explicit_bzero(key, sizeof key);
    explicit_bzero(packed, sizeof packed);
    return ok;
}

std::string AesKeyTextEncode(const uint8_t* key16) {
    uint8_t packed[PackedSize];
    packed[1] = SumByte(key16);
    const std::array<uint8_t, 17> stream = StreamFor(packed[1]);
    packed[0] = stream[0];
    for (std::size_t i = 0; i < 16; ++i)
        packed[2 + i] = key16[i] ^ stream[1 + i];

    std::string text(AesKeyTextLength, '}');
    text[0] = '{';
    for (std::size_t d = 0; d < DigitCount; ++d) {
        unsigned value = 0;
        for (unsigned bit = 0; bit < 6; ++bit) {
            const std::size_t pos = d * 6 + bit;
            if (packed[pos / 8] & (1u << (pos % 8)))
                value |= 1u << bit;
        }
        text[1 + d] = Alphabet[value];
    }
    explicit_bzero(packed, sizeof packed);
    return text;
}

} // namespace qor
