// The 128-bit key that project settings, the $AESKEY statement and the linker carry, with
// its text forms, the key-check (counter) blocks of image sealing, and random keys.
//
// A key is never to be printed or logged: there is no stream operator, Format is for the
// places where the user's own hex text is shown back to the user, and the key bytes are
// wiped when the object goes away.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Bytes 0 to 11 of every key-check block. The chip's boot code builds the same blocks, so
// this text is part of the sealed-image format and never changes.
inline constexpr char KeyCheckPrefix[12] = {'Q', 'o', 'r', 'l', 'a', 'n', 'A', 'e', 's', 'C', 't', 'r'};

// The key-check block of a block number: the prefix, a zero byte, then bits 16-18, 8-15 and
// 0-7 of the number (higher bits are dropped). It is the counter block of image sealing.
void MakeKeyCheckBlock(uint8_t* out16, uint32_t blockNumber);

class Key128 {
public:
    // A new key is hidden and all zero.
    Key128();
    ~Key128();
    Key128(const Key128& other);
    Key128& operator=(const Key128& other);

    // Accepts the empty text (no key), the 26-character brace form, or an optional "0x"
    // and eight groups of four hex digits, each group optionally preceded by one of
    // ' ', '-', '.', '_'. Text after the eighth group is not examined. On failure the
    // groups read so far stay in the key.
    bool Parse(std::string_view text);

    // Eight groups of four upper-case hex digits, separator between groups unless it is
    // 0, "0x" in front when asked.
    std::string Format(char separator, bool prefix0x) const;

    // The key-check block of that number encrypted with the key, as the key stream of
    // image sealing: word i is byte 14 - 2i (high) and byte 15 - 2i (low).
    std::array<uint16_t, 8> EncryptCheckBlock(uint32_t blockNumber) const;

    // True when the encrypted key-check block 0 has the two low bits of its last byte
    // clear; only such keys boot from NAND flash.
    bool PassesCheck() const;

    // Draws a new key from the operating system's random source, then counts it up (a
    // 16-byte little-endian number) until it passes the check. The seed is accepted for
    // callers that pass a tick count; it has no influence on the key, which must not be
    // predictable. False (and an all-zero key) when no random bytes could be had.
    bool Randomize(uint32_t seed);

    // True when there is no key or it was given in the brace form: such a key is not to
    // be shown or written out as hex digits.
    bool IsHidden() const { return hidden_; }
    const std::array<uint8_t, 16>& Bytes() const { return key_; }

private:
    bool hidden_ = true;
    std::array<uint8_t, 16> key_{};
};

} // namespace qor
