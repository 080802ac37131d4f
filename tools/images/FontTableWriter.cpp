/*
 * Turns the glyph pictures held in the importer state into two blocks of assembler text, an index
 * and the row data behind it. WriteFontTable first measures the ink of the characters in the
 * font's range, then writes index and data in two passes that both rely on those measurements. Ink
 * decides which pixels become set bits, and the emitted flag on a label keeps shared data from
 * being written twice.
 */
#include "tools/images/FontTableWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/images/ImporterState.h"
#include "tools/images/MemoryImage.h"

namespace qor::tools {

namespace {

// Reads four bytes as a little-endian value, with no bounds check, so callers test coordinates and
// depth first. A positive biHeight means the bottom row is stored first: with 10 rows, yFromTop 0
// is stored row 9.
uint32_t PixelAt(const MemoryImage& image, int x, int yFromTop) {
    const int width = image->biWidth;
    const int rows = image->biHeight < 0 ? -image->biHeight : image->biHeight;
    const int stored = image->biHeight > 0 ? rows - 1 - yFromTop : yFromTop;
    const auto pixels = image.pixels();
    const size_t at = (static_cast<size_t>(stored) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return uint32_t{pixels[at]} | uint32_t{pixels[at + 1]} << 8 | uint32_t{pixels[at + 2]} << 16 |
           uint32_t{pixels[at + 3]} << 24;
}

// Points outside the picture count as no ink, which lets the writer read full 8 or 16 pixel groups
// past the right edge. The whole 32-bit value must be 0, top byte included.
bool Ink(const MemoryImage& image, int x, int yFromTop) {
    const int rows = image->biHeight < 0 ? -image->biHeight : image->biHeight;
    if (image->biBitCount != 32 || x < 0 || x >= image->biWidth || yFromTop < 0 || yFromTop >= rows)
        return false;
    return PixelAt(image, x, yFromTop) == 0;
}

// Ink in rows 3 to 9 gives firstInkRow 3 and inkRows 7. A glyph with no picture, another colour
// depth or no ink keeps both at 0, which the writer takes as blank.
void MeasureInk(GlyphEntry& entry) {
    entry.firstInkRow = entry.inkRows = 0;
    if (!entry.image || entry.image->getHeader()->biBitCount != 32)
        return;
    const MemoryImage& image = *entry.image;
    const int rows = image->biHeight < 0 ? -image->biHeight : image->biHeight;
    int first = -1, last = -1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image->biWidth; ++x) {
            if (Ink(image, x, y)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    if (first >= 0) {
        entry.firstInkRow = first;
        entry.inkRows = last - first + 1;
    }
}

std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Values eight to a line, each line starting with the directive.
void AppendValues(std::string& out, const std::vector<std::string>& values, const char* directive, const char* after) {
    for (size_t i = 0; i < values.size(); ++i) {
        // The newline goes before a directive rather than after eight values, so 10 values make
        // lines of 8 and 2 with no trailing comma.
        out += i % 8 == 0 ? std::string(i ? "\n" : "") + directive : ", ";
        out += values[i];
    }
    out += after;
    out += "\n";
}

} // namespace

std::string GlyphCharText(int code) {
    if (code >= 32 && code <= 126)
        return std::string("'") + static_cast<char>(code) + "'";
    return Format("0x%02X", static_cast<unsigned>(code));
}

std::string WriteFontTable(ImporterState& state) {
    auto& glyphs = state.Glyphs();
    const int first = state.font.first;
    const int last = std::min(state.font.last, GlyphTableSize - 1);
    std::string out;
    if (first < 0 || first > last)
        return out;
    // Both passes below test inkRows, so measuring has to come first.
    for (int code = first; code <= last; ++code)
        MeasureInk(glyphs[static_cast<size_t>(code)]);
    // Flags left from an earlier call would make the data pass skip those labels.
    for (const auto& label : state.Labels())
        label->emitted = false;

    // The glyph index.
    int lineStart = first;
    for (int code = first; code <= last; ++code) {
        if (code == lineStart)
            out += "\tdw\t";
        const GlyphEntry& e = state.CountingEntry(code);
        // Extent is the high byte and pixel width the low one: extent 9 and width 8 give 0x0908.
        // The masks keep the word at four digits.
        out +=
            Format("0x%02X%02X, ", static_cast<unsigned>(e.extent & 0xFF), static_cast<unsigned>(e.pixelWidth & 0xFF));
        if (e.inkRows == 0)
            out += "0";
        else
            out += (e.label ? e.label->name : std::string("WTF???")) + "-" + state.fontLabel;
        // A line closes after four characters or at the end of the range, so 'A' to 'F' gives one
        // line for 'A' - 'D' and one for 'E' - 'F'.
        if (code - lineStart == 3 || code == last) {
            out += "\t; " + GlyphCharText(lineStart);
            if (code > lineStart)
                out += " - " + GlyphCharText(code);
            out += "\n";
            lineStart = code + 1;
        } else {
            out += ", ";
        }
    }

    // The glyph data, each label once.
    for (int code = first; code <= last; ++code) {
        const GlyphEntry& e = state.CountingEntry(code);
        if (e.inkRows == 0 || !e.label || e.label->emitted || !e.image)
            continue;
        e.label->emitted = true;
        out += e.label->name + ":\n\tdb\t" + std::to_string(e.firstInkRow) + ", " + std::to_string(e.inkRows) + "\t; " +
               GlyphCharText(code) + "\n";
        const MemoryImage& image = *e.image;
        std::vector<std::string> values;
        // Column 0 is the top bit, so ink in columns 0 and 7 gives 0x81.
        if (e.pixelWidth < 9) {
            for (int row = 0; row < e.inkRows; ++row) {
                unsigned byte = 0;
                for (int x = 0; x < 8; ++x)
                    if (Ink(image, x, e.firstInkRow + row))
                        byte |= 0x80u >> x;
                values.push_back(Format("0x%02X", byte));
            }
            // The two leading bytes are even in number, so only an odd row count leaves the data
            // at an odd length.
            AppendValues(out, values, "\tdb\t", e.inkRows % 2 ? ", WORDALIGN" : "");
        } else {
            // Strips run left to right, each written top to bottom: a glyph 20 wide with 10 ink
            // rows gives two strips of 10 words, the second covering columns 16 to 31.
            for (int strip = 0; strip < e.pixelWidth; strip += 16) {
                values.clear();
                for (int row = 0; row < e.inkRows; ++row) {
                    unsigned word = 0;
                    for (int x = 0; x < 16; ++x)
                        if (Ink(image, strip + x, e.firstInkRow + row))
                            word |= 0x8000u >> x;
                    values.push_back(Format("0x%04X", word));
                }
                AppendValues(out, values, "\tdw\t", "");
            }
        }
    }
    return out;
}

} // namespace qor::tools
