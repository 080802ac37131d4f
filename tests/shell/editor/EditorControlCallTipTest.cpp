/*
 * Splits a call tip's marked-up text into lines of pieces and turns each piece into a click
 * position. The bytes 01 and 02 become arrows, a 1E to 1F span becomes a link, and everything else
 * is plain text. The second test feeds damaged links and checks that their readable text survives.
 */
#include "shell/editor/EditorControlCallTip.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using Kind = CallTipPiece::Kind;

TEST(EditorCallTip, LinksArrowsAndLines) {
    // The literals are broken after 1E because a hex escape takes all hex digits that follow, and
    // the link's index would be swallowed.
    const std::string tip = "\x01\x02int f(\x1E"
                            "0:Buffer\x1F b)\nsee \x1E"
                            "1:g\x1F\n\n\x1E"
                            "2>Go to documentation...\x1F";
    const std::vector<CallTipLine> lines = ParseCallTip(tip);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[0][0].kind, Kind::UpArrow);
    // The arrows give 1 and 2 and plain text gives 0. A link gives 16 plus its index, so links 0,
    // 1 and 2 give 16, 17 and 18, for both link kinds.
    EXPECT_EQ(CallTipClickPosition(lines[0][0]), 1);
    EXPECT_EQ(CallTipClickPosition(lines[0][1]), 2);
    EXPECT_EQ(lines[0][2].text, "int f(");
    EXPECT_EQ(CallTipClickPosition(lines[0][2]), 0);
    EXPECT_EQ(lines[0][3].kind, Kind::Link);
    EXPECT_EQ(lines[0][3].text, "Buffer");
    // The offset counts bytes in the raw tip, markup included, and points at the link's first
    // shown character.
    EXPECT_EQ(lines[0][3].offset, tip.find("Buffer"));
    EXPECT_EQ(CallTipClickPosition(lines[0][3]), 16);
    EXPECT_EQ(lines[0][4].text, " b)");
    EXPECT_EQ(CallTipClickPosition(lines[1][1]), 17);
    // The two line feeds before the last link leave an empty line, which is kept as a line without
    // pieces.
    EXPECT_TRUE(lines[2].empty());
    ASSERT_EQ(lines[3].size(), 1u);
    EXPECT_EQ(lines[3][0].kind, Kind::RightLink);
    EXPECT_EQ(lines[3][0].text, "Go to documentation...");
    EXPECT_EQ(CallTipClickPosition(lines[3][0]), 18);
}

TEST(EditorCallTip, MalformedLinksShowTheirText) {
    struct Case {
        const char* tip;
        const char* shown;
    };
    const Case cases[] = {
        {"a\x1E"
         "b",
         "ab"}, // no digit
        {"a\x1E"
         "5",
         "a5"}, // cut short
        {"a\x1E"
         "5:x",
         "ax"}, // no end byte: the link runs to the end
        {"a\x1F"
         "b",
         "ab"}, // a stray end byte
    };
    for (const Case& c : cases) {
        std::string shown;
        // Joins the texts of all pieces, so the check is on what is shown and not on how it is
        // split up.
        for (const CallTipLine& line : ParseCallTip(c.tip))
            for (const CallTipPiece& piece : line)
                shown += piece.text;
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace
} // namespace qor
