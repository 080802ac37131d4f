// What a text drag hands out: exactly the selected bytes of the owner's text as it is when the
// drag asks, whatever order the selection's ends come in.
#include "debugviews/TextDrag.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(TextDragSource, HandsOutExactlyTheSelectedBytes) {
    const std::string text("ab\0c\xE9\xA3\x81z", 8);
    struct Case {
        size_t anchor, caret;
        std::string bytes;
    };
    const Case cases[] = {
        {0, 8, text},
        {2, 6, std::string("\0c\xE9\xA3", 4)},
        {6, 2, std::string("\0c\xE9\xA3", 4)}, // selected backwards
        {4, 4, ""},
        {6, 100, "\x81z"}, // past the end stops there
        {100, 200, ""},
    };
    SelectedTextDrag drag(text, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.anchor) + "-" + std::to_string(c.caret));
        drag.Select(c.anchor, c.caret);
        EXPECT_EQ(drag.DragBytes(), c.bytes);
    }
}

TEST(TextDragSource, ReadsTheOwnersTextWhenAsked) {
    std::string text = "first";
    SelectedTextDrag drag(text, 0, 3);
    text = "second";
    EXPECT_EQ(drag.DragBytes(), "sec");
    text = "s";
    EXPECT_EQ(drag.DragBytes(), "s");
}

} // namespace
