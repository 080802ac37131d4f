/*
 * Checks the conversions between numbers and text: hex, quoted hex bytes, decimal, binary and 1.23
 * fractions on the way in, and several fixed notations on the way out. Most tests are tables of a
 * text and its expected result, run in a loop that names the failing text where the result alone
 * would not identify it. Unreadable input generally yields the marker UnknownValue, 0xEE00E0E0,
 * which is also an ordinary 32-bit number. Where that difference matters, a function returning a
 * bool is needed, and the formatters come in variants that print the marker as question marks or
 * as its digits.
 */
#include "common/Numbers.h"
#include "common/CountingDecimal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct HexNumberCase {
    std::string text;
    uint32_t value;
};

TEST(NumbersParseHex, Table) {
    const std::vector<HexNumberCase> cases = {
        {"1A", 26},
        {"0x1a", 26},
        {"0X1A", 26},
        {"ffffffff", 0xFFFFFFFF},
        {"123456789", 0x23456789}, // the first digit shifts out
        {"0x", UnknownValue},
        {"", UnknownValue},
        {"x12", UnknownValue},
        {"12 ", UnknownValue},
        {"1\xC0", UnknownValue},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHex(c.text), c.value) << c.text;
}

TEST(NumbersParseHex, SixtyFourBitsAndTry) {
    // The 64-bit reader has a marker of its own, so all eight digits of the 32-bit one remain an
    // ordinary value here.
    EXPECT_EQ(ParseHex64("0x123456789ABCDEF0"), 0x123456789ABCDEF0ull);
    EXPECT_EQ(ParseHex64("zz"), UnknownValue64);

    // The 99 shows that a refused text leaves the output untouched.
    int32_t out = 99;
    EXPECT_FALSE(TryParseHex("", out));
    EXPECT_FALSE(TryParseHex("0xG", out));
    EXPECT_EQ(out, 99);
    ASSERT_TRUE(TryParseHex("0xFFFFFFFF", out));
    // The 32 bits are kept as they stand, so eight F digits read as -1 in a signed output.
    EXPECT_EQ(out, -1);
    // The marker's own digits are a valid hex text for the function that can say so.
    ASSERT_TRUE(TryParseHex("EE00E0E0", out));
    EXPECT_EQ(static_cast<uint32_t>(out), UnknownValue);
}

TEST(NumbersParseHex, DigitsAndBytes) {
    // The count is an upper limit on the digits read after an optional 0x: "0x12A" with 2 gives
    // 0x12, while "7" with 4 gives 7. Asking for no digits gives 0, but finding none when some
    // were asked for gives the marker.
    EXPECT_EQ(ParseHexDigits("0x12A", 2), 0x12u);
    EXPECT_EQ(ParseHexDigits("1G", 2), UnknownValue);
    EXPECT_EQ(ParseHexDigits("1G", 1), 1u); // the G is not looked at
    EXPECT_EQ(ParseHexDigits("7", 4), 7u);
    EXPECT_EQ(ParseHexDigits("0x", 4), UnknownValue);
    EXPECT_EQ(ParseHexDigits("12", 0), 0u);

    uint8_t b = 7;
    EXPECT_TRUE(ParseHexByte("aF", b));
    EXPECT_EQ(b, 0xAF);
    b = 7;
    // A byte needs exactly two hex digits; one digit, or a bad second one, fails without touching
    // b.
    EXPECT_FALSE(ParseHexByte("A", b));
    EXPECT_FALSE(ParseHexByte("AG", b));
    EXPECT_FALSE(ParseHexByte("\xC0\xC1", b));
    EXPECT_EQ(b, 7);
}

