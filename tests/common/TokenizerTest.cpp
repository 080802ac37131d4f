/*
 * Pins down how CTokenizer cuts a text at its delimiter characters and turns the pieces into
 * numbers, truths and quoted strings. Each read starts where the last one stopped, so the order of
 * the calls in a test is part of what it checks. A token that does not suit the requested type is
 * used up all the same, and the caller gets the fallback it passed in. Reading on after the end is
 * allowed and gives the fallback, or an empty token.
 */
#include "common/Tokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qor {
namespace {

// The guard stops after 100 tokens, so a tokenizer that no longer advances fails the comparison
// instead of hanging the test.
std::vector<std::string> AllTokens(const std::string& text, const std::string& delimiters) {
    CTokenizer tokenizer(text, delimiters);
    std::vector<std::string> tokens;
    for (int guard = 0; tokenizer.HasMore() && guard < 100; ++guard)
        tokens.push_back(tokenizer.NextToken());
    return tokens;
}

TEST(Tokenizer, SplitsAtEveryDelimiter) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    // Empty tokens at the front and in the middle are kept, but a delimiter at the very end opens
    // no further token: "a||b" gives three tokens, "a|" only one. Each character of the delimiter
    // string separates on its own, and without delimiters the whole text is one token.
    const Case cases[] = {
        {"c|cc|cpp", "|", {"c", "cc", "cpp"}},
        {"a||b", "|", {"a", "", "b"}},
        {"|a", "|", {"", "a"}},
        {"a|", "|", {"a"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
        {"", "|", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllTokens(c.text, c.delimiters), c.tokens) << '"' << c.text << '"';
}

TEST(Tokenizer, TokenAtTheEndIsEmpty) {
    CTokenizer tokenizer("x", "|");
    EXPECT_EQ(tokenizer.NextToken(), "x");
    EXPECT_FALSE(tokenizer.HasMore());
    EXPECT_EQ(tokenizer.NextToken(), "");
}

TEST(Tokenizer, NumbersFallBackWhenTheTokenIsNoNumber) {
    CTokenizer tokenizer("12abc,x", ",");
    // The leading digits are enough for a number, and the rest of the token is skipped: after 12
    // the next read sees "x", not "abc".
    EXPECT_EQ(tokenizer.NextInt(7), 12);
    EXPECT_EQ(tokenizer.NextInt(7), 7);
    EXPECT_FALSE(tokenizer.HasMore());
    EXPECT_EQ(tokenizer.NextInt(7), 7);
}

TEST(Tokenizer, IntegerForms) {
    struct Case {
        const char* token;
        long expected;
    };
    // One digit makes a number, so "0x10" stops at the x and gives 0, while "-" has no digit and
    // gives the fallback 99. Values out of range are held at the 32-bit limits, even where long is
    // wider.
    const Case cases[] = {
        {" -42", -42},
        {"+5", 5},
        {"0", 0},
        {"-", 99},
        {"", 99},
        {"x1", 99},
        {"0x10", 0},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483648L},
    };
    for (const Case& c : cases) {
        CTokenizer tokenizer(c.token, ",");
        // An empty text is exhausted at once; take that as the fallback too.
        EXPECT_EQ(tokenizer.NextInt(99), c.expected) << '"' << c.token << '"';
    }
    // With a 64-bit long the first value is exactly the minimum and the second is one above the
    // maximum, so only the second has to be clamped.
    CTokenizer longs("-9223372036854775808,9223372036854775808", ",");
    EXPECT_EQ(longs.NextLong(0), std::numeric_limits<long>::min());
    EXPECT_EQ(longs.NextLong(0), std::numeric_limits<long>::max());
}

TEST(Tokenizer, FloatingPointForms) {
    // Overflow and underflow still count as numbers: 1e999 becomes infinity and 1e-999 becomes
    // zero, while "abc" gives the fallback -1.
    CTokenizer tokenizer("2.5e3|-0.125|+1.5x|.5|abc|1e999|1e-999", "|");
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1), 2500.0);
    EXPECT_FLOAT_EQ(tokenizer.NextFloat(-1), -0.125f);
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1), 1.5);
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1), 0.5);
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1), -1.0);
    EXPECT_TRUE(std::isinf(tokenizer.NextFloat(-1)));
    EXPECT_DOUBLE_EQ(tokenizer.NextDouble(-1), 0.0);
}

TEST(Tokenizer, Truths) {
    // The fallbacks are the opposite of the expected results, so a returned fallback would show
    // up. The exceptions are "yes" and the read after the end, where both are the same.
    CTokenizer tokenizer("TRUE|2|0|yes|False|-1", "|");
    EXPECT_TRUE(tokenizer.NextBool(false));
    EXPECT_TRUE(tokenizer.NextBool(false));
    EXPECT_FALSE(tokenizer.NextBool(true));
    EXPECT_FALSE(tokenizer.NextBool(false));
    EXPECT_FALSE(tokenizer.NextBool(true));
    EXPECT_TRUE(tokenizer.NextBool(false));
    EXPECT_TRUE(tokenizer.NextBool(true)); // exhausted
}

TEST(Tokenizer, QuotedStringsAlwaysMakeProgress) {
    // A comma between quotes belongs to the string. The last string has no closing quote and runs
    // to the end of the text.
    CTokenizer tokenizer("\"a,b\",\"c\"x,\"open", ",");
    EXPECT_EQ(tokenizer.NextString(true, "-"), "a,b");
    EXPECT_EQ(tokenizer.NextString(true, "-"), "c");
    // The closing quote was followed by no delimiter: the next read starts right after it.
    EXPECT_EQ(tokenizer.NextString(false, "-"), "x");
    EXPECT_EQ(tokenizer.NextString(true, "-"), "open");
    EXPECT_FALSE(tokenizer.HasMore());
    EXPECT_EQ(tokenizer.NextString(true, "-"), "-");

    CTokenizer unquoted("no quotes here", ",");
    // When a quote is demanded and none follows, the read uses up the whole text, so a loop on
    // HasMore still ends.
    EXPECT_EQ(unquoted.NextString(true, "-"), "-");
    EXPECT_FALSE(unquoted.HasMore());
}

TEST(Tokenizer, NewTextRestartsAndNewDelimitersApply) {
    CTokenizer tokenizer("a|b", "|");
    EXPECT_EQ(tokenizer.NextToken(), "a");
    // The unread "b" is dropped with the old text. The new delimiters replace the old set, which
    // makes "|" an ordinary character in "y|z".
    tokenizer.SetText("x;y|z");
    tokenizer.SetDelimiters(";");
    EXPECT_EQ(tokenizer.NextToken(), "x");
    EXPECT_EQ(tokenizer.NextToken(), "y|z");
}

} // namespace
} // namespace qor
