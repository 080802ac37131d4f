/*
 * Tests a 16-byte key, its two text forms and the block that decides whether a key is acceptable.
 * Parse reads either hex groups, which leave the key visible, or a 26-character brace text, which
 * marks it hidden; Format writes the hex form. The brace functions work on raw bytes, and Parse
 * has to agree with them. For the check, a 12-byte prefix and a number form one AES block, which
 * is encrypted under the key, and the low two bits of the result's last byte must be zero. Keys
 * made by Randomize have to meet that condition.
 */
#include "common/Key128.h"
#include "common/Aes128.h"
#include "common/Key128Text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qor {
namespace {

// Each byte equals its index, so a swapped or shifted byte shows up in a comparison.
const std::array<uint8_t, 16> Sequential = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                            0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

TEST(Key128, NewAndEmptyKeysAreHiddenAndZero) {
    Key128 key;
    EXPECT_TRUE(key.IsHidden());
    EXPECT_EQ(key.Bytes(), (std::array<uint8_t, 16>{}));

    ASSERT_TRUE(key.Parse("0011223344556677 8899AABBCCDDEEFF"));
    EXPECT_FALSE(key.IsHidden());
    EXPECT_TRUE(key.Parse(""));
    EXPECT_TRUE(key.IsHidden());
    EXPECT_EQ(key.Format(0, false), std::string(32, '0'));
}

struct HexCase {
    const char* text;
    bool ok;
    const char* formatted; // Format('_', true) after the parse
};

// Parsing stops at the first group that lacks four good digits, but keeps the groups before it:
// "0001_02G3_..." leaves 0001 and seven zero groups. At most one separator may stand before a
// group, even before the first, as in the "-0001" row. The second dash in "0001--0203" therefore
// ends the parse after one group.
const HexCase HexCases[] = {
    {"00010203040506070809", false, "0x0001_0203_0405_0607_0809_0000_0000_0000"},
    {"000102030405060708090A0B0C0D0E0F", true, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"},
    {"0x0001-0203.0405_0607 0809-0a0b.0c0d_0e0f", true, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"},
    {"0X0001020304050607-08090a0b0c0d0e0f", true, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"},
    {"-0001 0203 0405 0607 0809 0A0B 0C0D 0E0F", true, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"},
    // Seven groups; a group cut short; two separators; a bad digit.
    {"0001_0203_0405_0607_0809_0A0B_0C0D", false, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0000"},
    {"0001_0203_0405_0607_0809_0A0B_0C0D_0E0", false, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0000"},
    {"0001--0203_0405_0607_0809_0A0B_0C0D_0E0F", false, "0x0001_0000_0000_0000_0000_0000_0000_0000"},
    {"0001_02G3_0405_0607_0809_0A0B_0C0D_0E0F", false, "0x0001_0000_0000_0000_0000_0000_0000_0000"},
    // What follows the eighth group is not examined.
    {"0001_0203_0405_0607_0809_0A0B_0C0D_0E0F_1011 ; comment", true, "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"},
    {"0x", false, "0x0000_0000_0000_0000_0000_0000_0000_0000"},
};

TEST(Key128, ParsesHexGroupsAndFormatsThemBack) {
    for (const HexCase& c : HexCases) {
        SCOPED_TRACE(c.text);
        Key128 key;
        EXPECT_EQ(key.Parse(c.text), c.ok);
        // Hex text makes the key visible even when the parse fails.
        EXPECT_FALSE(key.IsHidden());
        EXPECT_EQ(key.Format('_', true), c.formatted);
        if (!c.ok)
            continue;
        Key128 again;
        // A zero character asks Format for no separator at all. Whatever Format writes, with or
        // without the prefix, Parse must read back to the same bytes.
        for (const char separator : {'\0', ' ', '-', '.', '_'}) {
            for (const bool prefix : {false, true}) {
                ASSERT_TRUE(again.Parse(key.Format(separator, prefix)));
                EXPECT_EQ(again.Bytes(), key.Bytes());
            }
        }
    }
    Key128 key;
    ASSERT_TRUE(key.Parse("000102030405060708090A0B0C0D0E0F"));
    EXPECT_EQ(key.Bytes(), Sequential);
    EXPECT_EQ(key.Format('-', false), "0001-0203-0405-0607-0809-0A0B-0C0D-0E0F");
    EXPECT_EQ(key.Format(0, true), "0x000102030405060708090A0B0C0D0E0F");
}

TEST(Key128Text, BraceFormRoundTripsAndParsesHidden) {
    const std::array<uint8_t, 16> keys[] = {
        {},
        Sequential,
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C}};
    for (const auto& bytes : keys) {
        const std::string text = AesKeyTextEncode(bytes.data());
        SCOPED_TRACE(text);
        ASSERT_EQ(text.size(), AesKeyTextLength);
        EXPECT_EQ(text.front(), '{');
        EXPECT_EQ(text.back(), '}');
        std::array<uint8_t, 16> decoded{};
        ASSERT_TRUE(AesKeyTextDecode(decoded.data(), text));
        EXPECT_EQ(decoded, bytes);

        Key128 key;
        // The hex text makes the key visible first, so the hidden state checked below must come
        // from the brace text.
        ASSERT_TRUE(key.Parse("0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F"));
        ASSERT_TRUE(key.Parse(text));
        EXPECT_TRUE(key.IsHidden());
        EXPECT_EQ(key.Bytes(), bytes);
    }
}

// Every single-character change of a brace text must be caught, at every position and with
// every other character of the alphabet (and a few outside it).
TEST(Key128Text, RefusesAnyChangedDigit) {
    const std::array<uint8_t, 16> keys[] = {
        Sequential,
        {},
        {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C}};
    std::string alphabet;
    {
        // The alphabet is whatever characters the encoder uses; collect them from many keys.
        std::array<uint8_t, 16> k{};
        // The byte formula only spreads varied values over the keys. The loop ends once 64
        // different characters have been seen, or after 4096 keys.
        for (unsigned n = 0; n < 4096 && alphabet.size() < 64; ++n) {
            for (unsigned i = 0; i < 16; ++i)
                k[i] = static_cast<uint8_t>(n * 37 + i * 101 + (n >> 3) * i);
            for (const char c : AesKeyTextEncode(k.data()).substr(1, 24))
                if (alphabet.find(c) == std::string::npos)
                    alphabet += c;
        }
    }
    // With fewer characters collected, the replacements below would not cover the whole alphabet.
    // 24 characters of 6 bits carry 144 bits, 16 more than the key needs, which leaves room to
    // detect a change.
    ASSERT_EQ(alphabet.size(), 64u);
    const std::string outsiders = "{}- !\x80\xC3";

    for (const auto& bytes : keys) {
        const std::string good = AesKeyTextEncode(bytes.data());
        for (std::size_t pos = 1; pos <= 24; ++pos) {
            for (const char c : alphabet + outsiders) {
                // Putting the same character back would leave a valid text, which must not be
                // refused.
                if (c == good[pos])
                    continue;
                std::string bad = good;
                bad[pos] = c;
                std::array<uint8_t, 16> out{};
                // The marker value makes a write to the first byte visible after a refusal.
                out.fill(0x5A);
                EXPECT_FALSE(AesKeyTextDecode(out.data(), bad)) << bad;
                EXPECT_EQ(out[0], 0x5A) << "a refused text must leave the output alone";
            }
        }
    }
}

TEST(Key128Text, RefusesWrongShape) {
    const std::string good = AesKeyTextEncode(Sequential.data());
    std::array<uint8_t, 16> out{};
    EXPECT_FALSE(AesKeyTextDecode(out.data(), good.substr(0, 25)));        // 25 characters
    // Both braces are in place here, so the length alone has to cause the refusal. The next two
    // texts have the right length and one wrong brace each.
    EXPECT_FALSE(AesKeyTextDecode(out.data(), good.substr(0, 25) + "A}")); // 27 characters
    EXPECT_FALSE(AesKeyTextDecode(out.data(), "(" + good.substr(1)));
    EXPECT_FALSE(AesKeyTextDecode(out.data(), good.substr(0, 25) + ")"));
    EXPECT_FALSE(AesKeyTextDecode(out.data(), ""));

    Key128 key;
    // A broken brace text leaves the key hidden, unlike broken hex text, which leaves it visible.
    EXPECT_FALSE(key.Parse(good.substr(0, 25)));
    EXPECT_TRUE(key.IsHidden());
    EXPECT_EQ(key.Bytes(), (std::array<uint8_t, 16>{}));
}

TEST(Key128, KeyCheckBlockLayout) {
    std::array<uint8_t, 16> block{};
    // The number goes into the last four bytes, highest byte first: 0x00051234 becomes 00 05 12
    // 34.
    MakeKeyCheckBlock(block.data(), 0x00051234);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 12), std::string(KeyCheckPrefix, 12));
    EXPECT_EQ(block[12], 0x00);
    EXPECT_EQ(block[13], 0x05);
    EXPECT_EQ(block[14], 0x12);
    EXPECT_EQ(block[15], 0x34);

    std::array<uint8_t, 16> high{};
    // Only the low 20 bits of the number are used: 0xFFF51234 loses its top FFF and gives the same
    // block.
    MakeKeyCheckBlock(high.data(), 0xFFF51234);
    EXPECT_EQ(high, block);
    // The loop covers the whole array, so a terminating zero in it would fail. That is why the
    // string above is built with an explicit length of 12.
    for (const char c : KeyCheckPrefix)
        EXPECT_TRUE(c >= 0x21 && c <= 0x7E) << "the boot code expects printable ASCII";
}

TEST(Key128, EncryptCheckBlockGivesWordsFromTheEnd) {
    Key128 key;
    ASSERT_TRUE(key.Parse("000102030405060708090A0B0C0D0E0F"));
    // The block "QorlanAesCtr" 00 05 12 34 encrypted under this key is
    // 7B13CE994FDC67D925E728541BBAA3D8.
    const std::array<uint16_t, 8> expected = {0xA3D8, 0x1BBA, 0x2854, 0x25E7, 0x67D9, 0x4FDC, 0xCE99, 0x7B13};
    EXPECT_EQ(key.EncryptCheckBlock(0x51234), expected);

    std::array<uint8_t, 16> block{};
    // PassesCheck uses the block for number 0, rebuilt here with the cipher directly and encrypted
    // in place. Its low two bits must be zero, which about one random key in four achieves.
    MakeKeyCheckBlock(block.data(), 0);
    AesCipher(Sequential.data()).EncryptBlock(block.data(), block.data());
    EXPECT_EQ(key.PassesCheck(), (block[15] & 3) == 0);
    EXPECT_EQ(key.EncryptCheckBlock(0)[0], (block[14] << 8) | block[15]);
}

TEST(Key128, RandomizeGivesDifferentPassingKeys) {
    Key128 a, b;
    ASSERT_TRUE(a.Randomize(1234));
    ASSERT_TRUE(b.Randomize(1234));
    EXPECT_TRUE(a.PassesCheck());
    EXPECT_TRUE(b.PassesCheck());
    EXPECT_NE(a.Bytes(), b.Bytes()) << "the same seed must not give the same key";
    // With a one in four chance for each key, 32 passes in a row would be practically impossible
    // if Randomize did not select its keys by the check.
    for (int i = 0; i < 32; ++i) {
        ASSERT_TRUE(a.Randomize(0));
        EXPECT_TRUE(a.PassesCheck());
    }
}

} // namespace
} // namespace qor
