#include "common/LineText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// Texts on both sides of the boundary between the object and a heap block, with bytes that a
// C string would cut or a signed char would misread.
std::vector<std::string> BoundaryTexts() {
    return {"",
            "A",
            "\tLI\tR4L,5",
            std::string(6, 's'),
            std::string(7, 't'),
            std::string(14, 'x'),
            std::string(15, 'y'),
            std::string(16, 'z'),
            std::string("a\0b\xff\x80", 5),
            std::string("\x80\xff\0 over fifteen bytes", 21),
            std::string(300, 'w')};
}

TEST(LineText, HoldsEveryTextWithAZeroBehind) {
    for (const std::string& text : BoundaryTexts()) {
        SCOPED_TRACE(text.size());
        const LineText line(text);
        EXPECT_EQ(line.size(), text.size());
        EXPECT_EQ(line.empty(), text.empty());
        EXPECT_EQ(line.View(), text);
        EXPECT_EQ(line.c_str()[text.size()], '\0');

        LineText copy(line);
        EXPECT_EQ(copy, line);
        LineText moved(std::move(copy));
        EXPECT_EQ(moved.View(), text);
        EXPECT_TRUE(copy.empty()); // a moved-from text is empty

        // Assignments between every pair of sizes: heap blocks are given back and taken anew.
        for (const std::string& other : BoundaryTexts()) {
            LineText target(other);
            target = line;
            EXPECT_EQ(target.View(), text);
            EXPECT_EQ(target.c_str()[text.size()], '\0');
            LineText source(other);
            target = std::move(source);
            EXPECT_EQ(target.View(), other);
        }
    }
}

// A text taken from inside a buffer ends at its own length, whatever bytes follow it there and
// however many of them may be read.
TEST(LineText, ATextFromABufferEndsWhereItEnds) {
    for (const std::string& text : BoundaryTexts()) {
        const std::string buffer = text + "\x7f trailing bytes that do not belong to the text";
        for (size_t readable : {text.size(), text.size() + 1, buffer.size()}) {
            SCOPED_TRACE(testing::Message() << text.size() << " bytes, " << readable << " readable");
            const LineText line(std::string_view(buffer).substr(0, text.size()), readable);
            EXPECT_EQ(line.View(), text);
            EXPECT_EQ(line.c_str()[text.size()], '\0');
            LineText copy(line);
            EXPECT_EQ(copy, line);
        }
    }
}

