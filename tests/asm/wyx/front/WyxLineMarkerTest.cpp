/*
 * Checks the marker that carries a line's origin behind its text. A marker starts with a semicolon
 * and an escape byte, followed by items of one letter each, some with an argument in quotes or
 * parentheses. GetMarkerItem looks one item up, ParseMarkerItem reads the item at a position, and
 * two further functions cut off the whole marker or just its error item.
 */
#include "asm/wyx/front/WyxLineMarker.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The literal is broken after \x1B because F is a hex digit and would be taken into the escape.
const std::string MarkerLine = " LI X1,5;\x1B"
                               "F\"src/a.wyx\"S(12)E\"!E a.wyx(12): bad\"X(3)DMI";

TEST(WyxLineMarker, MakesTheMacroMarker) {
    EXPECT_EQ(MakeLineMarker(7), ";\x1BS(7)M");
}

TEST(WyxLineMarker, FindsItems) {
    struct Case {
        char letter;
        const char* argument;
        int number;
    };
    const Case cases[] = {
        {'F', "src/a.wyx", -1}, {'S', "12", 12}, {'E', "!E a.wyx(12): bad", -1}, {'X', "3", 3}, {'D', "1", -1},
        {'M', "1", -1},         {'I', "1", -1},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that number is written on each call: -1 replaces it when the item
        // has no number or is absent. A bare letter such as D reads as "1" but still gives -1.
        int number = 99;
        EXPECT_EQ(GetMarkerItem(MarkerLine, c.letter, &number), c.argument) << c.letter;
        EXPECT_EQ(number, c.number) << c.letter;
    }
    int number = 99;
    EXPECT_EQ(GetMarkerItem(" NOP", 'S', &number), "");
    EXPECT_EQ(number, -1);
    EXPECT_EQ(GetMarkerItem(";\x1BM", 'S', &number), "");
    EXPECT_EQ(number, -1);
    // Parsing stops at the first character that is no item letter.
    EXPECT_EQ(GetMarkerItem(";\x1BMZS(4)", 'S'), "");
}

TEST(WyxLineMarker, UnclosedArgumentsEndAtTheLineEnd) {
    EXPECT_EQ(GetMarkerItem(";\x1B"
                            "F\"abc",
                            'F'),
              "abc");
    EXPECT_EQ(GetMarkerItem(";\x1BS(", 'S'), "");
    // Position 3 is the end of this three-byte text, where there is no letter left to read, hence
    // the 0.
    size_t pos = 3;
    std::string argument;
    EXPECT_EQ(ParseMarkerItem(";\x1BS", pos, argument), 0);
}

TEST(WyxLineMarker, StripsAndRemovesTheErrorItem) {
    EXPECT_EQ(StripLineMarker(MarkerLine), " LI X1,5");
    EXPECT_EQ(StripLineMarker(";\x1BM"), "");
    EXPECT_EQ(StripLineMarker(" NOP"), " NOP");
    EXPECT_EQ(RemoveErrorItem(MarkerLine), " LI X1,5;\x1B"
                                           "F\"src/a.wyx\"S(12)X(3)DMI");
    // A marker without an error item gives an empty result, not the unchanged line.
    EXPECT_EQ(RemoveErrorItem(" NOP;\x1BS(1)"), "");
    EXPECT_EQ(RemoveErrorItem(" NOP"), "");
}

} // namespace
} // namespace qor
