// Bad and hostile input: long lines with patterns that backtrack without end, programs changed
// through the writeable code pointer, and random patterns. Each ends with a result or an error
// text, never a crash.
#include "common/RegExp.h"
#include "common/RegExpResult.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qor {
namespace {

// Positions are offsets from the start of the text and stay at -1 unless a match is found.
struct Outcome {
    bool matched;
    std::string error;
    long begin = -1, end = -1;
};

// The error text is copied into the Outcome because r ends with this function. A null error
// becomes an empty string, so tests can compare it directly.
Outcome evaluate(const RegExpProgram* program, const std::string& text) {
    RegExpResult r;
    Outcome o;
    // The null search start makes the search begin at the start of the text. The explicit end
    // spares the evaluation from looking for a zero byte.
    o.matched = r.Evaluate(program, text.data(), nullptr, text.data() + text.size());
    o.error = r.getLastError() ? r.getLastError() : "";
    if (o.matched) {
        o.begin = r.getParenBegin(0) - text.data();
        o.end = r.getParenEnd(0) - text.data();
    }
    return o;
}

// 2^19 pairs plus the c make 1,048,577 bytes, and the group repeats once for each byte before the
// c. This must still match, while the 2.5 million repeats of GroupRepeatedMillionsOfTimes must
// not.
TEST(RegExpLimits, MegabyteLineWithRepeatedGroup) {
    std::string line;
    for (int i = 0; i < (1 << 19); ++i)
        line += "ab";
    line += "c";
    RegExp re;
    ASSERT_TRUE(re.Compile("(a|b)*c"));
    Outcome o = evaluate(re.getProgram(), line);
    EXPECT_TRUE(o.matched) << o.error;
    EXPECT_EQ(o.begin, 0);
    EXPECT_EQ(o.end, static_cast<long>(line.size()));
}

// A run of a's can be split into ones and twos in exponentially many ways. The b is there each
// time, but \w finds nothing after it, so each split fails at the very end.
TEST(RegExpLimits, MegabyteLineWithExponentialBacktracking) {
    std::string line(1 << 20, 'a');
    line += "b";
    RegExp re;
    ASSERT_TRUE(re.Compile("(a|aa)*b\\w"));
    Outcome o = evaluate(re.getProgram(), line);
    EXPECT_FALSE(o.matched);
    EXPECT_EQ(o.error, "regexp backtracking too long");
}

// Both alternatives of each group match the same a, and three loops share the 60 a's. The text
// does hold a c, but only behind "b ", where the anchored pattern cannot reach it.
TEST(RegExpLimits, ShortTextWithExponentialBacktracking) {
    RegExp re;
    ASSERT_TRUE(re.Compile("^(a|a)*(a|a)*(a|a)*c"));
    Outcome o = evaluate(re.getProgram(), std::string(60, 'a') + "b c");
    EXPECT_FALSE(o.matched);
    EXPECT_EQ(o.error, "regexp backtracking too long");
}

TEST(RegExpLimits, MegabyteLineWithQuadraticWork) {
    // Each start gives back a megabyte run one count at a time, or compares it with itself.
    struct Case {
        const char* pattern;
        std::string line;
    } cases[] = {
        {"[a-z]*q", std::string(1 << 20, 'a') + "Aq"},
        {"(.*)\\1x", std::string(1 << 20, 'a') + "y"},
    };
    for (const Case& c : cases) {
        RegExp re;
        ASSERT_TRUE(re.Compile(c.pattern));
        // For the first pattern a match does exist: the last q, with no letters before it. The A
        // cuts it off from the long run, so the work on earlier starts has to end in the error
        // before the search gets there.
        Outcome o = evaluate(re.getProgram(), c.line);
        EXPECT_FALSE(o.matched) << c.pattern;
        EXPECT_EQ(o.error, "regexp backtracking too long") << c.pattern;
    }
}

TEST(RegExpLimits, GroupRepeatedMillionsOfTimes) {
    // 5 << 19 is 2,621,440 repeats. The pattern would fit the whole line, so the failure comes
    // from the depth of the repeats and not from the text.
    std::string line(5 << 19, 'a');
    line += "b";
    RegExp re;
    ASSERT_TRUE(re.Compile("(a)*b"));
    Outcome o = evaluate(re.getProgram(), line);
    EXPECT_FALSE(o.matched);
    EXPECT_EQ(o.error, "regexp backtracking too deep");
}

// Compiles pattern and lets change alter the code before evaluating text.
template <typename Change>
std::string corrupted(const char* pattern, Change change, const std::string& text = "xaab") {
    RegExp re;
    EXPECT_TRUE(re.Compile(pattern));
    // The bytes are changed in place after a successful compile, so the evaluation meets code that
    // the compiler did not write. The program is reached through re, which therefore lives until
    // the evaluation is done.
    auto* program = const_cast<RegExpProgram*>(re.getProgram());
    change(program->getWriteableCodePointer(), program->getCodeSize());
    Outcome o = evaluate(program, text);
    // A change that goes unnoticed comes back as "matched" or an empty string, neither of which
    // equals an expected error.
    return o.matched ? "matched" : o.error;
}

TEST(RegExpLimits, CorruptedPrograms) {
    // Byte 0 comes before the first node, which starts at 1.
    EXPECT_EQ(corrupted("a", [](uint8_t* c, size_t) { c[0] = 0; }), "corrupted regexp program");
    // Offset 4 is the first node inside the BRANCH at 1, so 99 replaces an opcode.
    EXPECT_EQ(corrupted("xa", [](uint8_t* c, size_t) { c[4] = 99; }), "regexp memory corruption");
    // Node layout of "(a)b": 1 BRANCH, 4 OPEN, 9 BRANCH, 12 EXACTLY, 18 CLOSE, 23 EXACTLY, 29 END.
    EXPECT_EQ(corrupted("(a)b", [](uint8_t* c, size_t) { c[5] = 0x7F; }), "corrupted regexp pointers");
    // Bytes 5 and 6 are the link of the OPEN at 4. The case above sends it far past the END at 29;
    // here it is zero, which would lead nowhere.
    EXPECT_EQ(corrupted("(a)b",
                        [](uint8_t* c, size_t) {
                            c[5] = 0;
                            c[6] = 0;
                        }),
              "corrupted regexp pointers");
    // Byte 8 is the last one of the OPEN node, behind its link.
    EXPECT_EQ(corrupted("(a)b", [](uint8_t* c, size_t) { c[8] = 200; }), "corrupted regexp program");
    // Byte 15 lies inside the EXACTLY at 12, just after its opcode and link.
    EXPECT_EQ(corrupted("(a)b", [](uint8_t* c, size_t) { c[15] = 120; }), "corrupted regexp program");
    // The repeated item of "a*b" (STAR at 4, item at 7) turned into a word boundary.
    EXPECT_EQ(corrupted("a*b", [](uint8_t* c, size_t) { c[7] = 14; }), "internal regexp foulup");
    // A loop that consumes nothing: "(a)*b" with its EXACTLY made a NOTHING.
    const std::string loop = corrupted("(a)*b", [](uint8_t* c, size_t) { c[15] = 9; });
    // Either limit may stop the endless loop first, so both texts are accepted.
    EXPECT_TRUE(loop == "regexp backtracking too deep" || loop == "regexp backtracking too long") << loop;
}

TEST(RegExpLimits, RandomPatternsNeverCrash) {
    const std::string alphabet = "ab()|*+?{}[]^$.\\-,0123wbdsSB\n";
    const std::string texts[] = {"", "a", "ab\nba", "aab{2}[x]\\", "a\nbbb aaa 12 3a b_b", std::string("a\0b\n", 4)};
    // The fixed seed and plain remainders give the same patterns on each run; the standard's
    // distributions may differ between libraries.
    std::mt19937 rng(12345);
    int compiled = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string pattern;
        // Lengths run from 0 to 11, so the empty pattern is tried too.
        const int length = static_cast<int>(rng() % 12);
        for (int k = 0; k < length; ++k)
            pattern += alphabet[rng() % alphabet.size()];
        RegExp re;
        const bool ok = re.Compile(pattern.data(), pattern.data() + pattern.size(), rng() % 2 == 0);
        ASSERT_EQ(ok, re.getLastError() == nullptr) << pattern;
        if (!ok)
            continue;
        ++compiled;
        // One result serves all six texts, so each evaluation starts with what the previous one
        // left behind.
        RegExpResult r;
        for (const std::string& text : texts) {
            if (r.Evaluate(re.getProgram(), text.data(), nullptr, text.data() + text.size())) {
                ASSERT_LE(r.getParenBegin(0), r.getParenEnd(0)) << pattern;
                ASSERT_GE(r.getParenBegin(0), text.data()) << pattern;
                ASSERT_LE(r.getParenEnd(0), text.data() + text.size()) << pattern;
            }
        }
    }
    // Refused patterns are skipped, so without this floor the test could pass having evaluated
    // almost nothing.
    EXPECT_GT(compiled, 1000);
}

} // namespace
} // namespace qor