TEST(NumbersQuoted, LiteralsCountsAndBytes) {
    EXPECT_TRUE(IsQuotedLiteral("'41'"));
    EXPECT_TRUE(IsQuotedLiteral("''"));
    EXPECT_FALSE(IsQuotedLiteral("'41'x"));
    EXPECT_FALSE(IsQuotedLiteral("'4'1'"));
    // The opening and closing quotes must be two separate characters.
    EXPECT_FALSE(IsQuotedLiteral("'"));
    EXPECT_TRUE(ConsistsOfChars("", "ab"));
    EXPECT_TRUE(ConsistsOfChars("abba", "ab"));
    EXPECT_FALSE(ConsistsOfChars("abc", "ab"));

    std::string error;
    // Two digits make one byte, so 'AB' counts 1 and the three digits of 'ABC' are an error. The
    // error text is optional, as the call without a pointer shows.
    EXPECT_EQ(QuotedHexByteCount("'AB'", &error), 1);
    EXPECT_EQ(QuotedHexByteCount("''", &error), -1);
    EXPECT_EQ(error, "Empty string");
    EXPECT_EQ(QuotedHexByteCount("'ABC'", &error), -1);
    EXPECT_EQ(error, "String format");
    EXPECT_EQ(QuotedHexByteCount("'ABC'"), -1);

    std::string bytes = "old";
    EXPECT_TRUE(QuotedHexToBytes("'414243'", bytes));
    EXPECT_EQ(bytes, "ABC");
    EXPECT_TRUE(QuotedHexToBytes("'00FF'", bytes));
    EXPECT_EQ(bytes, std::string("\x00\xFF", 2));
    // Pairs are stored as they are read: 41 has already become A when G2 fails. A caller must test
    // the result before using the bytes.
    EXPECT_FALSE(QuotedHexToBytes("'41G2'", bytes));
    EXPECT_EQ(bytes, "A");
    EXPECT_FALSE(QuotedHexToBytes("'4142x", bytes));
    EXPECT_FALSE(QuotedHexToBytes("'41''", bytes)); // odd length
    EXPECT_FALSE(QuotedHexToBytes("''", bytes));
    EXPECT_TRUE(bytes.empty());
}

struct DecodeCase {
    std::string text;
    int32_t value;
};

