// The independent check of a font table: the table read back as the assembler lays it out (its
// header, index and data bytes at their word offsets), and each selected character rendered by
// FreeType itself at the point size at 96 dpi, with FreeType's own oblique and emboldening where
// the face lacks the style asked for. A table is right when every glyph's ink is FreeType's
// whole bitmap: the baseline at the header's ascent, the pen at one column shared by all glyphs
// (one blank column at least), and every pixel inside the cell and the glyph's pixel width.
#pragma once
#include "glyphkiln/CharacterSelection.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qor::glyphkiln::test {

// Ink at (column, row) positions: a picture whose pixel (0, 0) lies at (left, top).
struct InkPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> pixels;
    // Counts distinct pixels. While it is 0 the two column fields below mean nothing; afterwards
    // they hold absolute columns (left included), not picture indexes.
    int count = 0;
    int firstColumn = 0;
    int lastColumn = -1;

    InkPicture() = default;
    InkPicture(int leftColumn, int topRow, int columns, int rowCount)
        : left(leftColumn), top(topRow), width(columns), rows(rowCount),
          pixels(static_cast<size_t>(columns) * static_cast<size_t>(rowCount), 0) {}

    bool Empty() const { return count == 0; }
    // Takes indexes inside the picture, while At takes absolute positions. There is no bounds
    // check, so callers must keep x below width and y below rows.
    void Set(int x, int y) {
        uint8_t& pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        if (pixel == 0) {
            pixel = 1;
            firstColumn = count == 0 ? left + x : std::min(firstColumn, left + x);
            lastColumn = std::max(lastColumn, left + x);
            ++count;
        }
    }
    // A position outside the picture reads as no ink, so a pixel that falls off the table's cell
    // is later counted as missing.
    bool At(int column, int row) const {
        const int x = column - left;
        const int y = row - top;
        return x >= 0 && y >= 0 && x < width && y < rows &&
               pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0;
    }
};

struct TableGlyph {
    int extentWidth = 0;
    int pixelWidth = 0;
    // Counted in words from the start of the index; 0 marks a character without data.
    int offset = 0;
    int firstRow = 0;
    int rows = 0;
    // Over the whole cell, column 0 the first of the glyph's data.
    InkPicture ink;
};

struct TableInk {
    int height = 0;
    int ascent = 0;
    int first = 0;
    int last = 0;
    std::map<int, TableGlyph> glyphs;
};

inline std::vector<std::string> TableLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // The patterns in ReadTableInk must match whole lines, so a carriage return left at the
        // end would make them fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The table's text read back; a fault in its form fails the running test.
