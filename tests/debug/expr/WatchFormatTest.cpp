// The display formats a watched scalar is shown in: the suffix kinds the expression language
// names map onto them, numbers by width and sign, and a bit field taken out of its word first.
// The float case is checked against IEEE single precision (0x3FC00000 is 1.5).
#include "debug/expr/WatchFormat.h"
#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/info/DebugInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// The format the '#' suffix of the expression names.
WatchFormat SuffixFormat(const std::string& text) {
    DebugInfo info;
    std::vector<std::string> messages;
    DbgNodePool pool;
    DbgExpressionSource source(messages);
    source.SetInput(text, false);
    DbgExpressionLexer lexer(source, pool, info);
    DbgExpr parser;
    EXPECT_EQ(ParseDbgExpression(parser, lexer, source), 0) << text;
    return WatchFormatOfKind(pool.FormatKind());
}

TEST(WatchFormat, SuffixLettersNameTheFormatsOfTheWatchList) {
    const struct {
        const char* text;
        WatchFormat format;
    } cases[] = {
        {"x#d", WatchFormat::SignedDecimal}, {"x#S", WatchFormat::SignedDecimal}, {"x#u", WatchFormat::UnsignedDecimal},
        {"x#4X", WatchFormat::Hex},          {"x#f", WatchFormat::Float},         {"x#4", WatchFormat::Default},
        {"x", WatchFormat::Default},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuffixFormat(c.text), c.format) << c.text;
    EXPECT_EQ(WatchFormatOfKind(5), WatchFormat::Default);
    EXPECT_EQ(WatchFormatOfKind(-1), WatchFormat::Default);
}

TEST(WatchFormat, NumbersByWidthAndSign) {
    const struct {
        uint32_t value, bytes, signBits;
        WatchFormat format;
        bool bitfield;
        const char* text;
    } cases[] = {
        {0x3FC00000, 4, 32, WatchFormat::Float, false, "1.500000"},
        {0x7, 1, 3, WatchFormat::SignedDecimal, true, "-1"},
        {0x7, 1, 3, WatchFormat::Float, true, "n/a"},
        {0x123456, 3, 24, WatchFormat::Hex, false, "0x123456"},
        {0xC8, 1, 8, WatchFormat::Hex, false, "0xC8"},
        {0xC8, 1, 8, WatchFormat::SignedDecimal, false, "-56"},
        {0xC8, 1, 8, WatchFormat::UnsignedDecimal, false, "200"},
        {0x80000000, 4, 32, WatchFormat::SignedDecimal, false, "-2147483648"},
        {0x80000000, 4, 32, WatchFormat::Hex, false, "0x80000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWatchNumber(c.value, c.bytes, c.signBits, c.format, c.bitfield), c.text) << c.text;
}

TEST(WatchFormat, ABitFieldIsTakenOutOfItsWord) {
    DebugInfo info;
    bool iram = false;
    // Three bits from bit 4; the word 0xFF2F holds 2 there, 0xFF7F holds 7 (-1 signed).
    const dbginfo::BaseType* field = info.ParseTypeSpec(iram, "F[4:3]", false);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->IsBitfield());
    EXPECT_EQ(FormatWatchScalar(0xFF2F, *field, WatchFormat::SignedDecimal), "2");
    EXPECT_EQ(FormatWatchScalar(0xFF2F, *field, WatchFormat::Hex), "0x02");
    EXPECT_EQ(FormatWatchScalar(0xFF7F, *field, WatchFormat::SignedDecimal), "-1");
    EXPECT_EQ(FormatWatchScalar(0xFF7F, *field, WatchFormat::UnsignedDecimal), "7");
    EXPECT_EQ(FormatWatchScalar(0xFF7F, *field, WatchFormat::Float), "n/a");
    const dbginfo::BaseType* word = info.ParseTypeSpec(iram, "s", false);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(FormatWatchScalar(0xFFFE, *word, WatchFormat::SignedDecimal), "-2");
    EXPECT_EQ(FormatWatchScalar(0xFFFE, *word, WatchFormat::Hex), "0xFFFE");
}

} // namespace
} // namespace qor
