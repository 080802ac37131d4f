// The pattern compiler: node shapes, refused patterns with their error texts, escapes, classes
// and the search hints.
#include "common/RegExp.h"
#include "common/RegExpProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// The returned program belongs to re, so re must outlive the reference and must not be compiled
// again while it is in use. A pattern that fails to compile is recorded as a test failure, and the
// caller still gets an empty program to read.
const RegExpProgram& compiled(RegExp& re, const std::string& pattern, bool ignoreCase = false) {
    EXPECT_TRUE(re.Compile(pattern.data(), pattern.data() + pattern.size(), ignoreCase))
        << pattern << ": " << (re.getLastError() ? re.getLastError() : "");
    // Static, because the reference handed out must stay valid after the return.
    static RegExpProgram empty(0, false);
    return re.getProgram() ? *re.getProgram() : empty;
}

std::string dump(const std::string& pattern) {
    RegExp re;
    // Dump() builds its string while re is still alive, so nothing returned here refers to the
    // program that goes away with it.
    return compiled(re, pattern).Dump();
}

TEST(RegExpCompile, ProgramLayout) {
    RegExp re;
    const RegExpProgram& p = compiled(re, "a{2,3}");
    const uint8_t* code = p.getCode();
    // The 20 bytes are one magic byte, BRANCH with 3, CURLY with 7, EXACTLY with 6 and END with 3.
    // A node starts with its opcode and a two-byte next offset, high byte first. CURLY adds two
    // counts; EXACTLY adds a length, the text and a closing zero.
    ASSERT_EQ(p.getCodeSize(), 20u);
    EXPECT_EQ(code[0], RegExpMagic);
    EXPECT_EQ(code[1], RX_BRANCH);
    EXPECT_EQ(code[4], RX_CURLY);
    // The offset counts from the start of the node itself: 4 + 13 = 17.
    EXPECT_EQ(code[5] << 8 | code[6], 13); // next offset: the END at 17
    EXPECT_EQ(code[7] << 8 | code[8], 2);
    EXPECT_EQ(code[9] << 8 | code[10], 3);
    EXPECT_EQ(code[11], RX_EXACTLY);
    EXPECT_EQ(code[14], 1);
    EXPECT_EQ(code[15], 'a');
    EXPECT_EQ(code[16], 0);
    EXPECT_EQ(code[17], RX_END);
    EXPECT_EQ(p.getParens(), 0);
}

