#include "shell/editor/EditorTextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(EditorTextCodec, EveryByteSurvivesTheRoundTrip) {
    const std::string bytes = AllBytes();
    const std::string utf8 = BytesToEditorText(bytes);
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
    std::size_t replaced = 99;
    EXPECT_EQ(EditorTextToBytes(utf8, &replaced), bytes);
    EXPECT_EQ(replaced, 0u);
}

TEST(EditorTextCodec, HighBytesBecomeTheirLatin1Characters) {
    EXPECT_EQ(BytesToEditorText("\xE9"), "\xC3\xA9");               // e acute
    EXPECT_EQ(BytesToEditorText("a\xC0\xCE"), "a\xC3\x80\xC3\x8E"); // operator codes
    EXPECT_EQ(BytesToEditorText(std::string("\0x", 2)), std::string("\0x", 2));
}

TEST(EditorTextCodec, CharactersWithoutAByteBecomeQuestionMarks) {
    std::size_t replaced = 0;
    // Euro sign (3 bytes) and a character outside the basic plane (4 bytes).
    EXPECT_EQ(EditorTextToBytes("a\xE2\x82\xAC"
                                "b\xF0\x9F\x98\x80",
                                &replaced),
              "a?b?");
    EXPECT_EQ(replaced, 2u);
}

TEST(EditorTextCodec, MalformedSequencesKeepTheirBytes) {
    // A lone continuation byte, a truncated sequence, an overlong form and a surrogate.
    const std::string cases[] = {"\x80", "a\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80"};
    for (const std::string& text : cases)
        EXPECT_EQ(EditorTextToBytes(text), text);
}

TEST(EditorTextCodec, ByteColumnsAndControlOffsets) {
    // "a" e-acute "b" euro "c": byte columns 0..4, control offsets 0,1,3,4,7.
    const std::string line = "a\xC3\xA9"
                             "b\xE2\x82\xAC"
                             "c";
    const std::size_t offsets[] = {0, 1, 3, 4, 7, 8};
    for (std::size_t column = 0; column < 6; ++column) {
        EXPECT_EQ(EditorOffsetFromByteColumn(line, column), offsets[column]) << column;
        EXPECT_EQ(ByteColumnFromEditorOffset(line, offsets[column]), column) << column;
    }
    EXPECT_EQ(EditorOffsetFromByteColumn(line, 100), line.size());
    EXPECT_EQ(ByteColumnFromEditorOffset(line, 2), 1u); // inside the e-acute
    EXPECT_EQ(ByteColumnFromEditorOffset(line, 100), 5u);
}

} // namespace
} // namespace qor
