/*
 * Checks AesCipher against known AES-128 blocks in both directions, then null input, in-place use,
 * key setting and the block helpers. FromHex turns the strings of the Vectors table into bytes.
 * Later tests pick rows of that table by index, so its order matters.
 */
#include "common/Aes128.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qor {
namespace {

// Two digits make one byte, so "2B7E" gives 0x2B and 0x7E; the loop bound leaves out an odd last
// digit.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Each string needs 32 digits: the cipher is handed bare pointers, with no length to check.
struct AesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C.1 and appendix B, and the all-zero block under the C.1 key.
const AesVector Vectors[] = {
    {"000102030405060708090A0B0C0D0E0F", "00112233445566778899AABBCCDDEEFF", "69C4E0D86A7B0430D8CDB78070B4C55A"},
    {"2B7E151628AED2A6ABF7158809CF4F3C", "3243F6A8885A308D313198A2E0370734", "3925841D02DC09FBDC118597196A0B32"},
    {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000", "C6A13B37878F5B826F4F8162A1C8D879"},
};

TEST(Aes128, EncryptsAndDecryptsReferenceVectors) {
    for (const AesVector& v : Vectors) {
        SCOPED_TRACE(v.cipher);
        const auto key = FromHex(v.key);
        const auto plain = FromHex(v.plain);
        const auto expected = FromHex(v.cipher);
        const AesCipher aes(key.data());
        std::array<uint8_t, 16> out{};
        aes.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected);
        std::array<uint8_t, 16> back{};
        // Decrypts the computed block, not the expected one, so the round trip is tested as well.
        aes.DecryptBlock(out.data(), back.data());
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), plain);
    }
}

TEST(Aes128, NullInputIsTheZeroBlockAndInPlaceWorks) {
    const auto key = FromHex(Vectors[0].key);
    const AesCipher aes(key.data());
    std::array<uint8_t, 16> fromNull{};
    // Row 2 has the key of row 0 and a zero plain text, so null must give its cipher text.
    aes.EncryptBlock(nullptr, fromNull.data());
    EXPECT_EQ(std::vector<uint8_t>(fromNull.begin(), fromNull.end()), FromHex(Vectors[2].cipher));

    auto block = FromHex(Vectors[0].plain);
    aes.EncryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex(Vectors[0].cipher));
    aes.DecryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex(Vectors[0].plain));
}

TEST(Aes128, SetKeyReplacesTheScheduleAndDefaultIsTheZeroKey) {
    const std::vector<uint8_t> zeroKey(16, 0);
    const AesCipher byDefault;
    const AesCipher explicitZero(zeroKey.data());
    std::array<uint8_t, 16> a{}, b{};
    // Both encrypt the same null input, so only a different key schedule could make a and b
    // differ.
    byDefault.EncryptBlock(nullptr, a.data());
    explicitZero.EncryptBlock(nullptr, b.data());
    EXPECT_EQ(a, b);

    AesCipher aes;
    const auto key = FromHex(Vectors[1].key);
    aes.SetKey(key.data());
    const auto plain = FromHex(Vectors[1].plain);
    aes.EncryptBlock(plain.data(), a.data());
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()), FromHex(Vectors[1].cipher));
}

TEST(Aes128, BlockHelpers) {
    std::array<uint8_t, 16> block{};
    block.fill(0xAA);
    // The 0xAA fill makes it visible that a null source clears the block.
    AesCopyBlock(block.data(), nullptr);
    EXPECT_EQ(block, (std::array<uint8_t, 16>{}));

    std::array<uint8_t, 16> other{};
    // 17 is 0x11, so byte i shows its index as both digits: byte 4 is 0x44.
    for (unsigned i = 0; i < 16; ++i)
        other[i] = static_cast<uint8_t>(i * 17);
    AesCopyBlock(block.data(), other.data());
    // A block XORed with its equal is zero, so this result also proves that the copy before it
    // took all 16 bytes.
    AesXorBlock(block.data(), other.data());
    EXPECT_EQ(block, (std::array<uint8_t, 16>{}));

    // The state prints by columns: byte i stands in row i % 4, column i / 4, so the first row is
    // bytes 0, 4, 8 and 12.
    EXPECT_EQ(AesFormatState(other.data()), "00 44 88 CC \n"
                                            "11 55 99 DD \n"
                                            "22 66 AA EE \n"
                                            "33 77 BB FF \n");
}

} // namespace
} // namespace qor
