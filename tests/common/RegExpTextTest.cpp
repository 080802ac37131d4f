// rxString: counted text, digit rewriting and the skip-table search.
#include "common/RegExpText.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(RegExpText, SetCatAndClear) {
    rxString s("abc");
    EXPECT_EQ(s.getLen(), 3);
    s += "de";
    EXPECT_STREQ(s.getText(), "abcde");
    // The source is the text being extended, so the append must not read bytes it has already
    // changed or a buffer it has given up.
    s += s;
    EXPECT_STREQ(s.getText(), "abcdeabcde");
    // Copying stops at a zero byte and fills the rest of the field with zeros.
    s.Set("ab\0cd", 5);
    // The length stays at the 5 asked for, although the copy stopped after "ab".
    EXPECT_EQ(s.getLen(), 5);
    EXPECT_EQ(std::string(s.getText(), 5), std::string("ab\0\0\0", 5));
    // A length shorter than the source cuts it off.
    s.Set("xyz", 2);
    EXPECT_STREQ(s.getText(), "xy");
    // With -1 the source is taken up to its zero byte.
    s.Cat("123", -1);
    EXPECT_STREQ(s.getText(), "xy123");
    s.Set("q", 0);
    EXPECT_EQ(s.getLen(), 0);
    EXPECT_STREQ(s.getText(), "");
    // A null source gives an empty text, whatever the length says.
    s.Set(nullptr, 4);
    EXPECT_EQ(s.getLen(), 0);
    rxString copy(rxString("copy", 3));
    EXPECT_STREQ(copy.getText(), "cop");
    copy = "other";
    EXPECT_EQ(copy[1], 't');
    copy[1] = 'T';
    EXPECT_STREQ(copy.getText(), "oTher");
    // An index outside the text reaches no byte of it.
    copy[99] = 'z';
    copy[-1] = 'z';
    EXPECT_STREQ(copy.getText(), "oTher");
    copy.Clear();
    EXPECT_EQ(copy.getLen(), 0);
}

// The table describes the bytes it was built from, so appending and assigning both drop it, and a
// new FbmCompile is needed to get it back.
TEST(RegExpText, EveryChangeDropsTheSkipTable) {
    rxString s("abc");
    s.FbmCompile(false);
    EXPECT_TRUE(s.haveFBM());
    s += "d";
    EXPECT_FALSE(s.haveFBM());
    s.FbmCompile(false);
    s = "x";
    EXPECT_FALSE(s.haveFBM());
}

TEST(RegExpText, SetNumber) {
    rxString s("a{12}b");
    // The pointer is taken once and used throughout, since setNumber rewrites digits in place
    // without changing the length.
    char* text = &s[0];
    // The number is padded with zeros to the width of the field.
    EXPECT_TRUE(s.setNumber(text + 2, 2, 7));
    EXPECT_STREQ(s.getText(), "a{07}b");
    // A number too wide for the field keeps its last digits: 123 in two places becomes 23.
    EXPECT_TRUE(s.setNumber(text + 2, 2, 123));
    EXPECT_STREQ(s.getText(), "a{23}b");
    // The text has 6 bytes, so a field of two at offset 5 would run past its end. It is refused
    // and nothing is written.
    EXPECT_FALSE(s.setNumber(text + 5, 2, 1));
    EXPECT_FALSE(s.setNumber(text - 1, 2, 1));
    EXPECT_FALSE(s.setNumber(static_cast<char*>(nullptr), 1, 1));
    // A pointer into another buffer is refused as well.
    char elsewhere[4] = "123";
    EXPECT_FALSE(s.setNumber(elsewhere, 2, 1));
    EXPECT_STREQ(s.getText(), "a{23}b");
    EXPECT_TRUE(s.setNumber(reinterpret_cast<unsigned char*>(text) + 5, 1, 9));
    EXPECT_STREQ(s.getText(), "a{23}9");
}

TEST(RegExpText, SkipTable) {
    rxString s("abxab");
    s.FbmCompile(false);
    // The skip is the distance from a byte's last place to the end of the text. The last a is at 3
    // of 5 bytes, so 5 - 1 - 3 = 1; a byte that does not occur gets the full length, 5.
    EXPECT_EQ(s.getSkip('a'), 1);
    EXPECT_EQ(s.getSkip('b'), 0);
    EXPECT_EQ(s.getSkip('x'), 2);
    EXPECT_EQ(s.getSkip('q'), 5);
    EXPECT_EQ(s.getSkip('A'), 5);
    s.FbmCompile(true);
    EXPECT_EQ(s.getSkip('A'), 1);
    EXPECT_EQ(s.getSkip('B'), 0);
    EXPECT_TRUE(s.isFold());
    // x occurs once in the text, while a and b occur twice.
    EXPECT_EQ(s.getRareByte(), 'x');
    EXPECT_EQ(s.getRareOffset(), 2);
}

