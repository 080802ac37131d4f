/*
 * Checks the decoding of stored lines, in which single bytes from 0xC0 to 0xCE stand for operators
 * and quoted hex pairs stand for characters. DecodeLineText rewrites a text in place according to
 * an options object, and its result tells whether the text ended outside an open literal. The four
 * kinds of options differ in a few operators and in how they write quotes, backslashes, control
 * characters and bytes above 0x7E.
 */
#include "common/OperatorBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// The text is taken by value because decoding changes it in place; callers can pass literals and
// get the changed copy back.
std::string Decoded(std::string text, const DecodeOptions& options, bool* complete = nullptr) {
    const bool ok = DecodeLineText(text, options);
    if (complete)
        *complete = ok;
    return text;
}

TEST(OperatorBytes, CodesUnderEachPolicy) {
    // The policies differ only in the last codes: 0xCC is doubled to %% for both assemblers, and
    // 0xCE becomes -> for Build alone while the others leave the byte.
    const std::string allCodes = "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE";
    EXPECT_EQ(Decoded(allCodes, DecodeOptionsStd(true)), "<<>><=>=!=&&||*&()-%,\xCE");
    EXPECT_EQ(Decoded(allCodes, DecodeOptionsAsm16(false)), "<<>><=>=!=&&||*&()-%%,\xCE");
    EXPECT_EQ(Decoded(allCodes, DecodeOptionsAsm24(false)), "<<>><=>=!=&&||*&()-%%,\xCE");
    EXPECT_EQ(Decoded(allCodes, DecodeOptionsBuild(true)), "<<>><=>=!=&&||*&()-%,->");

    const DecodeOptionsStd std(false);
    const DecodeOptionsAsm16 asm16(false);
    const DecodeOptionsAsm24 asm24(true);
    const DecodeOptionsBuild build(false);
    for (const DecodeOptions* options : std::vector<const DecodeOptions*>{&std, &asm16, &asm24, &build}) {
        // The literal is split because a hex escape takes every hex digit that follows, so the 3
        // would otherwise join the C0.
        EXPECT_EQ(Decoded("\xC0"
                          "3",
                          *options),
                  "<<3");
        EXPECT_EQ(Decoded("X='414243'", *options), "X='ABC'");
        EXPECT_EQ(Decoded("\xBF\xCF", *options), "\xBF\xCF"); // neighbours of the codes stay
    }
}

TEST(OperatorBytes, StringCharactersByPolicy) {
    struct Case {
        std::string text;
        std::unique_ptr<DecodeOptions> options;
        std::string expected;
    };
    // The cases are pushed one at a time because a unique_ptr cannot be copied out of an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"'410942'", std::make_unique<DecodeOptionsAsm16>(false), "'A\\tB'"});
    cases.push_back({"'410942'", std::make_unique<DecodeOptionsAsm16>(true), "'A\tB'"});
    cases.push_back({"'410942'", std::make_unique<DecodeOptionsStd>(true), "'AB'"});
    cases.push_back({"'0D'", std::make_unique<DecodeOptionsAsm16>(false), "'\\x00D'"});
    cases.push_back({"'0D'", std::make_unique<DecodeOptionsAsm16>(true), "''"});
    cases.push_back({"'0a22275C'", std::make_unique<DecodeOptionsAsm24>(false), "'\\n\\\"\\'\\\\'"});
    cases.push_back({"'0a22275C'", std::make_unique<DecodeOptionsAsm24>(true), "'\n\"'\\'"});
    cases.push_back({"'0a22275C'", std::make_unique<DecodeOptionsBuild>(true), "'\\'"});
    cases.push_back({"'2021232425267E'", std::make_unique<DecodeOptionsStd>(true), "' !#$%&~'"});
    cases.push_back({"'E57F'", std::make_unique<DecodeOptionsAsm16>(false), "'\\x0E5\\x07F'"});
    cases.push_back({"'E57F'", std::make_unique<DecodeOptionsAsm16>(true), "''"});
    cases.push_back({"'E57F'", std::make_unique<DecodeOptionsBuild>(false), "''"});
    // The pair C0 inside quotes is a character, not the operator code with the same value, so it
    // is escaped rather than turned into <<.
    cases.push_back({"'C0'", std::make_unique<DecodeOptionsAsm16>(false), "'\\x0C0'"});
    cases.push_back({"'41'+'42'", std::make_unique<DecodeOptionsStd>(true), "'A'+'B'"});
    for (const auto& c : cases) {
        bool complete = false;
        EXPECT_EQ(Decoded(c.text, *c.options, &complete), c.expected) << c.text;
        EXPECT_TRUE(complete) << c.text;
    }
}