inline TableInk ReadTableInk(const std::string& text) {
    TableInk table;
    const std::vector<std::string> lines = TableLines(text);
    size_t at = 0;
    bool header = false;
    bool range = false;
    const std::regex headerLine("\tdb\t(\\d+),(\\d+)\t; Height, Ascent");
    const std::regex rangeLine("\tdb\t(\\d+),(\\d+)\t; Chars from \\.\\. to");
    for (; at < lines.size() && lines[at].find("Character-Table") == std::string::npos; ++at) {
        std::smatch match;
        if (std::regex_match(lines[at], match, headerLine)) {
            header = true;
            table.height = std::stoi(match[1]);
            table.ascent = std::stoi(match[2]);
        } else if (std::regex_match(lines[at], match, rangeLine)) {
            range = true;
            table.first = std::stoi(match[1]);
            table.last = std::stoi(match[2]);
        }
    }
    // The checks here don't stop the reading, because gtest's ASSERT macros need a function
    // returning void. The code below therefore also runs on a faulty table.
    EXPECT_TRUE(header && range && at < lines.size()) << "no header or no index";
    // Entries " 0xEEPP, offset" joined by ",  ".
    int code = table.first;
    for (++at; at < lines.size() && lines[at].find("Character-Images") == std::string::npos; ++at) {
        EXPECT_EQ(lines[at].rfind("\tdw\t", 0), 0u) << lines[at];
        const char* cursor = lines[at].c_str() + 4;
        while (*cursor == ' ' || *cursor == ',') {
            char* end = nullptr;
            // strtol skips blanks but not the joining comma, hence the step over it. " 0x0A08, 20"
            // gives extent width 10, pixel width 8 and offset 20.
            const long widths = std::strtol(cursor + (*cursor == ',' ? 1 : 0), &end, 16);
            if (end == cursor || *end != ',') {
                break;
            }
            const long offset = std::strtol(end + 1, &end, 10);
            // The code advances with each entry, so characters without data need an entry too; a
            // dropped one would shift all later characters.
            TableGlyph& glyph = table.glyphs[code++];
            glyph.extentWidth = static_cast<int>(widths >> 8);
            glyph.pixelWidth = static_cast<int>(widths & 0xFF);
            glyph.offset = static_cast<int>(offset);
            cursor = end;
        }
    }
    EXPECT_EQ(code, table.last + 1) << "index entries";
    EXPECT_LT(at, lines.size()) << "no glyph data";
    long words = 0;
    if (at < lines.size()) {
        EXPECT_EQ(std::sscanf(lines[at].c_str(), "\t; Character-Images (%ld Bytes)", &words), 1) << lines[at];
    }
    // The data bytes at their places: the index's words first, then every value in order.
    std::vector<int> bytes(4 * static_cast<size_t>(table.last - table.first + 1), 0);
    // The zero bytes already in place stand for two index words per character. For 48 to 57 that
    // is 40 bytes, so the first data byte lies at word offset 20.
    for (++at; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        const bool wordValues = line.rfind("\tdw\t", 0) == 0;
        EXPECT_TRUE(wordValues || line.rfind("\tdb\t", 0) == 0) << line;
        const char* cursor = line.c_str() + 4;
        for (;;) {
            char* end = nullptr;
            // Base 0 lets the prefix decide: 0x for hexadecimal, otherwise decimal, or octal after
            // a leading 0.
            const long number = std::strtol(cursor, &end, 0);
            if (end == cursor) {
                break;
            }
            bytes.push_back(static_cast<int>(number & 0xFF));
            // Words are stored low byte first: 0x1234 becomes 0x34, 0x12.
            if (wordValues) {
                bytes.push_back(static_cast<int>(number >> 8 & 0xFF));
            }
            if (*end != ',') {
                break;
            }
            cursor = end + 1;
        }
    }
    // The heading's number is compared as a count of words, index included: 130 there calls for
    // 260 bytes here.
    EXPECT_EQ(static_cast<long>(bytes.size()), 2 * words) << "the size the data heading names";
    // Reading past the end gives -1 instead of failing. A negative row count runs no loop, and a
    // negative pixel value draws nothing.
    auto byteAt = [&](size_t offset) { return offset < bytes.size() ? bytes[offset] : -1; };
    for (auto& [glyphCode, glyph] : table.glyphs) {
        if (glyph.offset == 0) {
            continue;
        }
        const size_t start = 2 * static_cast<size_t>(glyph.offset);
        glyph.firstRow = byteAt(start);
        glyph.rows = byteAt(start + 1);
        EXPECT_LE(glyph.firstRow + glyph.rows, table.height) << "character " << glyphCode << " below the cell";
        // Up to 8 pixels wide, a row is one byte. Wider glyphs are cut into 16-pixel strips, each
        // stored with all its rows before the next. With width 20 and 10 rows there are 2 strips,
        // and row 3 of the second is index 13, at bytes 28 and 29 from the start.
        const bool narrow = glyph.pixelWidth <= 8;
        const int strips = narrow ? 1 : (glyph.pixelWidth + 15) / 16;
        const int bits = narrow ? 8 : 16;
        // Spans whole strips, not just the pixel width, so stray bits in the padding are kept for
        // the comparison to find. The height grows with the glyph's rows so that Set stays in
        // bounds even when the check above has failed.
        glyph.ink = InkPicture(0, 0, strips * bits, std::max(table.height, glyph.firstRow + glyph.rows));
        for (int strip = 0; strip < strips; ++strip) {
            for (int row = 0; row < glyph.rows; ++row) {
                const size_t index = static_cast<size_t>(strip * glyph.rows + row);
                const int value = narrow ? byteAt(start + 2 + index)
                                         : byteAt(start + 2 + 2 * index) | byteAt(start + 3 + 2 * index) << 8;
                for (int bit = 0; bit < bits && value > 0; ++bit) {
                    // The highest bit is the leftmost pixel: 0x8001 in a wide strip sets its
                    // columns 0 and 15.
                    if ((value >> (bits - 1 - bit)) & 1) {
                        glyph.ink.Set(strip * 16 + bit, glyph.firstRow + row);
                    }
                }
            }
        }
    }
    return table;
}

