/*
 * Compares the text helpers and the compact integer code with literal results, mostly at their
 * edges: empty input, a separator at the end, bytes above 0x7F and damaged codes. The split
 * functions replace the list they are given and return its new size, while AppendOutputLines adds
 * to it and counts only what it added. The encoders likewise append to their string. The decoders
 * take a string_view as a cursor and move its start past what they read, so calls can be chained
 * until the text is empty.
 */
#include "common/TextHelpers.h"
#include "common/CompactCode.h"

#include <gtest/gtest.h>

#include <climits>

namespace qor {
namespace {

using Pieces = std::vector<std::string>;

// Blanks in a row count as one separator, but two commas enclose an empty piece. A separator at
// the very end opens no further piece, so "," gives one and not two. Blanks are dropped before a
// piece and kept behind it, as "x " shows.
TEST(TextHelpers, SplitAtCharsAndBlanks) {
    Pieces out;
    EXPECT_EQ(SplitAtBlanks("A  B\tC", out), 3u);
    EXPECT_EQ(out, (Pieces{"A", "B", "C"}));
    EXPECT_EQ(SplitAtChars("a,,b", ",", out), 3u);
    EXPECT_EQ(out, (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitAtChars(",", ",", out), 1u);
    EXPECT_EQ(out, (Pieces{""}));
    EXPECT_EQ(SplitAtChars("  x ; y;", ";", out), 2u);
    EXPECT_EQ(out, (Pieces{"x ", "y"}));
    EXPECT_EQ(SplitAtChars("", ",", out), 0u);
    EXPECT_TRUE(out.empty());
}

// An empty separator never splits, and trimming has no effect inside the single piece. Text behind
// the last separator counts even if it is only a blank: "x::y:: " has a third piece, "a,b," does
// not.
TEST(TextHelpers, SplitAtSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        bool trim;
        Pieces expected;
    } cases[] = {
        {"a , b", ",", false, {"a ", " b"}},
        {"a , b", ",", true, {"a", "b"}},
        {"a,b,", ",", false, {"a", "b"}},
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a , b", "", true, {"a , b"}},
        {"x::y:: ", "::", false, {"x", "y", ""}},
        {"", ",", false, {}},
        // Bytes 0x80-0xFF are letters, not space: they stay at the ends of pieces.
        {"caf\xE9 ,\xC0 ", ",", true, {"caf\xE9", "\xC0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.separator);
        // The old entry must be gone afterwards, also for the empty text, where nothing is added.
        Pieces out{"stale"};
        EXPECT_EQ(SplitAtSeparator(out, c.text, c.separator, c.trim), c.expected.size());
        EXPECT_EQ(out, c.expected);
    }
}

// CR LF counts as one line end, while CR CR and LF CR LF count as two and leave an empty line
// between them. An empty text has no lines at all.
TEST(TextHelpers, OutputLinesEndAtAnyLineEndAndKeepAnUnendedLast) {
    const struct {
        const char* text;
        Pieces lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"\r\n\r\nx\r\n", {"", "", "x"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Pieces out{"kept"};
        EXPECT_EQ(AppendOutputLines(c.text, out), c.lines.size());
        Pieces expected{"kept"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(TextHelpers, Join) {
    Pieces abc{"A", "B", "C"};
    EXPECT_EQ(JoinStrings(abc, "; "), "A; B; C");
    EXPECT_EQ(JoinStringsReversed(abc, "; "), "C; B; A");
    EXPECT_EQ(JoinStrings(abc, {}), "ABC");
    EXPECT_EQ(JoinStrings({}, ","), "");
    EXPECT_EQ(JoinStringsReversed({}, ","), "");
}

TEST(TextHelpers, CaseBlindComparisonIsAsciiOnly) {
    EXPECT_TRUE(StrEqualNoCase("Label_1", "LABEL_1"));
    EXPECT_TRUE(StrEqualNoCase("", ""));
    EXPECT_FALSE(StrEqualNoCase("a", "ab"));
    EXPECT_FALSE(StrEqualNoCase("\xE9", "\xC9")); // Latin-1 letters are not case-mapped
    EXPECT_FALSE(StrEqualNoCase("\xC0", "\xE0")); // nor are operator codes
    EXPECT_TRUE(StrEqualCharNoCase("x", 'X'));
    EXPECT_FALSE(StrEqualCharNoCase("xx", 'x'));
    EXPECT_FALSE(StrEqualCharNoCase("", 'x'));
    EXPECT_TRUE(HasPrefixNoCase("dp1+4", "DP1"));
    EXPECT_TRUE(HasSuffixNoCase("main.S", ".s"));
    EXPECT_TRUE(HasSuffixNoCase(".s", ".s"));
    EXPECT_FALSE(HasSuffixNoCase("s", ".s"));           // shorter than the suffix
    EXPECT_FALSE(HasPrefixNoCase("\xE9t\xE9", "\xC9")); // Latin-1 stays as it is here too
}

// Both conversions make one pass and do not look at their own output. From CR CR LF one CR is
// removed and the CR LF that results stays; LfToCrLf adds a CR even where one is already present.
// The round trip therefore starts from text with bare LF.
TEST(TextHelpers, LineEndConversions) {
    EXPECT_EQ(CrLfToLf("a\r\nb\r\r\n\n\r"), "a\nb\r\n\n\r"); // a lone CR stays
    EXPECT_EQ(LfToCrLf("a\nb\r\n"), "a\r\nb\r\r\n");
    EXPECT_EQ(CrLfToLf(LfToCrLf("x\n\ny")), "x\n\ny");
}

// The direction of the folding matters for '_' (0x5F): it lies before 'a' (0x61) but after 'A'
// (0x41), so folding to upper case would reverse the second check.
TEST(TextHelpers, CaseBlindOrderFoldsToLowerCase) {
    EXPECT_EQ(StrCompareNoCase("Main.o", "main.O"), 0);
    EXPECT_LT(StrCompareNoCase("_x", "A"), 0); // '_' before the letters, as stricmp sorts
    EXPECT_GT(StrCompareNoCase("b", "A"), 0);
    EXPECT_LT(StrCompareNoCase("ab", "AB0"), 0); // a prefix sorts first
    EXPECT_GT(StrCompareNoCase("\xE0", "z"), 0); // bytes above 0x7F sort last, unmapped
}

// The result says whether the part was found, not whether the text changed: an empty part is found
// and removes nothing.
TEST(TextHelpers, RemoveNoCase) {
    std::string text = "ABCdef";
    EXPECT_TRUE(RemoveNoCase(text, "CD"));
    EXPECT_EQ(text, "ABef");
    EXPECT_FALSE(RemoveNoCase(text, "zz"));
    EXPECT_EQ(text, "ABef");
    EXPECT_TRUE(RemoveNoCase(text, ""));
    EXPECT_EQ(text, "ABef");
}

// The literal of the second check holds two backslashes and an x, and both backslashes go. One at
// the very end has nothing to escape and is kept.
TEST(TextHelpers, Escapes) {
    EXPECT_EQ(RemoveBackslashEscapes("a\\*b"), "a*b");
    EXPECT_EQ(RemoveBackslashEscapes("\\\\x"), "x");
    EXPECT_EQ(RemoveBackslashEscapes("end\\"), "end\\");
    EXPECT_EQ(RemoveBackslashEscapes(""), "");

    // The '&' of an inserted "&lt;" must not be escaped a second time.
    std::string html = "a<b&c>";
    HtmlEscape(html);
    EXPECT_EQ(html, "a&lt;b&amp;c&gt;");

    EXPECT_EQ(QuoteIfContainsSpace("my file"), "\"my file\"");
    EXPECT_EQ(QuoteIfContainsSpace("file"), "file");
    EXPECT_EQ(QuoteIfContainsSpace(""), "");
}

// With keep set, "## " headings and "* " items at the start of a line stay as they are, but a
// single "# " is still escaped. A text that begins with "#markdown", in either case, is passed on
// raw without that word and the blanks after it.
TEST(TextHelpers, MarkdownEscape) {
    struct Case {
        const char* text;
        bool keep;
        const char* expected;
    } cases[] = {
        {"## x", true, "## x"},
        {"## x", false, "\\#\\# x"},
        {"# x", true, "\\# x"},
        {"a.b", true, "a\\.b"},
        {"* item\n* two", true, "* item\n* two"},
        {"*bold*", true, "\\*bold\\*"},
        {"x\n### y", true, "x\n### y"},
        {"a_b [c](d) !|+-'{}", false, "a\\_b \\[c\\]\\(d\\) \\!\\|\\+\\-\\'\\{\\}"},
        {"#markdown \t**raw**", true, "**raw**"},
        {"#MARKDOWN", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarkdownEscape(c.text, c.keep), c.expected);
    }
}

// Characters have their base64 index. Each one but the last carries five bits and has 32 added;
// the last carries four. For 1000, 'h' is 32 + 1, '+' is 32 + 30 and 'I' is 8, so the value is (1
// * 32 + 30) * 16 + 8. A minus sign goes before the magnitude.
TEST(CompactCode, IntegersRoundTrip) {
    struct Case {
        int32_t value;
        const char* code;
    } cases[] = {
        {0, "A"},
        {15, "P"},
        {16, "hA"},
        {-5, "-F"},
        {1000, "h+I"},
        {123456, "nxkA"},
        {2147483647, "j/////P"},
        {-2147483647, "-j/////P"},
        // Its magnitude has no signed form: it is coded as an unsigned magnitude and read back.
        {INT_MIN, "-kgggggA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Starts non-empty to show that encoding appends and does not overwrite.
        std::string out = "x";
        EncodeCompactInt(out, c.value);
        EXPECT_EQ(out, std::string("x") + c.code);
        std::string_view text = c.code;
        EXPECT_EQ(DecodeCompactInt(text), c.value);
        EXPECT_TRUE(text.empty());
    }
}

TEST(CompactCode, DecodingDamagedText) {
    std::string_view text = "hA!B";
    EXPECT_EQ(DecodeCompactInt(text), 16);
    EXPECT_EQ(DecodeCompactInt(text), 0); // outside the alphabet: 0, and the cursor stays
    EXPECT_EQ(text, "!B");

    text = "h"; // the end of the text ends a number
    // Only the leading digit was read: 'h' contributes 1, and without a closing character there is
    // no shift by four bits.
    EXPECT_EQ(DecodeCompactInt(text), 1);
    text = "-";
    EXPECT_EQ(DecodeCompactInt(text), 0);
    EXPECT_TRUE(text.empty());

    std::string runaway(100, '/'); // far more digits than 32 bits hold: wraps, no overflow
    runaway += 'P';
    text = runaway;
    // Each '/' shifts in five one bits and 'P' four more, so the 32 bits that remain are all ones.
    EXPECT_EQ(DecodeCompactInt(text), -1);
    EXPECT_TRUE(text.empty());
}

// If both numbers are from 1 to 4, one character holds the pair: 16 + (a - 1) + 4 * (b - 1), so 2
// and 3 give 16 + 1 + 8 = 25, 'Z'. Other pairs are two integer codes in a row, such as 1 and 100
// as "B" and "mE". The ranges do not overlap, because a code that is only one character long stays
// below 16.
TEST(CompactCode, DeltaPairs) {
    struct Case {
        int32_t a, b;
        const char* code;
    } cases[] = {
        {1, 1, "Q"}, {4, 4, "f"}, {2, 3, "Z"}, {5, 1, "FB"}, {0, 2, "AC"}, {-1, 4, "-BE"}, {1, 100, "BmE"},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string out;
        EncodeDeltaPair(out, c.a, c.b);
        EXPECT_EQ(out, c.code);
        // The codes are joined without separators; each one has to mark its own end for the loop
        // below to find all seven.
        all += out;
        std::string_view text = out;
        int32_t a = 0, b = 0;
        ASSERT_TRUE(DecodeDeltaPair(text, a, b));
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(DecodeDeltaPair(text, a, b));
    }
    // A table read pair by pair until the end.
    std::string_view text = all;
    int pairs = 0;
    for (int32_t a, b; DecodeDeltaPair(text, a, b);)
        ++pairs;
    EXPECT_EQ(pairs, 7);
}

TEST(CompactCode, DeltaPairsStopAtDamage) {
    // A reader loops until false: a character it cannot read ends the table instead of giving
    // the same pair forever.
    std::string_view text = "Q!Q";
    int32_t a = 0, b = 0;
    EXPECT_TRUE(DecodeDeltaPair(text, a, b));
    EXPECT_FALSE(DecodeDeltaPair(text, a, b));
    EXPECT_EQ(text, "!Q");

    // Success means that something was read, not that the pair was complete. The first call uses
    // up the sign and returns true, the second cannot move and returns false, so a reading loop
    // still ends.
    text = "-!";
    EXPECT_TRUE(DecodeDeltaPair(text, a, b)); // the sign was read
    EXPECT_FALSE(DecodeDeltaPair(text, a, b));
}

} // namespace
} // namespace qor
