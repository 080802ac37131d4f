/*
 * Holds a 128-bit key, fills it from text or from random bytes, and encrypts numbered counter
 * blocks with it. Parse and Randomize write the key bytes; Format and EncryptCheckBlock read them.
 * Randomize relies on PassesCheck, which encrypts block 0 through EncryptCheckBlock, and steps the
 * key until that result fits. Parse also decides whether the key counts as hidden, while Randomize
 * leaves that mark as it was.
 */
#include "common/Key128.h"
#include "common/Numbers.h"

#include "common/Aes128.h"
#include "common/Key128Text.h"

#include <cerrno>
#include <cstring>
#include <string.h>
#include <sys/random.h>

namespace qor {
namespace {

bool IsGroupSeparator(char c) {
    return c == ' ' || c == '-' || c == '.' || c == '_';
}

// One in four keys passes the check, so a run of this many failures does not happen with
// a working random source; the bound only keeps the loop finite.
constexpr unsigned MaxCountUpSteps = 1u << 16;

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the rest is
// requested again, up to 16 calls in all; any other error ends the attempt.
bool FillFromSystem(uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    for (unsigned attempt = 0; attempt < 16 && got < size; ++attempt) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return got == size;
}

// Byte 0 is the lowest: FF 00 becomes 00 01, and a key of all FF wraps to zero.
void CountUp(std::array<uint8_t, 16>& key) {
    for (auto& b : key) {
        b = static_cast<uint8_t>(b + 1);
        if (b != 0)
            break;
    }
}

} // namespace

void MakeKeyCheckBlock(uint8_t* out16, uint32_t blockNumber) {
    std::memcpy(out16, KeyCheckPrefix, sizeof KeyCheckPrefix);
    out16[12] = 0;
    // Only 19 bits of the number survive, so block 0x80000 equals block 0; 0x12345 ends in the
    // bytes 01 23 45.
    out16[13] = static_cast<uint8_t>((blockNumber >> 16) & 0x07);
    out16[14] = static_cast<uint8_t>(blockNumber >> 8);
    out16[15] = static_cast<uint8_t>(blockNumber);
}

Key128::Key128() = default;

Key128::~Key128() {
    // A plain memset on an object about to die may be optimised away; explicit_bzero is not.
    explicit_bzero(key_.data(), key_.size());
}

Key128::Key128(const Key128& other) = default;
Key128& Key128::operator=(const Key128& other) = default;

bool Key128::Parse(std::string_view text) {
    hidden_ = true;
    key_.fill(0);
    if (text.empty())
        return true;
    // A failed decode leaves the key all zero and still hidden.
    if (text.front() == '{')
        return AesKeyTextDecode(key_.data(), text);

    hidden_ = false;
    std::size_t pos = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        pos = 2;
    for (std::size_t group = 0; group < 8; ++group) {
        if (pos < text.size() && IsGroupSeparator(text[pos]))
            ++pos;
        unsigned value = 0;
        for (unsigned digit = 0; digit < 4; ++digit) {
            // Running out of text counts as a bad digit, so a short key fails. "1234" as first
            // group gives bytes 0x12 and 0x34.
            const int v = pos < text.size() ? HexDigitValue(text[pos]) : -1;
            if (v < 0)
                return false;
            value = (value << 4) | static_cast<unsigned>(v);
            ++pos;
        }
        key_[2 * group] = static_cast<uint8_t>(value >> 8);
        key_[2 * group + 1] = static_cast<uint8_t>(value);
    }
    return true;
}

std::string Key128::Format(char separator, bool prefix0x) const {
    std::string text;
    if (prefix0x)
        text = "0x";
    for (std::size_t i = 0; i < key_.size(); ++i) {
        if (i > 0 && i % 2 == 0 && separator != 0)
            text += separator;
        text += HexDigitChar(key_[i] >> 4);
        text += HexDigitChar(key_[i]);
    }
    return text;
}

std::array<uint16_t, 8> Key128::EncryptCheckBlock(uint32_t blockNumber) const {
    uint8_t block[AesBlockSize];
    MakeKeyCheckBlock(block, blockNumber);
    const AesCipher cipher(key_.data());
    cipher.EncryptBlock(block, block);
    std::array<uint16_t, 8> words{};
    // The words run backwards through the block: word 0 takes bytes 14 and 15, word 7 takes bytes
    // 0 and 1.
    for (unsigned i = 0; i < 8; ++i)
        words[i] = static_cast<uint16_t>((block[14 - 2 * i] << 8) | block[15 - 2 * i]);
    explicit_bzero(block, sizeof block);
    return words;
}

bool Key128::PassesCheck() const {
    return (EncryptCheckBlock(0)[0] & 0x3) == 0;
}

bool Key128::Randomize(uint32_t /*seed*/) {
    if (!FillFromSystem(key_.data(), key_.size())) {
        key_.fill(0);
        return false;
    }
    for (unsigned step = 0; step < MaxCountUpSteps; ++step) {
        if (PassesCheck())
            return true;
        CountUp(key_);
    }
    key_.fill(0);
    return false;
}

} // namespace qor
