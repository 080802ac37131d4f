// Definition values in the prepared operand form, compared byte for byte; the field splitter;
// the pair list's growth.
#include "buildsys/DefinitionValue.h"
#include "buildsys/ValuePairList.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

std::string B(unsigned char code) {
    return std::string(1, static_cast<char>(code));
}

std::string Encoded(std::string value) {
    EncodeDefinitionValue(value);
    return value;
}

TEST(DefinitionValue, EncodesStringsOperatorsAndUnaryForms) {
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"1 << 4", "1" + B(0xC0) + "4"},
        {"-5", B(0xCB) + "5"},
        {"7-5", "7-5"},
        {"a % 3", "a" + B(0xCC) + "3"},
        {"%101", "%101"}, // a binary number where an operand is expected
        {"$1F%4", "$1F" + B(0xCC) + "4"},
        {"'x' 'y'", "'7879'"},
        {"\"\\x41\\101\"", "'4141'"},
        {"\"AB\"", "'4142'"},
        {"\"a\\n\"", "'610A'"},
        {"a == b", "a=b"},
        {"a != b && c >= d || e <= f >> 2",
         "a" + B(0xC4) + "b" + B(0xC5) + "c" + B(0xC3) + "d" + B(0xC6) + "e" + B(0xC2) + "f" + B(0xC1) + "2"},
        {"p->q", "p" + B(0xCE) + "q"},
        {"&x", B(0xC8) + "x"},
        {"*p + -1", B(0xC7) + "p+" + B(0xCB) + "1"},
        {"(-1)*2", "(" + B(0xCB) + "1)*2"},
        {"x;y", "x;y"},
        {"\t1\t+\t2", "1+2"},
        // An unclosed string is closed at the end; an escape above 255 keeps its low 8 bits and
        // the digit after a full escape is text again; an unknown escape keeps its character.
        {"\"ab", "'6162'"},
        {"\"\\x4142\"", "'1432'"},
        {"\"\\q\"", "'71'"},
        {"\"\\x41", "'41'"},
        {"\"a\" + 1", "'61'+1"},
        {"\"a\" \"b\"x", "'6162'x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encoded(c.value), c.expected) << "value: " << c.value;
}

TEST(DefinitionValue, SplitsBlankSeparatedFields) {
    const struct {
        const char* text;
        const char* fields[4];
    } cases[] = {
        {"a b c", {"a", "b", "c", ""}},        {"word", {"word", "", "", ""}}, {"a  b", {"a", "", "b", ""}},
        {"a b c d e f", {"a", "b", "c", "d"}}, {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        std::string fields[4] = {"x", "x", "x", "x"};
        SplitThreeFields(c.text, fields[0], fields[1], fields[2], fields[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fields[i], c.fields[i]) << "text: " << c.text << " field " << i;
    }
}

TEST(DefinitionValue, PairListGrowsFromEightByDoubling) {
    ValuePairList list;
    list.Reserve(9);
    EXPECT_EQ(list.Capacity(), 16u);
    list.Reserve(3);
    EXPECT_EQ(list.Capacity(), 16u);

    ValuePairList grown;
    grown.Reserve(5);
    EXPECT_EQ(grown.Capacity(), 8u);
    for (uint32_t i = 0; i < 20; ++i)
        grown.Append({i, i * 3});
    EXPECT_EQ(grown.Capacity(), 32u);
    ASSERT_EQ(grown.Count(), 20u);
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(grown[i].first, i);
        EXPECT_EQ(grown[i].second, i * 3);
    }
}

} // namespace
} // namespace qor
