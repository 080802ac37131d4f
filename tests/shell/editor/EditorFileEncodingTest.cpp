// The encodings of the editor's files: which one a file's bytes are taken for, and that every
// file, whatever it holds, comes back byte for byte from load and save.
#include "shell/editor/EditorFileEncoding.h"
#include "tests/shell/support/FakeEditorControl.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(EditorFileEncoding, DetectionByMarkThenByValidUtf8) {
    struct Case {
        std::string bytes;
        EditorEncoding encoding;
    };
    const Case cases[] = {
        {"", EditorEncoding::Utf8},
        {"  nop\r\n", EditorEncoding::Utf8},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5", EditorEncoding::Utf8},
        {"\xE9t\xE9", EditorEncoding::EightBit},
        {"\xC0\xCE", EditorEncoding::EightBit},     // operator codes, never a sequence
        {"\xC3", EditorEncoding::EightBit},         // a sequence cut short
        {"\xE0\x80\x80", EditorEncoding::EightBit}, // overlong
        {"\xED\xA0\x80", EditorEncoding::EightBit}, // a surrogate written as UTF-8
        {"\xEF\xBB\xBF", EditorEncoding::Utf8Bom},
        {"\xEF\xBB\xBF\xE9", EditorEncoding::Utf8Bom}, // the mark decides
        {std::string("\xFF\xFEx\0", 4), EditorEncoding::Utf16Le},
        {std::string("\xFE\xFF\0x", 4), EditorEncoding::Utf16Be},
        {std::string("\xFF\xFEx", 3), EditorEncoding::EightBit},           // odd length
        {std::string("\xFF\xFE\x00\xDC", 4), EditorEncoding::EightBit},    // lone low surrogate
        {std::string("\xFF\xFE\x3C\xD8x\0", 6), EditorEncoding::EightBit}, // high without low
        {std::string("\xFF\xFE\x3C\xD8\xB5\xDF", 6), EditorEncoding::Utf16Le},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEditorEncoding(c.bytes), c.encoding) << ::testing::PrintToString(c.bytes);
}

TEST(EditorFileEncoding, AnEightBitFileRefusesWhatItCannotHold) {
    std::string bytes = "kept";
    EXPECT_FALSE(EncodeEditorFile("k\xCE\xA9", EditorEncoding::EightBit, bytes));
    EXPECT_EQ(bytes, "kept");
    ASSERT_TRUE(EncodeEditorFile("\xC2\xB5\xC3\xBF", EditorEncoding::EightBit, bytes));
    EXPECT_EQ(bytes, "\xB5\xFF");
}

// Every file comes back as it was: the encodings, a UTF-16 file that does not decode (kept byte
// for byte), NULs, and line ends counted in characters (four bytes each in UTF-16).
TEST(EditorFileEncoding, EveryFileRoundTripsThroughTheEditor) {
    const std::string dir = test::ScratchFolder();
    const std::string files[] = {
        "plain\r\n",
        "\xC3\xA9t\xC3\xA9\n",
        "\xEF\xBB\xBFmark\r\n",
        std::string("\xFF\xFE"
                    "a\0\r\0\n\0\0\0\x3C\xD8\xB5\xDF",
                    14),
        std::string("\xFE\xFF\0a\0\n\0\r", 8),
        std::string("\xFF\xFE"
                    "odd",
                    5),
        std::string("\xB5\0\xC0\r\n", 5),
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        test::WriteFileBytes(dir + "f.s", bytes);
        FakeEditorControl editor;
        ASSERT_TRUE(editor.LoadFile(dir + "f.s"));
        ASSERT_TRUE(editor.SaveFile(dir + "g.s"));
        EXPECT_EQ(test::ReadFileBytes(dir + "g.s"), bytes);
    }
}

TEST(EditorFileEncoding, ShownAsWhatItIs) {
    const std::string dir = test::ScratchFolder();
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"\xC3\xA9\r\n", "\xC3\xA9\n"},
        {"\xE9\r\n", "\xC3\xA9\n"},
        {"\xEF\xBB\xBF\xE2\x82\xAC", "\xE2\x82\xAC"},
        {std::string("\xFF\xFE\xAC\x20\r\0\n\0", 8), "\xE2\x82\xAC\n"},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(dir + "s.s", c.bytes);
        FakeEditorControl editor;
        ASSERT_TRUE(editor.LoadFile(dir + "s.s"));
        EXPECT_EQ(editor.ControlText(), c.shown) << ::testing::PrintToString(c.bytes);
    }
}

// The tools count columns in the file's bytes; in a UTF-8 file "é" is two of them.
TEST(EditorFileEncoding, ByteColumnsFollowTheFile) {
    const std::string dir = test::ScratchFolder();
    test::WriteFileBytes(dir + "u.s", "\xC3\xA9x\n");
    test::WriteFileBytes(dir + "l.s", "\xE9x\n");
    FakeEditorControl utf8, eightBit;
    ASSERT_TRUE(utf8.LoadFile(dir + "u.s"));
    ASSERT_TRUE(eightBit.LoadFile(dir + "l.s"));
    EXPECT_EQ(utf8.PositionFromByteColumn(0, 2), 2);
    EXPECT_EQ(utf8.ByteColumnFromPosition(2), 2);
    EXPECT_EQ(eightBit.PositionFromByteColumn(0, 1), 2);
    EXPECT_EQ(eightBit.ByteColumnFromPosition(2), 1);
    EXPECT_EQ(utf8.PositionFromByteColumn(0, 9), 3); // past the end: the line's end
}

} // namespace
} // namespace qor
