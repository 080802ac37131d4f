// The matcher and the search over start positions: a table of patterns and texts with the
// match and group positions expected, then the cases that need a search start or a text with
// zero bytes.
#include "common/RegExp.h"
#include "common/RegExpResult.h"
#include "tests/common/RegExpDescribe.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace qor {
namespace {

// Pattern and text are passed as pointer pairs, so zero bytes in either one count as ordinary
// content. A refused pattern returns its error behind "compile: ", which lets a table row expect a
// refusal in the same way as a match.
std::string run(const std::string& pattern, const std::string& text, bool ignoreCase = false) {
    RegExp re;
    if (!re.Compile(pattern.data(), pattern.data() + pattern.size(), ignoreCase))
        return std::string("compile: ") + re.getLastError();
    RegExpResult r;
    bool ok = r.Evaluate(re.getProgram(), text.data(), nullptr, text.data() + text.size());
    // The string holds the whole match first and then each group, with "-" for a group that took
    // no part: "(a)|b" on "b" gives "0-1 -".
    return test::DescribeMatch(r, ok, text.data());
}

// The strings are built from literals and so end at the first zero byte; ZeroBytesInTheText covers
// the rest. Rows that leave out ignoreCase are case sensitive.
struct Case {
    std::string pattern;
    std::string text;
    std::string expected;
    bool ignoreCase = false;
};

// The two anchors differ: ^ matches after any line feed with text behind it, so "^b" finds 2-3 in
// "a\nb", while $ matches at the end of the text or before a final line feed, so "a$" fails there.
// An empty text matches no pattern, though "a*" matches emptily at 0 in "bbb". A back reference to
// a group that has not matched yet fails, as in "\1(a)".
TEST(RegExpMatch, Table) {
    // Repeats are greedy and give back: in "(a*)\1x" on "aaaax" the group first takes four a's,
    // then three, then two, where \1 can take the other two. Alternatives are tried in order, so
    // "(a|ab)(c|bcd)(d*)" on "abcd" settles on a, bcd and an empty third group at 4-4. A group
    // inside a loop keeps its last position even when a later round skips it: "((a)|b)+" on "ab"
    // leaves group 2 at 0-1.
    const Case cases[] = {
        // Edge cases of the language.
        {"(a*)\\1x", "aaaax", "0-5 0-2"},
        {"(a)*b", "aaab", "0-4 2-3"},
        {"(a)|b", "b", "0-1 -"},
        {"^b", "a\nb", "2-3"},
        {"^", "a\n", "0-0"},
        {"x^", "a\nx", "none"},
        {"a$", "a\n", "0-1"},
        {"a$", "a\nb", "none"},
        {"a$", "ba", "1-2"},
        {".", "\n", "none"},
        {"[^x]", "\n", "0-1"},
        {"a*", "", "none"},
        {"", "abc", "0-0"},
        {"a*", "bbb", "0-0"},
        {"[A-C]+", "abc", "0-3", true},
        {"ABC", "xabc", "1-4", true},
        {"abc", "xABC", "1-4", true},
        {"\\w", "\xe9", "none"},
        {"\\W", "\xe9", "0-1"},
        {"\\W", "\xe9", "0-1", true},
        // Repetition.
        {"a{2,3}", "aaaa", "0-3"},
        {"a{2}", "a a aa", "4-6"},
        {"ab{2}", "abab abb", "5-8"},
        {"(ab){2}", "ab abab", "3-7 5-7"},
        {"(ab){2,2}", "abababab", "0-4 2-4"},
        {"(ab){1,3}c", "abababc", "0-7 4-6"},
        {"(ab){0,2}c", "c", "0-1 -"},
        {"(ab){0,}c", "ababc", "0-5 2-4"},
        {"x(ab){2,}y", "xaby xababy", "5-11 8-10"},
        {"a{0}b", "aab", "2-3"},
        {"^a{0}b", "ab", "none"},
        {"^a{0,0}$", "", "none"},
        {"^x{0,0}$", "\n", "0-0"},
        {"a{3,}", "aa aaaa", "3-7"},
        {"a+?", "aa", "compile: nested *?+ in regexp"},
        {"(a|ab)(c|bcd)(d*)", "abcd", "0-4 0-1 1-4 4-4"},
        {"x*y", "xxxz xy", "5-7"},
        {"[0-9]+\\.[0-9]*", "v 12.5x", "2-6"},
        {"a.*b", "a\nab", "2-4"},
        {".*x", "ab\ncx", "3-5"},
        {".*", "\nabc", "0-0"},
        // Alternatives and groups.
        {"abc|abd|x", "zzabd", "2-5"},
        {"(a|b)+c", "babac", "0-5 3-4"},
        {"((a)|b)+", "ab", "0-2 1-2 0-1"},
        {"(a)(b)?c", "ac", "0-2 0-1 -"},
        {"((a)x|ay)\\2", "aya", "none"},
        {"(a+)\\1b", "aaab", "1-4 1-2"},
        {"(\\w+) \\1", "the the", "0-7 0-3"},
        {"\\1(a)", "aa", "none"},
        {"\\5", "a", "none"},
        {"(a)\\1{2}", "aaa", "0-3 0-1"},
        // Classes and boundaries.
        {"\\bfoo\\b", "afoo foo", "5-8"},
        {"\\Boo", "foo", "1-3"},
        {"\\b", "   ", "none"},
        {"\\bx", "x", "0-1"},
        {"x\\b", "x", "0-1"},
        {"\\w+x", "aaaa abx", "5-8"},
        {"\\d+", "ab 123", "3-6"},
        {"\\s\\S", "a  b", "2-4"},
        {"[[:x]]", "[:x]", "2-4"},
        {"\\w+", "____", "0-4"},
        // Hints: must text, start text and tail.
        {"a.*bar", "xxbrxa bar", "5-10"},
        {"x.bar$", "x bar\n", "0-5"},
        {"x.bar$", "x bar\nx", "none"},
        {"x.bar$", "x barx.barz", "none"},
        {"foo.*bar", "foo foo bar", "0-11"},
        {"^abc", "x\nabc", "2-5"},
        {".abc.d", "xabcyd", "0-6"},
        {"b+c", "bbbd bbc", "5-8"},
        {"ab+c", "abbd abc", "5-8"},
    };
    // Pattern and text go into the message because all rows share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.pattern, c.text, c.ignoreCase), c.expected) << "/" << c.pattern << "/ on \"" << c.text << "\"";
}

TEST(RegExpMatch, SearchFromInsideTheText) {
    RegExp re;
    ASSERT_TRUE(re.Compile("c(d)"));
    const char* text = "abcdcd";
    RegExpResult r;
    // The "cd" at 2 begins before the search start at 3, so the one at 4 is found. Positions still
    // point into the text as passed.
    ASSERT_TRUE(r.Evaluate(re.getProgram(), text, text + 3));
    EXPECT_EQ(r.getParenBegin(0), text + 4);
    EXPECT_EQ(r.getParenEnd(0), text + 6);
    EXPECT_EQ(r.getParenBegin(1), text + 5);
    // Group numbers the pattern does not have, above or below the range, give null.
    EXPECT_EQ(r.getParenBegin(2), nullptr);
    EXPECT_EQ(r.getParenBegin(-1), nullptr);

    // A search start after a line feed is not a line start; the text start is.
    ASSERT_TRUE(re.Compile("^x"));
    // The x at 2 follows a line feed in both calls below. It counts as a line start only when the
    // search comes to it from the start of the text.
    const char* lines = "a\nx";
    EXPECT_FALSE(r.Evaluate(re.getProgram(), lines, lines + 2));
    // Finding nothing is not an error, so the error text stays null.
    EXPECT_EQ(r.getLastError(), nullptr);
    EXPECT_TRUE(r.Evaluate(re.getProgram(), lines));
    // \b at the search start sees the byte before it.
    ASSERT_TRUE(re.Compile("\\bb"));
    // The b at 1 follows an a, so there is no boundary before it, and the match is the b at 3.
    const char* word = "ab b";
    ASSERT_TRUE(r.Evaluate(re.getProgram(), word, word + 1));
    EXPECT_EQ(r.getParenBegin(0), word + 3);
    // Empty ranges match nothing.
    ASSERT_TRUE(re.Compile("a*"));
    // The pattern could match emptily, but the search starts at the end of the text.
    EXPECT_FALSE(r.Evaluate(re.getProgram(), word, word + 4));
    EXPECT_FALSE(r.Evaluate(re.getProgram(), word, word + 3, word + 3));
}

// Each evaluation must replace all that the previous one left in the result: the group count, the
// group positions, the whole match and the error.
TEST(RegExpMatch, ResultReusedAcrossPrograms) {
    RegExp big, small;
    ASSERT_TRUE(big.Compile("(a)(b)(c)"));
    ASSERT_TRUE(small.Compile("x"));
    RegExpResult r;
    const char* text = "abcx";
    ASSERT_TRUE(r.Evaluate(big.getProgram(), text));
    // The count leaves out group 0, the whole match.
    EXPECT_EQ(r.getNumParen(), 3);
    ASSERT_TRUE(r.Evaluate(small.getProgram(), text));
    EXPECT_EQ(r.getNumParen(), 0);
    // Group 1 was set by the larger program, and its old position must not show through.
    EXPECT_EQ(r.getParenBegin(1), nullptr);
    EXPECT_EQ(r.getParenBegin(0), text + 3);
    EXPECT_FALSE(r.Evaluate(small.getProgram(), "abc"));
    // A failed match clears the whole match of the successful one before it.
    EXPECT_EQ(r.getParenBegin(0), nullptr);
    // A null program or a null text is reported as an error, unlike a plain mismatch.
    EXPECT_FALSE(r.Evaluate(nullptr, text));
    EXPECT_STREQ(r.getLastError(), "NULL regexp parameter");
    EXPECT_FALSE(r.Evaluate(small.getProgram(), nullptr));
    EXPECT_STREQ(r.getLastError(), "NULL regexp parameter");
}

TEST(RegExpMatch, ZeroBytesInTheText) {
    // The length is given because the literal holds zero bytes at 2 and 5. C and D are at 3 and 4,
    // x at 6, the space at 7 and y at 8.
    const std::string text("ab\0CD\0x y", 9);
    // A zero byte is not white space, so the run goes on through both of them up to the space.
    EXPECT_EQ(run("\\S+", text), "0-7");
    EXPECT_EQ(run("b\\S", text), "1-3");
    // Folding case must not cut the pattern short at its leading zero byte.
    EXPECT_EQ(run(std::string("\0c", 2), text, true), "2-4");
    EXPECT_EQ(run("cd", text, true), "3-5");
    EXPECT_EQ(run(".x", text), "5-7");
    EXPECT_EQ(run("y$", text), "8-9");
    EXPECT_EQ(run(std::string("b\0C", 3), text), "1-4");
    EXPECT_EQ(run(std::string("[\\0]D", 5), text), "none");
    EXPECT_EQ(run("\\0CD", text), "2-5");
    // The text ends at its first zero byte when no end is given.
    RegExp re;
    ASSERT_TRUE(re.Compile("CD"));
    RegExpResult r;
    // The search sees just "ab".
    EXPECT_FALSE(r.Evaluate(re.getProgram(), text.c_str()));
}

// What a match finds is kept in the result and not in the program. The positions of both are
// checked after the second evaluation, which would have overwritten the first if they shared them.
TEST(RegExpMatch, SharedProgram) {
    RegExp re;
    ASSERT_TRUE(re.Compile("(\\d+)-(\\d+)"));
    RegExpResult one, two;
    const char* a = "x 10-20";
    const char* b = "3-4";
    ASSERT_TRUE(one.Evaluate(re.getProgram(), a));
    ASSERT_TRUE(two.Evaluate(re.getProgram(), b));
    EXPECT_EQ(one.getParenBegin(2), a + 5);
    EXPECT_EQ(two.getParenBegin(2), b + 2);
}

// Where the two languages share their syntax and meaning (no anchors, no line feeds, no back
// references, ASCII only), a backtracking ECMAScript matcher finds the same leftmost match.
TEST(RegExpMatch, AgreesWithEcmaScriptOnSharedSyntax) {
    // Whole pieces of syntax are drawn instead of single characters, so that counts and classes
    // come out well formed and more patterns compile.
    const char* pieces[] = {"a", "b", "ab", ".", "[ab]", "[^a]", "\\w",   "\\s", "\\b",
                            "(", ")", "|",  "*", "+",    "?",    "{1,2}", "{2}", " "};
    std::mt19937 rng(777);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string pattern;
        const int n = 1 + static_cast<int>(rng() % 7);
        for (int k = 0; k < n; ++k)
            pattern += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
        RegExp re;
        // A pattern that either side refuses is skipped, so differences in what the two accept do
        // not count as failures.
        if (!re.Compile(pattern.c_str()))
            continue;
        std::regex ecma;
        try {
            ecma = std::regex(pattern, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            continue;
        }
        ++compared;
        for (int t = 0; t < 6; ++t) {
            std::string text;
            // Texts have at least one character because this matcher finds nothing in an empty
            // text, where ECMAScript would let "a*" match.
            const int length = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < length; ++k)
                text += "ab _"[rng() % 4];
            RegExpResult r;
            const bool ours = r.Evaluate(re.getProgram(), text.data(), nullptr, text.data() + text.size());
            std::cmatch m;
            const char* begin = text.c_str();
            const bool theirs = std::regex_search(begin, begin + text.size(), m, ecma);
            ASSERT_EQ(ours, theirs) << "/" << pattern << "/ on \"" << text << "\"";
            if (ours) {
                // Only the whole match is compared. ECMAScript clears the inner groups on each
                // round of a loop, while this matcher keeps them, as the "((a)|b)+" row of the
                // table shows.
                EXPECT_EQ(r.getParenBegin(0) - text.data(), m.position(0))
                    << "/" << pattern << "/ on \"" << text << "\"";
                EXPECT_EQ(r.getParenEnd(0) - r.getParenBegin(0), m.length(0))
                    << "/" << pattern << "/ on \"" << text << "\"";
            }
        }
    }
    // Guards against a run in which nearly all patterns were skipped.
    EXPECT_GT(compared, 1000);
}

} // namespace
} // namespace qor