// The number in brackets is the position of the next node, with 0 for none. In "ab{2}" the literal
// is split so that CURLY repeats only "b". A repeated group can't use CURLY: "(ab){2}" becomes two
// copies in a row, and "(a)*" a branch whose BACK returns to position 4, with NOTHING as the way
// out. In {3,0} the zero maximum means no upper limit.
TEST(RegExpCompile, NodeShapes) {
    struct Case {
        const char* pattern;
        const char* dump;
    } cases[] = {
        {"ab{2}", "1:BRANCH(23)\n4:EXACTLY(10)a\n10:CURLY(23) {2,2}\n17:EXACTLY(0)b\n23:END(0)\nstart `a' \n"},
        // The group is emitted twice, both copies group 1.
        {"(ab){2}",
         "1:BRANCH(44)\n4:OPEN(9) 1\n9:BRANCH(19)\n12:EXACTLY(19)ab\n19:CLOSE(24) 1\n24:OPEN(29) 1\n"
         "29:BRANCH(39)\n32:EXACTLY(39)ab\n39:CLOSE(44) 1\n44:END(0)\nstart `ab' must have \"abab\" back 0 \n"},
        {"(ab){2,2}",
         "1:BRANCH(44)\n4:OPEN(9) 1\n9:BRANCH(19)\n12:EXACTLY(19)ab\n19:CLOSE(24) 1\n24:OPEN(29) 1\n"
         "29:BRANCH(39)\n32:EXACTLY(39)ab\n39:CLOSE(44) 1\n44:END(0)\nstart `ab' must have \"abab\" back 0 \n"},
        {"(a)*b", "1:BRANCH(41)\n4:BRANCH(29)\n7:OPEN(12) 1\n12:BRANCH(21)\n15:EXACTLY(21)a\n21:CLOSE(26) 1\n"
                  "26:BACK(4)\n29:BRANCH(32)\n32:NOTHING(35)\n35:EXACTLY(41)b\n41:END(0)\nmust have \"b\" back -1 \n"},
        {"a?", "1:BRANCH(19)\n4:BRANCH(13)\n7:EXACTLY(16)a\n13:BRANCH(16)\n16:NOTHING(19)\n19:END(0)\n\n"},
        // Zero repetitions of a simple atom: the atom is gone.
        {"a{0}b", "1:BRANCH(13)\n4:NOTHING(7)\n7:EXACTLY(13)b\n13:END(0)\nmust have \"b\" back 0 \n"},
        {"a{0,0}b", "1:BRANCH(13)\n4:NOTHING(7)\n7:EXACTLY(13)b\n13:END(0)\nmust have \"b\" back 0 \n"},
        {"a{3,}", "1:BRANCH(17)\n4:CURLY(17) {3,0}\n11:EXACTLY(0)a\n17:END(0)\nstart `a' \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dump(c.pattern), c.dump) << c.pattern;
}

TEST(RegExpCompile, GroupCountAfterRewrite) {
    RegExp re;
    // Copies made by a repeat keep their group's number, so three copies of "(ab)" and one "(c)"
    // make 2 groups, not 4.
    EXPECT_EQ(compiled(re, "(ab){3}(c)").getParens(), 2);
    EXPECT_EQ(compiled(re, "((a)(b)){2,4}").getParens(), 3);
    // The pattern text the caller gave is left as it was.
    std::string pattern = "(x){12}";
    compiled(re, pattern);
    EXPECT_EQ(pattern, "(x){12}");
}

TEST(RegExpCompile, LiteralRunsSplitAt127) {
    RegExp re;
    std::string pattern(200, 'q');
    const RegExpProgram& p = compiled(re, pattern);
    const uint8_t* code = p.getCode();
    ASSERT_EQ(code[4], RX_EXACTLY);
    EXPECT_EQ(code[7], 127);
    // The first node begins at 4 and takes 3 bytes of header, 1 of length, 127 of text and a
    // closing zero, which puts the next node at 136. It holds the remaining 200 - 127 = 73
    // characters.
    const size_t second = 4 + 3 + 1 + 127 + 1;
    ASSERT_EQ(code[second], RX_EXACTLY);
    EXPECT_EQ(code[second + 3], 73);
}

// A repeat of something that can match nothing, such as "(a|)*" or "\b+", could loop without
// moving on, so it is refused. Counts are stored in two bytes, where 70000 doesn't fit.
// "(abcdef){9999}" has a valid count but fails on size: its copies alone would need 59994 bytes of
// text.
TEST(RegExpCompile, RefusedPatterns) {
    struct Case {
        std::string pattern;
        const char* error;
    } cases[] = {
        {"*a", "?+* follows nothing in regexp"},
        {"(*a)", "?+* follows nothing in regexp"},
        {"a|*b", "?+* follows nothing in regexp"},
        {"{2}", "?+* follows nothing in regexp"},
        {"a**", "nested *?+ in regexp"},
        {"a{2}+", "nested *?+ in regexp"},
        {"(ab){2}?", "nested *?+ in regexp"},
        {"(a|)*", "regexp *+ operand couldn't be empty"},
        {"(a)\\1*", "regexp *+ operand couldn't be empty"},
        {"\\b+", "regexp *+ operand couldn't be empty"},
        {"(a", "unmatched () in regexp"},
        {"a)", "unmatched () in regexp"},
        {"((a)", "unmatched () in regexp"},
        {"a\\", "trailing \\ in regexp"},
        {"\\", "trailing \\ in regexp"},
        {"[abc", "unmatched [] in regexp"},
        {"[", "unmatched [] in regexp"},
        {"[]", "unmatched [] in regexp"},
        {"[z-a]", "invalid [] range in regexp"},
        {"a{3,2}", "Can't do {n,m} with n > m"},
        {"a{2,0}", "Can't do {n,m} with n > m"},
        {"(ab){3,2}", "Can't do {n,m} with n > m"},
        {"(ab){0}", "Can't do {0}"},
        {"(ab){0,0}", "Can't do {n,0}"},
        {"a{70000}", "regexp repeat count too big"},
        {"(ab){1,99999999999999999999}", "regexp repeat count too big"},
        {"(abcdef){9999}", "regexp too big"},
        {std::string(40000, 'x'), "regexp too big"},
        {std::string(300, '(') + "a" + std::string(300, ')'), "regexp nested too deep"},
    };
    for (const Case& c : cases) {
        // A new object for each row keeps an error of an earlier pattern from passing for this
        // one's.
        RegExp re;
        EXPECT_FALSE(re.Compile(c.pattern.data(), c.pattern.data() + c.pattern.size())) << c.pattern.substr(0, 40);
        EXPECT_EQ(re.getProgram(), nullptr);
        ASSERT_NE(re.getLastError(), nullptr) << c.pattern.substr(0, 40);
        EXPECT_STREQ(re.getLastError(), c.error) << c.pattern.substr(0, 40);
    }
}

TEST(RegExpCompile, AcceptedEdgeForms) {
    // "\b?" is accepted where "\b+" is refused, since an optional item runs at most once and can't
    // loop. Braces that don't form a complete count are no error either.
    for (const char* pattern : {"\\b?", "a{", "a{x}", "a{1,x}", "x{,3}", "}", "a{0,}", "(ab){0,}", "(ab){1,}", "[]a]",
                                "[a-]", "[-a]", "[\\d-z]", "(((((a)))))", ""}) {
        RegExp re;
        EXPECT_TRUE(re.Compile(pattern)) << pattern << ": " << (re.getLastError() ? re.getLastError() : "");
        EXPECT_EQ(re.getLastError(), nullptr);
    }
    // Deep but sensible nesting compiles.
    std::string deep = std::string(200, '(') + "a" + std::string(200, ')');
    RegExp re;
    EXPECT_TRUE(re.Compile(deep.c_str()));
    EXPECT_EQ(re.getProgram()->getParens(), 200);
}

TEST(RegExpCompile, NullPatternAndRecompile) {
    RegExp re;
    EXPECT_TRUE(re.Compile("a"));
    // A null pattern fails and discards the earlier program, but sets no error text. A null
    // getLastError() therefore doesn't prove success; the return value does.
    EXPECT_FALSE(re.Compile(nullptr));
    EXPECT_EQ(re.getProgram(), nullptr);
    EXPECT_EQ(re.getLastError(), nullptr);
    EXPECT_FALSE(re.Compile("(a"));
    EXPECT_STREQ(re.getLastError(), "unmatched () in regexp");
    EXPECT_TRUE(re.Compile("b"));
    EXPECT_EQ(re.getLastError(), nullptr);
}

// The bytes of the one EXACTLY node that a literal pattern compiles to.
std::string literalOf(const std::string& pattern, bool ignoreCase = false) {
    RegExp re;
    const RegExpProgram& p = compiled(re, pattern, ignoreCase);
    const uint8_t* code = p.getCode();
    // The size is tested first, so the type, length and text positions are not read from a program
    // too short to hold them. The marker text makes a wrong shape show up in the comparison.
    if (p.getCodeSize() < 8 || code[4] != RX_EXACTLY)
        return "<not a literal>";
    // The stored length sets the end of the string, so literals with a zero byte come back whole.
    return std::string(reinterpret_cast<const char*>(code + 8), code[7]);
}

TEST(RegExpCompile, Escapes) {
    EXPECT_EQ(literalOf("\\101"), "A");
    EXPECT_EQ(literalOf("\\x41"), "A");
    // All the hex digits are read and the low byte is kept: 0x414 becomes 0x14.
    EXPECT_EQ(literalOf("\\x414"), "\x14");
    // A leading zero may be followed by three more octal digits: 0101 is 65, the letter A, and the
    // "2" stays a literal.
    EXPECT_EQ(literalOf("\\01012"), "A2");
    EXPECT_EQ(literalOf("\\n\\r\\t\\f\\e\\a"), "\n\r\t\f\x1b\x07");
    // The letter is taken in upper case and bit 64 is flipped: "A" (0x41) gives 1 and "[" (0x5B)
    // gives 0x1B.
    EXPECT_EQ(literalOf("\\cA\\ca\\c["), std::string("\x01\x01\x1b"));
    EXPECT_EQ(literalOf("\\.\\*\\\\"), ".*\\");
    EXPECT_EQ(literalOf("x\\0y"), std::string("x\0y", 3));
    // \89 is no back reference (no groups): the zero byte, then the digits as literals.
    EXPECT_EQ(literalOf("\\89"), std::string("\0"
                                             "89",
                                             3));
    EXPECT_EQ(literalOf("AbC", true), "abc");
    // Lower-casing happens after the escape is decoded, so a letter written as a code ignores case
    // too.
    EXPECT_EQ(literalOf("\\x41", true), "a");
}

TEST(RegExpCompile, BackReferenceOrOctal) {
    // Two digits make a back reference only to a group already opened.
    RegExp re;
    const RegExpProgram& p = compiled(re, "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\11");
    const uint8_t* code = p.getCode();
    // END takes 3 bytes and REF takes 5: opcode, next offset and a two-byte group number.
    size_t refAt = p.getCodeSize() - 3 - 5; // REF is the last node before END
    EXPECT_EQ(code[refAt], RX_REF);
    EXPECT_EQ(code[refAt + 3] << 8 | code[refAt + 4], 11);
    // With no groups opened the same text is octal 011, the byte 9.
    EXPECT_EQ(literalOf("\\11"), "\x09");
}

// Whether byte c is a member of the class that pattern compiles to.
bool inClass(const std::string& pattern, unsigned char c, bool ignoreCase = false) {
    RegExp re;
    const RegExpProgram& p = compiled(re, pattern, ignoreCase);
    const uint8_t* code = p.getCode();
    EXPECT_EQ(code[4], RX_ANYOF) << pattern;
    // The 256-bit map follows the node's 3-byte header at position 4, and a set bit means the byte
    // is not in the class. For "5" (53) that is byte 7 + 6, bit 5. The unsigned parameter keeps
    // bytes from 0x80 up from becoming negative indexes.
    return !(code[7 + (c >> 3)] & (1u << (c & 7)));
}

TEST(RegExpCompile, Classes) {
    EXPECT_TRUE(inClass("[a-]", 'a'));
    EXPECT_TRUE(inClass("[a-]", '-'));
    EXPECT_FALSE(inClass("[a-]", 'b'));
    EXPECT_TRUE(inClass("[]a]", ']'));
    EXPECT_TRUE(inClass("[]a]", 'a'));
    // A dash next to \d can't form a range, so it is a member itself, and "z" stands alone without
    // "y".
    EXPECT_TRUE(inClass("[\\d-z]", '5'));
    EXPECT_TRUE(inClass("[\\d-z]", '-'));
    EXPECT_TRUE(inClass("[\\d-z]", 'z'));
    EXPECT_FALSE(inClass("[\\d-z]", 'y'));
    EXPECT_TRUE(inClass("[a-\\d]", '-'));
    EXPECT_TRUE(inClass("[a-\\d]", 'a'));
    EXPECT_FALSE(inClass("[a-\\d]", 'b'));
    EXPECT_FALSE(inClass("[^x]", 'x'));
    EXPECT_TRUE(inClass("[^x]", '\n'));
    EXPECT_TRUE(inClass("[\\s]", '\t'));
    EXPECT_FALSE(inClass("[\\s]", '\v'));
    EXPECT_TRUE(inClass("[\\w]", '_'));
    EXPECT_FALSE(inClass("[\\w]", 0xE9));
    // Inside a class \b is the backspace byte, not a word boundary.
    EXPECT_TRUE(inClass("[\\b]", 8));
    EXPECT_TRUE(inClass("[\\x41\\102]", 'A'));
    EXPECT_TRUE(inClass("[\\x41\\102]", 'B'));
    EXPECT_TRUE(inClass("[\\]]", ']'));
    EXPECT_TRUE(inClass("[A-C]", 'b', true));
    // Case folding applies before the negation: excluding "A" excludes "a" as well.
    EXPECT_FALSE(inClass("[^A]", 'a', true));
    EXPECT_TRUE(inClass("[\x80-\xff]", 0xC5));
}

TEST(RegExpCompile, SearchHints) {
    RegExp re;
    const RegExpProgram& a = compiled(re, "a.*bar");
    EXPECT_STREQ(a.getStart().getText(), "a");
    EXPECT_STREQ(a.getMust().getText(), "bar");
    // The distance is unknown after ".*", which -1 stands for.
    EXPECT_EQ(a.getBack(), -1);
    EXPECT_FALSE(a.isAnch());

    RegExp re2;
    const RegExpProgram& foo = compiled(re2, "foo.*bar");
    EXPECT_STREQ(foo.getStart().getText(), "foo");
    // "bar" is no longer than the start text "foo" and gives no second hint, while above it was
    // longer than "a".
    EXPECT_EQ(foo.getMust().getLen(), 0);

    RegExp re3;
    const RegExpProgram& anch = compiled(re3, "^abc");
    EXPECT_TRUE(anch.isAnch());
    // An anchored pattern has its starting place fixed, so its literal appears as the required
    // text at offset 0 and not as a start text.
    EXPECT_EQ(anch.getStart().getLen(), 0);
    EXPECT_STREQ(anch.getMust().getText(), "abc");
    EXPECT_EQ(anch.getBack(), 0);

    RegExp re4;
    const RegExpProgram& plus = compiled(re4, "\\w+x");
    ASSERT_NE(plus.getClass(), nullptr);
    EXPECT_EQ(plus.getClass()[0], RX_ALNUM);
    EXPECT_TRUE(plus.isAnchPlus());

    RegExp re5;
    // A leading ".*" counts as an anchor even without "^".
    EXPECT_TRUE(compiled(re5, ".*x").isAnch());
    RegExp re6;
    const RegExpProgram& tail = compiled(re6, "x.bar$");
    EXPECT_STREQ(tail.getMust().getText(), "bar");
    // "x" and "." take one character each before "bar", hence 2. The "$" right after it marks the
    // text as a tail.
    EXPECT_EQ(tail.getBack(), 2);
    EXPECT_TRUE(tail.getMust().isTail());
    // The longest literal keeps its own offset when a later, shorter one follows.
    RegExp re7;
    const RegExpProgram& offsets = compiled(re7, ".abc.d");
    EXPECT_STREQ(offsets.getMust().getText(), "abc");
    EXPECT_EQ(offsets.getBack(), 1);
    // Two alternatives: no hints at all.
    RegExp re8;
    const RegExpProgram& alt = compiled(re8, "abc|abd");
    EXPECT_EQ(alt.getStart().getLen(), 0);
    EXPECT_EQ(alt.getMust().getLen(), 0);
    // A back reference turns the run skip off.
    RegExp re9;
    EXPECT_FALSE(compiled(re9, "(a+)\\1b").isAnchPlus());
    // A literal with a zero byte gives a hint cut before it.
    RegExp re10;
    // The explicit length keeps the characters after the zero byte in the pattern; built from the
    // bare literal, the string would end at "ab".
    std::string zero("ab\0cd", 5);
    const RegExpProgram& z = compiled(re10, zero);
    EXPECT_EQ(z.getStart().getLen(), 2);
}

TEST(RegExpCompile, DumpOnlyWhenAsked) {
    // Capture starts before the compile, so a trace printed by Compile would be caught. Reading
    // the captured text also ends the capture.
    testing::internal::CaptureStdout();
    RegExp re;
    ASSERT_TRUE(re.Compile("a(b|c)*d"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string text = re.getProgram()->Dump();
    EXPECT_NE(text.find("1:BRANCH("), std::string::npos);
    EXPECT_NE(text.find("start `a' "), std::string::npos);
}

} // namespace
} // namespace qor