// Fractions are scaled by 2^23 and truncated: 0.5 gives 4194304, and 1.2 gives 10066329 from
// 10066329.6. 256.0 would be 2^31, one above the largest int32_t, and ends as 0x80000000, the same
// bits as -256.0. Plain decimals clamp at the limits, whereas hex keeps its low 32 bits, so
// 123456789H gives 0x23456789. Quoted bytes fill at most 32 bits; a fifth byte makes the text
// unknown.
TEST(NumbersDecodeValue, Table) {
    const int32_t unknown = UnknownValueSigned;
    const std::vector<DecodeCase> cases = {
        {"", unknown},
        {"ABC", unknown},
        // decimal integers, read as atol reads them and clamped
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"1-2", 1},
        {"-", 0},
        {"+-5", 0},
        {"4294967295", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
        {"2147483647", 2147483647},
        // hex
        {"0x1f", 31},
        {"1fh", 31},
        {"01FH", 31},
        {"FFH", unknown},
        {"0FFFFFFFFH", -1},
        {"0x", 0},
        {"0x1G", unknown},
        {"1BH", 27},
        {"0B1H", 177},
        {"123456789H", 0x23456789},
        // binary
        {"101b", 5},
        {"0b101", 5},
        {"1B", 1},
        {"12B", unknown},
        {"0B", 0},
        {"0B2", unknown},
        // the "0B" rule restates the text behind it, which may then be hex
        {"0BX12", 0x12B},
        // quoted bytes, first byte most significant
        {"'41'", 0x41},
        {"'41424344'", 0x41424344},
        {"'4142434445'", unknown},
        {"''", 0},
        {"'4'", 0},
        {"'4G'", unknown},
        {"'ff'", 0xFF},
        // the colon test
        {"'313A'", unknown},
        {"'413A'", 0x413A},
        {"10:5", unknown},
        // 1.23 fractions
        {"0.5", 4194304},
        {"1.5", 12582912},
        {"-1.0", -8388608},
        {"256.0", static_cast<int32_t>(0x80000000u)},
        {"-256.0", static_cast<int32_t>(0x80000000u)},
        {"255.9999999", 2147483647},
        {"1.2.3", 10066329},
        {".5", 4194304},
        {"1.", 8388608},
        {".", 0},
        {"-.", 0},
        {"0.0000001", 0},
        // bytes above 0x7F are ordinary data, never a number
        {"\x80", unknown},
        {"1\xFF", unknown},
        {"\xC0"
         "5",
         unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeValue(c.text), c.value) << c.text;
    // The flag decides how digits without any prefix or suffix are read: "10" is 16 as hex and 10
    // as decimal.
    EXPECT_EQ(ParseNumber("10", true), 16);
    EXPECT_EQ(ParseNumber("10", false), 10);
}

// Texts whose restating rules would repeat without end, and very long texts: each gives a
// result and nothing else.
TEST(NumbersDecodeValue, RestatingAndLongTextsEnd) {
    const int32_t unknown = UnknownValueSigned;
    EXPECT_EQ(DecodeValue("0BB"), unknown);
    EXPECT_EQ(DecodeValue("0BBBBBBBB"), unknown);
    EXPECT_EQ(DecodeValue("0XX"), unknown);
    EXPECT_EQ(DecodeValue("0" + std::string(1 << 20, 'B') + "1"), unknown);
    EXPECT_EQ(DecodeValue("0" + std::string(1 << 20, 'X') + "1"), unknown);
    EXPECT_EQ(DecodeValue("0B" + std::string(1 << 20, 'B')), unknown);

    // Length alone is no overflow: a million leading zeros leave the value at 1.
    EXPECT_EQ(DecodeValue(std::string(1 << 20, '0') + "1"), 1);
    EXPECT_EQ(DecodeValue(std::string(1 << 20, '0') + "1FH"), 31);
    EXPECT_EQ(DecodeValue("0." + std::string(1 << 20, '0') + "1"), 0);
    // This is 10^400, beyond the range of a double, and it still has to end in a defined result.
    EXPECT_EQ(DecodeValue("1" + std::string(400, '0') + ".5"), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(DecodeValue(std::string(1 << 20, '\xE5')), unknown);
    EXPECT_EQ(DecodeValue("'" + std::string(1 << 20, 'A') + "'"), unknown);
}

// Counts and line numbers from damaged files clamp instead of wrapping negative.
TEST(NumbersLeadingDecimal, StopsAtNonDigitAndClamps) {
    EXPECT_EQ(LeadingDecimalClamped(""), 0);
    EXPECT_EQ(LeadingDecimalClamped("x12"), 0);
    EXPECT_EQ(LeadingDecimalClamped("123:45"), 123);
    EXPECT_EQ(LeadingDecimalClamped("2147483647"), INT32_MAX);
    // One above the largest int32_t is the first value that clamps.
    EXPECT_EQ(LeadingDecimalClamped("2147483648"), INT32_MAX);
    EXPECT_EQ(LeadingDecimalClamped(std::string(400, '9')), INT32_MAX);
}

TEST(NumbersSemicolonList, ItemsAndValues) {
    // The position is both input and output: each call returns the item there and steps past its
    // semicolon. In "a;;b" the position is 2 after "a" and 4, the length, after "b". An empty item
    // and the end of the list both return an empty text, so only the position tells them apart.
    int pos = 0;
    EXPECT_EQ(NextSemicolonItem("a;;b", pos), "a");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(NextSemicolonItem("a;;b", pos), "");
    EXPECT_EQ(NextSemicolonItem("a;;b", pos), "b");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(NextSemicolonItem("a;;b", pos), "");
    EXPECT_EQ(pos, 4);

    // A negative position takes the whole text as one item, semicolon and spaces included, and
    // moves to its length, 6.
    pos = -3;
    EXPECT_EQ(NextSemicolonItem(" x ; y", pos), " x ; y");
    EXPECT_EQ(pos, 6);

    // An empty item yields the default, here 7, and still moves on, so the third call reaches
    // 0x10.
    pos = 0;
    EXPECT_EQ(NextSemicolonValue("10;;0x10", pos, 7), 10);
    EXPECT_EQ(NextSemicolonValue("10;;0x10", pos, 7), 7);
    EXPECT_EQ(NextSemicolonValue("10;;0x10", pos, 7), 16);
}

struct TextCase {
    std::string actual;
    std::string expected;
};

TEST(NumbersFormat, Table) {
    // HexToStringWidth keeps the low digits, so 0x1234 at width 2 is "34"; it pads to at most 15
    // digits and writes nothing for widths below 1. HexMinWidth pads but never cuts. Size texts
    // take an exponent: 14 means 2^14, or 16k, and 83 means 2^63 M. An exponent of 84 would need
    // 2^64, which no 64-bit number holds, hence "?M".
    const std::vector<TextCase> cases = {
        {IntToString(0), "0"},
        {IntToString(-2147483647 - 1), "-2147483648"},
        {HexToString(0), "0"},
        {HexToString(0xABCDEF12), "ABCDEF12"},
        {HexToStringWidth(0x1234, 2), "34"},
        {HexToStringWidth(0x1234, 6), "001234"},
        {HexToStringWidth(0x1234, 10), "0000001234"},
        {HexToStringWidth(0x1234, 40), "000000000001234"},
        {HexToStringWidth(0x1234, 0), ""},
        {HexToStringWidth(0x1234, -1), ""},
        {HexToStringWidth(UnknownValue, 2), "????????"},
        {HexMinWidth(0xA, 4), "000A"},
        {HexMinWidth(0x12345, 4), "12345"},
        {HexMinWidth(0, 0), "0"},
        {HexMinWidth(UnknownValue, 2), "EE00E0E0"},
        {HexString2(0x1FF), "FF"},
        {HexString3(0xABCD), "BCD"},
        {HexString4(0xA), "000A"},
        {HexString5(0x123456), "23456"},
        {HexString6(0xFFFFFF), "FFFFFF"},
        {HexString8(UnknownValue), "????????"},
        {HexString8Plain(UnknownValue), "EE00E0E0"},
        {HexWordSpaced(0x12AB), "12 AB"},
        {HexWordSpaced(0xFFFF12AB), "12 AB"},
        {HexString40(0xEF, 0x1F), "1F000000EF"},
        {HexString56(0xFF123456789ABCDEull), "123456789ABCDE"},
        {HexString64(0x1ull), "0000000000000001"},
        {HexBankAddress((3u << 16) + 0xAB), "3:00AB"},
        {HexBankAddress(0xFFFFFFFF), "F:FFFF"},
        {PowerOfTwoSizeText(14), "16k"},
        {PowerOfTwoSizeText(20), "1M"},
        {PowerOfTwoSizeText(9), "512"},
        {PowerOfTwoSizeText(0), "1"},
        {PowerOfTwoSizeText(51), "2147483648M"},
        {PowerOfTwoSizeText(83), "9223372036854775808M"},
        {PowerOfTwoSizeText(84), "?M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    std::string text = "x";
    AppendHexWidth(text, 0xBEEF, 4);
    // The marker takes eight question marks even where the width asks for four.
    AppendHexWidth(text, UnknownValue, 4);
    EXPECT_EQ(text, "xBEEF????????");

    // Written one after another into one buffer, each ending where the next begins.
    char buffer[3 * MaxHexWidth] = {};
    // The writes take 5, 8, 1, 0 and 15 characters, 29 in all. A buffer must allow for the eight
    // of the marker even when a smaller width is passed.
    char* end = WriteHexWidth(buffer, 0x12345, 5);
    end = WriteHexWidth(end, UnknownValue, 2);
    end = WriteHexWidth(end, 0xA, 1);
    end = WriteHexWidth(end, 0xBEEF, -1);
    end = WriteHexWidth(end, 0x1234, 40);
    EXPECT_EQ(std::string(buffer, end), "12345????????A000000000001234");
}

TEST(NumbersFormat, GeneralNotation) {
    // Floats show up to seven significant digits and always keep the point, even with nothing
    // behind it. 9999999.6f is already 10000000 as a float, because floats of that size are whole
    // numbers, and so it prints as 1.e+07. Fixed24 values are divided by 2^23 after bit 23 is
    // taken as the sign: 0xC00000 stands for -0x400000 and gives -0.5.
    const std::vector<TextCase> cases = {
        {FloatToString(1.0f), "1."},
        {FloatToString(0.5f), "0.5"},
        {FloatToString(-0.5f), "-0.5"},
        {FloatToString(1234567.0f), "1234567."},
        {FloatToString(1.2345678e7f), "1.234568e+07"},
        {FloatToString(0.05f), "5.e-02"},
        {FloatToString(0.25f), "0.25"},
        {FloatToString(0.0f), "0."},
        {FloatToString(1e-30f), "1.e-30"},
        {FloatToString(9999999.6f), "1.e+07"},
        {Fixed24ToString(0x400000), "0.5"},
        {Fixed24ToString(0xC00000), "-0.5"},
        {Fixed24ToString(0x800000), "-1."},
        {Fixed24ToString(0x7FFFFF), "0.9999998808"},
        {Fixed24ToString(0x000001), "1.192092896e-07"},
        {Fixed24ToString(UnknownValue), ".???"},
        {Fixed24ToString(0x01000000), "2."}, // bit 23 clear: the upper bits count as they are
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Numbers in a row, repeated, going back, across a power of ten, negative and at the ends of the
// range all read as std::to_string writes them.
TEST(CountingDecimal, ReadsAsWrittenInFull) {
    std::vector<int32_t> numbers;
    // Each number goes in twice, so both the repeat and the step to the next are covered,
    // including the carries from 9 to 10, 99 to 100 and 999 to 1000.
    for (int32_t n = 0; n <= 1200; ++n)
        numbers.insert(numbers.end(), {n, n});
    for (const int32_t n : {999998, 999999, 1000000, 1000001, 57, 56, 57, -3, -2, -1, 0, 1, 9, 10, 99, 100})
        numbers.push_back(n);
    // INT32_MAX is followed directly by INT32_MIN, the pair where adding one to a signed number
    // would overflow.
    numbers.insert(numbers.end(), {INT32_MAX - 2, INT32_MAX - 1, INT32_MAX, INT32_MIN, INT32_MIN + 1, 0});
    // One object serves the whole list, so each result may depend on the number before it; a fresh
    // object per number would test none of the transitions.
    CountingDecimal digits;
    for (const int32_t n : numbers)
        ASSERT_EQ(digits.For(n), std::to_string(n)) << n;
}

} // namespace
} // namespace qor
