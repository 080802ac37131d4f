// AES-128 as FIPS-197 defines it. The field tables (powers and logarithms of the generator 3,
// the S-box and its inverse) are computed by the compiler, so they exist before any caller
// can reach them and need no first-use flag or lock.
#include "common/Aes128.h"
#include "common/Numbers.h"

#include <array>
#include <cstring>
#include <string.h>

namespace qor {
namespace {

struct AesTables {
    // Powers of 3, repeated to 512 entries so that the sum of two logarithms needs no
    // reduction modulo 255.
    std::array<uint8_t, 512> pow{};
    std::array<uint8_t, 256> log{};
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> invSbox{};
};

constexpr uint8_t RotateLeft8(uint8_t v, unsigned n) {
    return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

constexpr AesTables BuildTables() {
    AesTables t;
    unsigned x = 1;
    for (unsigned i = 0; i < 255; ++i) {
        t.pow[i] = static_cast<uint8_t>(x);
        t.log[x] = static_cast<uint8_t>(i);
        // x * 3 = x * 2 xor x, reduced by 0x11B.
        unsigned twice = x << 1;
        if (twice & 0x100)
            twice ^= 0x11B;
        x = (twice ^ x) & 0xFF;
    }
    for (unsigned i = 255; i < 512; ++i)
        t.pow[i] = t.pow[i - 255];

    for (unsigned v = 0; v < 256; ++v) {
        const uint8_t inverse = v == 0 ? 0 : t.pow[255 - t.log[v]];
        const uint8_t s = static_cast<uint8_t>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                               RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
        t.sbox[v] = s;
        t.invSbox[s] = static_cast<uint8_t>(v);
    }
    return t;
}

constexpr AesTables Tables = BuildTables();

// Spot checks against FIPS-197 figure 7 and 14 keep a slip in the table builder from
// reaching a sealed image.
static_assert(Tables.sbox[0x00] == 0x63 && Tables.sbox[0x53] == 0xED && Tables.sbox[0xFF] == 0x16);
static_assert(Tables.invSbox[0x63] == 0x00 && Tables.invSbox[0x16] == 0xFF);

uint8_t Multiply(uint8_t a, uint8_t b) {
    if (a == 0 || b == 0)
        return 0;
    return Tables.pow[Tables.log[a] + Tables.log[b]];
}

constexpr uint8_t RoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

// The state is kept in input order: byte r + 4c is row r of column c.
void AddRoundKey(uint8_t* state, const uint8_t* roundKey) {
    for (std::size_t i = 0; i < AesBlockSize; ++i)
        state[i] ^= roundKey[i];
}

void SubBytes(uint8_t* state, const std::array<uint8_t, 256>& box) {
    for (std::size_t i = 0; i < AesBlockSize; ++i)
        state[i] = box[state[i]];
}

// Row r moves r columns to the left (right when inverse).
void ShiftRows(uint8_t* state, bool inverse) {
    uint8_t copy[AesBlockSize];
    std::memcpy(copy, state, AesBlockSize);
    for (unsigned r = 1; r < 4; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            const unsigned from = inverse ? (c + 4 - r) % 4 : (c + r) % 4;
            state[r + 4 * c] = copy[r + 4 * from];
        }
    }
}

// Multiplies each column by the matrix whose first row is m0 m1 m2 m3 (rotated per row).
void MixColumnsWith(uint8_t* state, uint8_t m0, uint8_t m1, uint8_t m2, uint8_t m3) {
    for (unsigned c = 0; c < 4; ++c) {
        uint8_t* col = state + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = Multiply(a0, m0) ^ Multiply(a1, m1) ^ Multiply(a2, m2) ^ Multiply(a3, m3);
        col[1] = Multiply(a0, m3) ^ Multiply(a1, m0) ^ Multiply(a2, m1) ^ Multiply(a3, m2);
        col[2] = Multiply(a0, m2) ^ Multiply(a1, m3) ^ Multiply(a2, m0) ^ Multiply(a3, m1);
        col[3] = Multiply(a0, m1) ^ Multiply(a1, m2) ^ Multiply(a2, m3) ^ Multiply(a3, m0);
    }
}

} // namespace

AesCipher::AesCipher() {
    Clear();
    ExpandKey();
}

AesCipher::AesCipher(const uint8_t* key) {
    Clear();
    SetKey(key);
}

AesCipher::~AesCipher() {
    explicit_bzero(schedule_, sizeof schedule_);
}

void AesCipher::Clear() {
    explicit_bzero(schedule_, sizeof schedule_);
}

void AesCipher::SetKey(const uint8_t* key) {
    std::memcpy(schedule_, key, AesKeySize);
    ExpandKey();
}

void AesCipher::ExpandKey() {
    for (unsigned i = 4; i < ScheduleSize / 4; ++i) {
        const uint8_t* prev = schedule_ + 4 * (i - 1);
        uint8_t temp[4] = {prev[0], prev[1], prev[2], prev[3]};
        if (i % 4 == 0) {
            // RotWord, SubWord, Rcon.
            const uint8_t first = temp[0];
            temp[0] = static_cast<uint8_t>(Tables.sbox[temp[1]] ^ RoundConstants[i / 4 - 1]);
            temp[1] = Tables.sbox[temp[2]];
            temp[2] = Tables.sbox[temp[3]];
            temp[3] = Tables.sbox[first];
        }
        const uint8_t* back = schedule_ + 4 * (i - 4);
        for (unsigned b = 0; b < 4; ++b)
            schedule_[4 * i + b] = back[b] ^ temp[b];
    }
}

void AesCipher::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    uint8_t state[AesBlockSize];
    AesCopyBlock(state, in);
    AddRoundKey(state, schedule_);
    for (unsigned round = 1; round < 10; ++round) {
        SubBytes(state, Tables.sbox);
        ShiftRows(state, false);
        MixColumnsWith(state, 2, 3, 1, 1);
        AddRoundKey(state, schedule_ + 16 * round);
    }
    SubBytes(state, Tables.sbox);
    ShiftRows(state, false);
    AddRoundKey(state, schedule_ + 160);
    std::memcpy(out, state, AesBlockSize);
    explicit_bzero(state, sizeof state);
}

void AesCipher::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    uint8_t state[AesBlockSize];
    AesCopyBlock(state, in);
    AddRoundKey(state, schedule_ + 160);
    for (unsigned round = 9; round >= 1; --round) {
        ShiftRows(state, true);
        SubBytes(state, Tables.invSbox);
        AddRoundKey(state, schedule_ + 16 * round);
        MixColumnsWith(state, 0x0E, 0x0B, 0x0D, 0x09);
    }
    ShiftRows(state, true);
    SubBytes(state, Tables.invSbox);
    AddRoundKey(state, schedule_);
    std::memcpy(out, state, AesBlockSize);
    explicit_bzero(state, sizeof state);
}

void AesCopyBlock(uint8_t* dst, const uint8_t* src) {
    if (src)
        std::memmove(dst, src, AesBlockSize);
    else
        std::memset(dst, 0, AesBlockSize);
}

void AesXorBlock(uint8_t* dst, const uint8_t* src) {
    for (std::size_t i = 0; i < AesBlockSize; ++i)
        dst[i] ^= src[i];
}

std::string AesFormatState(const uint8_t* state) {
    std::string text;
    for (unsigned row = 0; row < 4; ++row) {
        for (unsigned col = 0; col < 4; ++col) {
            const uint8_t b = state[row + 4 * col];
            text += HexDigitChar(b >> 4);
            text += HexDigitChar(b);
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

} // namespace qor