TEST(OperatorBytes, OpenOrBrokenLiteralKeepsHexDigits) {
    bool complete = true;
    // An operator code before the open literal is still decoded; only the digits stay as they are.
    EXPECT_EQ(Decoded("\xCB'4142", DecodeOptionsAsm16(false), &complete), "-'4142");
    EXPECT_FALSE(complete);

    // The pair 00 ends the literal; its closing quote then opens a new one.
    EXPECT_EQ(Decoded("'410042'", DecodeOptionsAsm16(false), &complete), "'410042'");
    EXPECT_FALSE(complete);

    // A pair that is not hex ends the literal too; its closing quote opens a new one.
    EXPECT_EQ(Decoded("'4G'X'41'", DecodeOptionsStd(true), &complete), "'4G'X'A'");
    EXPECT_TRUE(complete);

    // A lone digit at the end is no pair: the literal ends there rather than staying open.
    EXPECT_EQ(Decoded("'4", DecodeOptionsStd(true), &complete), "'4");
    EXPECT_TRUE(complete);
    EXPECT_EQ(Decoded("", DecodeOptionsStd(true), &complete), "");
    EXPECT_TRUE(complete);
}

TEST(OperatorBytes, LongTextDecodes) {
    std::string text = "'";
    for (int k = 0; k < (1 << 19); ++k)
        text += "41";
    text += "'";
    text += std::string(1 << 20, '\xCC');
    bool complete = false;
    const std::string out = Decoded(text, DecodeOptionsAsm16(false), &complete);
    EXPECT_TRUE(complete);
    // The 2^19 pairs shrink to one character each, the two quotes stay, and each of the 2^20 codes
    // grows to %%, which gives 2621442 characters.
    EXPECT_EQ(out.size(), (1u << 19) + 2 + (2u << 20));
}

TEST(OperatorBytes, WarningMarker) {
    EXPECT_EQ(MakeWarningMarker(0), "!W ");
    // Levels below 1 leave the digit out, but the space stays.
    EXPECT_EQ(MakeWarningMarker(-1), "!W ");
    EXPECT_EQ(MakeWarningMarker(2), "!W2 ");
    EXPECT_EQ(MakeWarningMarker(3), "!W3 ");
}

// A text without operator codes and quotes is left as it is by decoding; one with either is
// never taken for such, wherever in the text (first eight bytes or the rest) the byte stands.
TEST(OperatorBytes, DecodesToItself) {
    const std::string code(1, static_cast<char>(0xC0));
    struct Case {
        std::string text;
        bool itself;
    } cases[] = {
        {"", true},
        {"!W1 ../src/main.s(12): Data overlap", true},
        {"1234567", true},
        {"12345678", true},
        {code, false},
        {"1234567" + code, false},
        {"12345678" + code, false},
        {"!W1 a(1): x " + code + " y", false},
        {"'41'", false},
        {"!W1 ../src/main.s(12): 'x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodesToItself(c.text), c.itself) << c.text;
        // Only a true answer is a promise. A lone quote gives false even where decoding would
        // change nothing, so false merely means that the decoder has to run.
        if (c.itself) {
            std::string decoded = c.text;
            DecodeLineText(decoded, DecodeOptionsAsm16(true));
            EXPECT_EQ(decoded, c.text);
        }
    }
}

} // namespace
} // namespace qor
