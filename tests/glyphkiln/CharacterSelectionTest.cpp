// The selection pattern: escapes, ranges either way round, and the items that end it.
#include "glyphkiln/CharacterSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::glyphkiln {
namespace {

TEST(CharacterPattern, Items) {
    struct Case {
        std::string pattern;
        std::vector<int> codes;
    };
    // "\xZ1" still counts as a two-digit escape and yields code 1, while "\x4" is a digit short,
    // so x and 4 stand for themselves. A zero code, a lone trailing backslash or a range without
    // its end stops the parse: "ab\x00cd" keeps a and b, but "z.." loses z too.
    const std::vector<Case> cases = {
        {"0..3", {'0', '1', '2', '3'}},
        {"3..0", {'0', '1', '2', '3'}},
        {"aab", {'a', 'b'}},
        {"\\x41\\x6a", {'A', 'j'}},
        {"\\xZ1", {1}},
        {"\\x4", {'4', 'x'}},
        {"\\\\\\n\\t\\q", {'\t', '\n', '\\', 'q'}},
        {"\\xfe..\\xFF", {0xFE, 0xFF}},
        {"ab\\x00cd", {'a', 'b'}},
        {"ab\\", {'a', 'b'}},
        {"z..", {}},
        {"a..\\x00b", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const CharacterSelection selection = ParseCharacterPattern(c.pattern);
        std::vector<int> codes;
        // Probing in ascending order means expected lists must be sorted and free of duplicates,
        // whatever the pattern's order.
        for (int code = 0; code < 256; ++code) {
            if (selection.Contains(code)) {
                codes.push_back(code);
            }
        }
        EXPECT_EQ(codes, c.codes) << c.pattern;
        EXPECT_EQ(selection.count, static_cast<int>(c.codes.size())) << c.pattern;
        // An empty selection has crossed bounds, 255 and 0, so a loop from first to last runs zero
        // times.
        EXPECT_EQ(selection.first, c.codes.empty() ? 255 : c.codes.front()) << c.pattern;
        EXPECT_EQ(selection.last, c.codes.empty() ? 0 : c.codes.back()) << c.pattern;
    }
}

TEST(CharacterPattern, StarIsEveryCodeFromBlank) {
    const CharacterSelection selection = ParseCharacterPattern("*");
    // 0x20 to 0xFF inclusive: 255 - 32 + 1 = 224.
    EXPECT_EQ(selection.count, 224);
    EXPECT_EQ(selection.first, 0x20);
    EXPECT_EQ(selection.last, 0xFF);
}

} // namespace
} // namespace qor::glyphkiln
