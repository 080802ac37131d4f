// The float helper's conversion: single-precision words rounded to nearest even, the comment
// line, invalid formulas, values beyond the single range, and the same under de_DE.UTF-8.
#include "tools/tables/FloatConvert.h"

#include <cfloat>
#include <clocale>
#include <gtest/gtest.h>
#include <locale>

namespace qor {
namespace {

void CheckConversions() {
    const struct {
        const char* formula;
        const char* line;
    } cases[] = {
        {"4*arctan(1)", "0x40490FDB\t;// 3.141593 = 4*arctan(1)"},
        {"1", "0x3F800000\t;// 1.000000 = 1"},
        {"-2", "0xC0000000\t;// -2.000000 = -2"},
        {"0.1", "0x3DCCCCCD\t;// 0.100000 = 0.1"},
        {"0.5/4", "0x3E000000\t;// 0.125000 = 0.5/4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatConvert(c.formula).value_or("(none)"), c.line) << c.formula;
    for (const char* invalid : {"", "1+", "x", "(1"})
        EXPECT_FALSE(FloatConvert(invalid).has_value()) << invalid;
    // 1e300 is infinite as a single; its "%f" form is 301 digits and the decimals, all written.
    const std::string big = FloatConvert("1e300").value_or("");
    EXPECT_EQ(big.substr(0, 35), "0x7F800000\t;// 10000000000000000525"); // as Python's "%f" % 1e300
    EXPECT_EQ(big.size(), 15 + 301 + 7 + 3 + 5u);
    EXPECT_EQ(big.substr(big.size() - 16), "0.000000 = 1e300");
}

TEST(FloatHelper, Conversions) {
    CheckConversions();
}

TEST(FloatHelper, RoundingAtTheEdges) {
    EXPECT_EQ(SingleBits(FLT_MAX), 0x7F7FFFFFu);
    EXPECT_EQ(SingleBits(0x1.fffffefp127), 0x7F7FFFFFu); // below halfway: the largest single
    EXPECT_EQ(SingleBits(0x1.ffffffp127), 0x7F800000u);  // halfway rounds to even: infinity
    EXPECT_EQ(SingleBits(-1e39), 0xFF800000u);
    EXPECT_EQ(SingleBits(1.0 + 0x1p-24), 0x3F800000u);   // a tie goes to the even mantissa
    EXPECT_EQ(SingleBits(1.0 + 0x1.8p-23), 0x3F800002u); // ... also upward
    EXPECT_EQ(SingleBits(1e-50), 0x00000000u);
}

TEST(FloatHelper, SameUnderGermanLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the install step generates de_DE.UTF-8";
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    CheckConversions();
    std::locale::global(previous);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace qor