TEST(RegExpText, Search) {
    const std::string text = "the cat sat on the mat; THE MAT";
    auto find = [&](const char* what, bool fold, bool compile = true) -> long {
        // The hit points into the searched text and not into s, so it outlives s.
        rxString s(what);
        if (compile)
            s.FbmCompile(fold);
        const char* hit = s.FbmInstr(text.data(), text.data() + text.size());
        return hit ? hit - text.data() : -1;
    };
    EXPECT_EQ(find("mat", false), 19);
    EXPECT_EQ(find("MAT", false), 28);
    // "THE MAT" at 24 fits too when case is folded, but the leftmost hit wins.
    EXPECT_EQ(find("the m", true), 15);
    EXPECT_EQ(find("THE", true), 0);
    EXPECT_EQ(find("dog", false), -1);
    EXPECT_EQ(find("t", false), 0);
    // Without a compiled table the search still works, and it respects case.
    EXPECT_EQ(find("sat", false, false), 8);
    EXPECT_EQ(find("MAT", false, false), 28);
    EXPECT_EQ(find(text.c_str(), false), 0);
    // One byte longer than the searched text, so it cannot fit.
    EXPECT_EQ(find((text + "x").c_str(), false), -1);
    rxString empty;
    // An empty text is found at the very start.
    EXPECT_EQ(empty.ninstr(text.data(), text.data() + 3), text.data());
    rxString other("at; T");
    rxString in(text.c_str());
    other.FbmCompile(false);
    EXPECT_EQ(other.FbmInstr(in), in.getText() + 20);
}

TEST(RegExpText, TailSearch) {
    rxString s("xy");
    s.FbmCompile(false);
    // With the tail set, a hit must end at the end of the text or just before one final line feed.
    // That is why "xy\n\n" fails.
    s.setTail(true);
    auto at = [&](const char* text) -> long {
        const char* hit = s.FbmInstr(text, text + std::char_traits<char>::length(text));
        return hit ? hit - text : -1;
    };
    EXPECT_EQ(at("axy"), 1);
    EXPECT_EQ(at("axy\n"), 1);
    EXPECT_EQ(at("xya"), -1);
    EXPECT_EQ(at("xy\n\n"), -1);
    EXPECT_EQ(at("y"), -1);
    EXPECT_EQ(at("xy"), 0);
    EXPECT_EQ(at("\n"), -1);
    s.FbmCompile(true);
    s.setTail(true);
    EXPECT_EQ(at("aXY\n"), 1);
    EXPECT_EQ(at("XYa"), -1);
}

TEST(RegExpText, LongTextsKeepTheirSkipDistances) {
    // 300 bytes: every distance above 255 is stored as 255, and no byte but the last wraps to 0.
    std::string needle;
    for (int i = 0; i < 300; ++i)
        needle += static_cast<char>('a' + i % 7);
    // Q now occurs only at offset 0 of 301 bytes, a distance of 300. Cut to one byte that would be
    // 44 instead of 255.
    needle[0] = 'Q';
    needle += 'Z';
    rxString s(needle.c_str());
    s.FbmCompile(false);
    EXPECT_EQ(s.getSkip('Z'), 0);
    EXPECT_EQ(s.getSkip('Q'), 255);
    EXPECT_EQ(s.getSkip('#'), 255);
    // The first 200 bytes of the needle serve as a false start; the full copy begins at 1000 + 200
    // + 500 = 1700.
    std::string hay = std::string(1000, 'b') + needle.substr(0, 200) + std::string(500, 'c') + needle + "tail";
    const char* hit = s.FbmInstr(hay.data(), hay.data() + hay.size());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit - hay.data(), 1700);
    // 256 bytes exactly: the length no longer fits a byte.
    rxString exact(std::string(255, 'k').append("m").c_str());
    exact.FbmCompile(false);
    // The text has 401 bytes and the needle must end on its last one, so the hit is at 401 - 256 =
    // 145.
    std::string hay2 = std::string(400, 'k') + "m";
    hit = exact.FbmInstr(hay2.data(), hay2.data() + hay2.size());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit - hay2.data(), 145);
}

} // namespace
} // namespace qor