enum class Style { Regular, Italic, Bold, BoldItalic };

inline const char* StyleName(Style style) {
    switch (style) {
    case Style::Regular:
        return "regular";
    case Style::Italic:
        return "italic";
    case Style::Bold:
        return "bold";
    case Style::BoldItalic:
        return "bold italic";
    }
    return "";
}

inline bool IsBold(Style style) {
    return style == Style::Bold || style == Style::BoldItalic;
}

inline bool IsItalic(Style style) {
    return style == Style::Italic || style == Style::BoldItalic;
}

// One glyph as FreeType draws it: its advance, and its ink at (columns right of the pen,
// rows below the baseline: -1 is the row just above it).
struct FreeTypeGlyph {
    int advance = 0;
    InkPicture ink;
};

class FreeTypeFace {
public:
    // A failed step only records a test failure and leaves the handles at their empty values, so
    // callers must ask Loaded before using the face.
    FreeTypeFace(const std::string& file, int points, Style style) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, file.c_str(), 0, &face_), 0) << file;
        if (face_ == nullptr) {
            return;
        }
        // The size is in 64ths of a point, and the width of 0 means the same as the height. 12
        // points at 96 dpi give 16 pixels per em.
        EXPECT_EQ(FT_Set_Char_Size(face_, 0, points * 64, 96, 96), 0);
        // A style is only ever added: a bold italic file asked for Regular is drawn as it is.
        oblique_ = IsItalic(style) && (face_->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
        embolden_ = IsBold(style) && (face_->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        toUnicode_ = iconv_open("UTF-32LE", "CP1252");
        EXPECT_NE(toUnicode_, reinterpret_cast<iconv_t>(-1));
    }
    ~FreeTypeFace() {
        // The constructor may have returned before the converter was opened.
        if (toUnicode_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(toUnicode_);
        }
        // The face goes first, since FT_Done_FreeType also destroys the faces still belonging to
        // the library.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool Loaded() const { return face_ != nullptr && toUnicode_ != reinterpret_cast<iconv_t>(-1); }
    int PixelSize() const { return face_->size->metrics.y_ppem; }

    // The windows-1252 character; a code the character set leaves undefined stands for itself.
    FreeTypeGlyph Glyph(int code) {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char* inAt = &in;
        char* outAt = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Resets the converter, so a code that failed to convert leaves no state behind for the
        // next.
        iconv(toUnicode_, nullptr, nullptr, nullptr, nullptr);
        // The four bytes are joined low first: 0x80 converts to AC 20 00 00, which is U+20AC.
        const FT_ULong unicode = iconv(toUnicode_, &inAt, &inLeft, &outAt, &outLeft) == 0
                                     ? out[0] | out[1] << 8 | out[2] << 16 | static_cast<FT_ULong>(out[3]) << 24
                                     : static_cast<FT_ULong>(code);
        FreeTypeGlyph glyph;
        // Loads the hinted outline without rendering it, because the slant and emboldening below
        // work on the outline and must precede FT_Render_Glyph.
        EXPECT_EQ(FT_Load_Glyph(face_, FT_Get_Char_Index(face_, unicode), FT_LOAD_TARGET_MONO), 0) << code;
        FT_GlyphSlot slot = face_->glyph;
        // Rounds 64ths of a pixel to the nearest whole one: 617 gives 10. Emboldening the outline
        // below doesn't change it.
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (oblique_) {
            FT_GlyphSlot_Oblique(slot);
        }
        if (embolden_) {
            // Widens the outline by 64 units, one pixel, horizontally and leaves its height alone.
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
        EXPECT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0) << code;
        const FT_Bitmap& bitmap = slot->bitmap;
        // FreeType counts bitmap_top upwards from the baseline, while rows here count downwards,
        // hence the sign change.
        glyph.ink = InkPicture(slot->bitmap_left, -slot->bitmap_top, static_cast<int>(bitmap.width),
                               static_cast<int>(bitmap.rows));
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            for (unsigned x = 0; x < bitmap.width; ++x) {
                // Eight pixels share a byte, leftmost in the highest bit: x = 10 is mask 0x20 of
                // the row's second byte.
                if ((bitmap.buffer[y * static_cast<unsigned>(bitmap.pitch) + x / 8] & (0x80 >> (x % 8))) != 0) {
                    glyph.ink.Set(static_cast<int>(x), static_cast<int>(y));
                }
            }
        }
        return glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    iconv_t toUnicode_ = reinterpret_cast<iconv_t>(-1);
    bool oblique_ = false;
    bool embolden_ = false;
};

// Glyph by glyph, the table's ink against FreeType's for the file's face at the size and style.
inline void ExpectTableInkIsFreeTypes(const std::string& text, const std::string& file, int points, Style style,
                                      const CharacterSelection& selection) {
    FreeTypeFace face(file, points, style);
    ASSERT_TRUE(face.Loaded());
    const TableInk table = ReadTableInk(text);
    ASSERT_EQ(table.first, selection.first);
    ASSERT_EQ(table.last, selection.last);
    // Set by the first character with ink; each later one must agree with it.
    std::optional<int> sharedPen;
    int inkedGlyphs = 0;
    for (int code = selection.first; code <= selection.last; ++code) {
        if (!selection.Contains(code)) {
            continue;
        }
        const TableGlyph& glyph = table.glyphs.at(code);
        const FreeTypeGlyph expected = face.Glyph(code);
        // Both bold styles expect one more than the advance, even when the face is bold itself.
        EXPECT_EQ(glyph.extentWidth, expected.advance + (IsBold(style) ? 1 : 0)) << "character " << code;
        if (expected.ink.Empty()) {
            EXPECT_EQ(glyph.offset, 0) << "character " << code;
            EXPECT_TRUE(glyph.ink.Empty()) << "character " << code;
            continue;
        }
        ++inkedGlyphs;
        // An empty picture has no first column, so no pen could be worked out from it.
        if (glyph.ink.Empty()) {
            ADD_FAILURE() << "character " << code << ": no ink in the table";
            continue;
        }
        // Table ink starting at column 3 and FreeType's at 1 right of the pen give pen 2. This
        // lines up the left edges by construction, so a shifted glyph shows as a differing pen,
        // not as missing pixels.
        const int pen = glyph.ink.firstColumn - expected.ink.firstColumn;
        sharedPen = sharedPen.value_or(pen);
        EXPECT_EQ(pen, *sharedPen) << "character " << code << " drawn from another pen column";
        EXPECT_GE(pen, 1) << "character " << code << ": no blank column before the pen";
        EXPECT_LT(glyph.ink.lastColumn, glyph.pixelWidth) << "character " << code << ": ink beyond the pixel width";
        // FreeType's pixels with the pen at that column and the baseline under the ascent.
        int missing = 0;
        std::string firstMissing;
        const InkPicture& drawn = expected.ink;
        for (int y = 0; y < drawn.rows; ++y) {
            for (int x = 0; x < drawn.width; ++x) {
                const int column = pen + drawn.left + x;
                // With ascent 15 and a bitmap top of -12, the first bitmap row lands in cell row
                // 3.
                const int row = table.ascent + drawn.top + y;
                if (drawn.At(drawn.left + x, drawn.top + y) && !glyph.ink.At(column, row)) {
                    firstMissing =
                        missing++ == 0 ? " (" + std::to_string(column) + "," + std::to_string(row) + ")" : firstMissing;
                }
            }
        }
        // Table pixels without a partner: 41 in the table against 40 drawn with 2 missing leaves
        // 41 - 38 = 3.
        const int extra = glyph.ink.count - (drawn.count - missing);
        EXPECT_TRUE(missing == 0 && extra == 0)
            << "character " << code << ": " << missing << " of FreeType's " << drawn.count << " pixels missing"
            << firstMissing << ", " << extra << " pixels not FreeType's";
    }
    // Without this, a selection of blank characters alone would pass with no pixel compared.
    EXPECT_GT(inkedGlyphs, 0);
}

} // namespace qor::glyphkiln::test
