/*
 * Checks the reading of number and string literals and the text form in which values are passed
 * on. ParseLiteral gives a raw 64-bit value, a flag for integer or fraction and the relocation
 * class 1. ValueToText writes the raw bits and the class in hex, and TextToValue reads that form
 * back as well as plain literals.
 */
#include "asm/wyx/front/WyxLiterals.h"

#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qor {
namespace {

// An integer is held with 24 bits below its unit, so 1 is 0x1000000, while a fraction has 47 and
// 0.5 is 2^46. The largest integer that fits is 2^39 - 1.
constexpr int64_t RawInteger(int64_t n) {
    return n * (int64_t{1} << 24);
}

struct LiteralCase {
    const char* token;
    bool ok;
    int64_t raw;
    bool isFloat;
    const char* message;
};

void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << '"' << Printable(c.token) << '"';
}

class WyxParseLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(WyxParseLiteral, Reads) {
    const LiteralCase& c = GetParam();
    WyxValue value;
    std::string message;
    ASSERT_EQ(ParseLiteral(c.token, value, &message), c.ok);
    // The message is compared before the early return because it does not follow from the result:
    // '' is accepted with a message, and FFH is refused without one.
    EXPECT_EQ(message, c.message);
    if (!c.ok)
        return;
    EXPECT_EQ(value.value.Raw(), c.raw);
    EXPECT_EQ(value.value.IsFloat(), c.isFloat);
    EXPECT_EQ(value.relocationClass, 1);
}

// A closing H wins over an opening 0B, so 0B1H is 177 and not a binary number, and a hex number
// has to start with a digit. A quoted literal holds at most four bytes and is taken as a signed
// 32-bit word, so 'FFFFFFFF' is -1. Reading 1.2.3 stops at the second point and gives 1.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxParseLiteral,
    ::testing::Values(
        LiteralCase{"", false, 0, false, ""}, LiteralCase{"12", true, RawInteger(12), false, ""},
        LiteralCase{"0X1F", true, RawInteger(31), false, ""}, LiteralCase{"0x1f", true, RawInteger(31), false, ""},
        LiteralCase{"1FH", true, RawInteger(31), false, ""}, LiteralCase{"0FFH", true, RawInteger(255), false, ""},
        LiteralCase{"FFH", false, 0, false, ""}, LiteralCase{"0B1H", true, RawInteger(0xB1), false, ""},
        LiteralCase{"0B101", true, RawInteger(5), false, ""}, LiteralCase{"101B", true, RawInteger(5), false, ""},
        LiteralCase{"1FB", false, 0, false, ""}, LiteralCase{"0.5", true, int64_t{1} << 46, true, ""},
        LiteralCase{"1.2.3", true, static_cast<int64_t>(1.2 * 0x1p47), true, ""},
        LiteralCase{"400000000000Q", true, int64_t{1} << 46, true, ""},
        LiteralCase{"0Q400000000000", true, int64_t{1} << 46, true, ""},
        LiteralCase{"0I0000000001000000", true, RawInteger(1), false, ""},
        LiteralCase{"'41424344'", true, RawInteger(0x41424344), false, ""},
        LiteralCase{"'FFFFFFFF'", true, RawInteger(-1), false, ""}, LiteralCase{"'4142434445'", false, 0, false, ""},
        LiteralCase{"''", true, 0, false, "Empty string"}, LiteralCase{"'414'", true, 0, false, "String format"},
        LiteralCase{"549755813887", true, RawInteger(549755813887), false, ""}, // 2^39 - 1
        LiteralCase{"549755813888", false, 0, false, "549755813888: Number out of range"},
        LiteralCase{"99999999999999999999999", false, 0, false, "99999999999999999999999: Number out of range"},
        LiteralCase{"12A", false, 0, false, ""}, LiteralCase{"X1", false, 0, false, ""}));

TEST(WyxValueToken, RoundTrips) {
    const WyxValue values[] = {
        WyxValue::FromInt(0),
        WyxValue::FromInt(-5),
        WyxValue{AsmValue::FromDouble(0.5), 1},
        WyxValue{AsmValue::FromDouble(-0.25), 0},
        WyxValue{AsmValue::FromInt(0x1234), static_cast<int32_t>(0x80030021u)},
        WyxValue{AsmValue::Undefined(), 1},
    };
    for (const WyxValue& v : values) {
        const std::string text = ValueToText(v);
        WyxValue back;
        // The raw bits, the form and the class are compared one by one, since an undefined value
        // or a class with its top bit set must survive the trip too.
        ASSERT_TRUE(TextToValue(text, back, nullptr)) << text;
        EXPECT_EQ(back.value.Raw(), v.value.Raw()) << text;
        EXPECT_EQ(back.value.IsFloat(), v.value.IsFloat()) << text;
        EXPECT_EQ(back.relocationClass, v.relocationClass) << text;
    }
    // 0Q marks a fraction and 0I an integer; sixteen hex digits of raw bits follow, then a
    // semicolon and eight digits of class.
    EXPECT_EQ(ValueToText(WyxValue{AsmValue::FromDouble(0.5), 0}), "0Q0000400000000000;00000000");
    EXPECT_EQ(ValueToText(WyxValue::FromInt(-1)), "0IFFFFFFFFFF000000;00000001");
}

TEST(WyxValueToken, ReadsLiteralsAndTheFractionMark) {
    WyxValue v;
    ASSERT_TRUE(TextToValue("0FFH", v, nullptr));
    EXPECT_EQ(v.value.Raw(), RawInteger(255));
    EXPECT_EQ(v.relocationClass, 1);
    // The exclamation mark makes the value a fraction although its digits are written with 0I. The
    // class FFFFFFFE is read as a signed word, -2.
    ASSERT_TRUE(TextToValue("0I0000000001000000;!FFFFFFFE", v, nullptr));
    EXPECT_TRUE(v.value.IsFloat());
    EXPECT_EQ(v.relocationClass, -2);
    EXPECT_FALSE(TextToValue("ABC;1", v, nullptr));
}

} // namespace
} // namespace qor