TEST(LineText, TakesAPartOfItself) {
    struct Case {
        std::string text;
        size_t from;
        size_t count;
    } cases[] = {
        {"\tJZ\t$+3", 1, 3},
        {std::string(15, 'a') + "b", 1, LineText::npos}, // from a heap block into the object
        {std::string(40, 'c') + "tail", 4, LineText::npos},
        {std::string(40, 'd'), 0, LineText::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LineText line(c.text);
        line = line.View().substr(c.from, c.count);
        EXPECT_EQ(line.View(), c.text.substr(c.from, c.count));
        EXPECT_EQ(line.c_str()[line.size()], '\0');
        const LineText& same = line;
        line = same;
        EXPECT_EQ(line.View(), c.text.substr(c.from, c.count));
    }
}

TEST(LineText, PrependCrossesIntoAHeapBlock) {
    for (const size_t size : {0, 14, 15, 16, 100}) {
        SCOPED_TRACE(size);
        LineText line(std::string(size, 'n'));
        line.Prepend('$');
        EXPECT_EQ(line.View(), "$" + std::string(size, 'n'));
        EXPECT_EQ(line.c_str()[size + 1], '\0');
    }
}

TEST(LineText, TheAttachmentStaysWithTheObject) {
    int owned = 0;
    for (const std::string& text : BoundaryTexts()) {
        SCOPED_TRACE(text.size());
        LineText line(text);
        EXPECT_EQ(line.Attachment(), nullptr);
        line.SetAttachment(&owned);
        EXPECT_EQ(line.Attachment(), &owned);
        EXPECT_EQ(line.View(), text);

        LineText copy(line);
        EXPECT_EQ(copy.Attachment(), nullptr);
        LineText moved(std::move(line)); // the attachment keeps the text where it is
        EXPECT_EQ(moved.Attachment(), nullptr);
        EXPECT_EQ(moved.View(), text);
        EXPECT_EQ(line.Attachment(), &owned);

        // New texts of every size, as a value, a part of itself, a move and a prefix.
        for (const std::string& other : BoundaryTexts()) {
            line = other;
            EXPECT_EQ(line.View(), other);
            line = line.View().substr(other.size() / 2);
            EXPECT_EQ(line.View(), other.substr(other.size() / 2));
            line = LineText(other);
            line.Prepend('$');
            EXPECT_EQ(line.View(), "$" + other);
            EXPECT_EQ(line.c_str()[other.size() + 1], '\0');
            EXPECT_EQ(line.Attachment(), &owned);
        }
        LineText target("old");
        target = std::move(line);
        EXPECT_EQ(target.Attachment(), nullptr);
        EXPECT_EQ(line.Attachment(), &owned);
        line.SetAttachment(nullptr);
        EXPECT_EQ(line.Attachment(), nullptr);
    }
}

// Where the text lies: in the object, or in a heap block.
bool InObject(const LineText& line) {
    const auto* object = reinterpret_cast<const char*>(&line);
    return line.data() >= object && line.data() < object + sizeof line;
}

TEST(LineText, AShortTextLeavesItsBlockWithTheAttachment) {
    // A line warned about once keeps no block for the rest of the run; a line after an include,
    // named, and of a few bytes, takes none at all.
    int owned = 0;
    int other = 0;
    for (const std::string& text : BoundaryTexts()) {
        SCOPED_TRACE(text.size());
        LineText line(text);
        line.SetAttachment(&owned);
        EXPECT_EQ(InObject(line), text.size() <= LineText::AttachedInlineCapacity);
        line.SetAttachment(&other);
        EXPECT_EQ(line.Attachment(), &other);
        EXPECT_EQ(line.View(), text);
        EXPECT_EQ(line.c_str()[text.size()], '\0');
        line.SetAttachment(nullptr);
        EXPECT_EQ(line.Attachment(), nullptr);
        EXPECT_EQ(line.View(), text);
        EXPECT_EQ(line.c_str()[text.size()], '\0');
        EXPECT_EQ(InObject(line), text.size() <= LineText::InlineCapacity);
        // A block that kept the attachment's word, now empty, moves and goes like any other.
        LineText moved(std::move(line));
        EXPECT_EQ(moved.View(), text);
        moved = std::string(40, 'm');
        moved.SetAttachment(&owned);
        EXPECT_EQ(moved.Attachment(), &owned);
        EXPECT_EQ(moved.View(), std::string(40, 'm'));
        moved.SetAttachment(nullptr);
    }
}

TEST(LineText, ReadsAsAString) {
    for (const std::string& text : {std::string("\tSTX\tR3,DP1+R2 ; short"), std::string("\tSTX\tR3")}) {
        SCOPED_TRACE(text);
        const LineText line(text);
        EXPECT_EQ(line.find('R'), text.find('R'));
        EXPECT_EQ(line.find("R3"), text.find("R3"));
        EXPECT_EQ(line.rfind('\t'), text.rfind('\t'));
        EXPECT_EQ(line.rfind("\tSTX", 0), 0u);
        EXPECT_EQ(line.rfind("STX", 0), LineText::npos);
        EXPECT_EQ(line.substr(1, 3), "STX");
        EXPECT_TRUE(line.starts_with("\tSTX"));
        EXPECT_EQ(line[1], 'S');
        EXPECT_EQ("$" + line, "$" + text);
        EXPECT_EQ(std::string("ab") + line, "ab" + text);
        EXPECT_EQ(line + "!", text + "!");
        EXPECT_EQ(std::string(line), text);
        EXPECT_NE(line, LineText("\tSTX\tR4"));
    }
}

} // namespace
} // namespace qor
