// Every selected glyph is drawn first, so that the cell can hold the ink of all of them: its
// rows run from the highest ink (or the font's ascent) to the lowest (or its descent), and all
// glyphs share one pen column, far enough right of column 0 for the ink furthest left of its pen
// position, so that their spacing stays the font's. Each glyph's data is as wide as its own ink
// reaches. Then two passes as the table is laid out: the first measures every glyph and writes
// the index (the offsets run on from the index's own size), the second writes the glyph data.
// What the table's byte fields or word offsets cannot hold is refused, naming the glyphs,
// instead of being cut or written with wrapped values.
#include "glyphkiln/FontTableExport.h"

#include "common/SequentialFiles.h"
#include "common/SymbolName.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qor::glyphkiln {

namespace {

constexpr const char* Mark = ";";
constexpr const char* Separator = "\t;";
// The index entries' bytes hold the widths; the cell height is a byte of the table too.
constexpr int LargestByte = 255;
// A glyph's offset is a word of its index entry, counted in words from the start of the index.
constexpr int LargestOffset = 0xFFFF;

struct Glyph {
    int extentWidth = 0;
    int offset = 0;
    int pixelWidth = 0;
    int firstInkRow = 0;
    int inkRows = 0;
    int size = 0;
    GlyphInk ink;
    GlyphCell cell{0, 0};
};

// The rows of the cell above and below the baseline, and the column of every pen position.
struct CellLayout {
    int ascent = 0;
    int descent = 0;
    int penColumn = 1;
};

__attribute__((format(printf, 2, 3))) void Append(std::string& text, const char* format, ...) {
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        text.append(buffer, static_cast<size_t>(length));
        return;
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    va_start(arguments, format);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    va_end(arguments);
    text.append(large.data(), static_cast<size_t>(length));
}

// How a character is named in the comments: itself when printable ASCII, else its code.
void AppendCharacterName(std::string& text, int code, const char* quotedFormat, const char* numberFormat) {
    if (code >= 32 && code <= 127) {
        Append(text, quotedFormat, code);
    } else {
        Append(text, numberFormat, code);
    }
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Ink rows, first ink row, pixel width and size in words of a drawn glyph.
void Measure(Glyph& glyph) {
    const int groups = glyph.cell.Groups();
    int firstInk = -1;
    int lastInk = -1;
    unsigned lastGroupInk = 0;
    for (int row = 0; row < glyph.cell.Height(); ++row) {
        bool ink = false;
        for (int group = 0; group < groups; ++group) {
            ink = ink || glyph.cell.Group(row, group) != 0;
        }
        if (ink) {
            if (firstInk < 0) {
                firstInk = row;
            }
            lastInk = row;
        }
        lastGroupInk |= glyph.cell.Group(row, groups - 1);
    }
    glyph.pixelWidth = lastGroupInk != 0 ? 16 * groups - std::countr_zero(lastGroupInk) : glyph.extentWidth;
    if (firstInk < 0) {
        glyph.size = 0;
        return;
    }
    glyph.firstInkRow = firstInk;
    glyph.inkRows = lastInk - firstInk + 1;
    if (glyph.pixelWidth <= 8) {
        glyph.size = ((glyph.pixelWidth + 7) / 8 * glyph.inkRows + 1) / 2 + 1;
    } else {
        glyph.size = (glyph.pixelWidth + 15) / 16 * glyph.inkRows + 1;
    }
}

// "character 65", "characters 65 and 66", "characters 65, 66 and 67".
std::string NameCharacters(const std::vector<int>& codes) {
    std::string text = codes.size() == 1 ? "character " : "characters ";
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i != 0) {
            text += i + 1 == codes.size() ? " and " : ", ";
        }
        text += std::to_string(codes[i]);
    }
    return text;
}

void AppendHeader(std::string& text, const FontDescription& description, const FontMetrics& metrics,
                  const std::string& name, const CharacterSelection& selection) {
    const std::string label = Upper(name);
    const char* face = description.faceName.c_str();
    Append(text, "%s\r\n", Mark);
    Append(text, "%s Font created with KELVO Glyph Kiln\r\n", Mark);
    Append(text, "%s Source Font used: %s (%d Points)\r\n", Mark, face, description.pointSize);
    Append(text, "%s Height %d, Ascent %d, Descent %d\r\n", Mark, metrics.height, metrics.ascent, metrics.descent);
    Append(text, "%s Internal %d, External %d, MaxWidth %d\r\n", Mark, metrics.internalLeading, metrics.externalLeading,
           metrics.maxCharWidth);
    Append(text, "%s\r\n", Mark);
    Append(text, "%s Import this Font into your C source using this declaration:\r\n", Mark);
    Append(text, "%s   extern const _BWBLT_FONT %s;\r\n", Mark, name.c_str());
    Append(text, "%s\r\n", Mark);
    Append(text, "%s\r\n", Mark);
    Append(text, "\tsegment\tCONST\r\n");
    Append(text, "\r\n");
    Append(text, "_%s:\t; %s, %d\r\n", label.c_str(), face, description.pointSize);
    Append(text, "\tPUBLIC\t_%s\r\n", label.c_str());
    Append(text, "\tdb\t%d,%d%s Height, Ascent\r\n", metrics.height, metrics.ascent, Separator);
    Append(text, "\tdb\t%d,%d%s Chars from .. to\r\n", selection.first, selection.last, Separator);
    Append(text, "\tdb\t%d,%d%s Leading internal, external\r\n", metrics.internalLeading, metrics.externalLeading,
           Separator);
    // The name follows the six header bytes, this word and the double word: word 6.
    Append(text, "\tdw\t%d%s Font Name Offset\r\n", 6, Separator);
    Append(text, "\tdd\tFONT$GLYPHS\r\n");
    // The terminating zero, and a second one when needed, fill whole words.
    Append(text, "\tdb\t'%s',0", label.c_str());
    if (label.size() % 2 == 0) {
        Append(text, ",0");
    }
    Append(text, "\r\n");
    Append(text, "\tsegment\tCONSTUPPER\r\n");
    Append(text, "FONT$GLYPHS:\r\n");
    Append(text, "\t%s Character-Table: PixelWidth:LowByte, TypographicExtent:HighByte, Offset:WORD\r\n", Mark);
}

void AppendIndex(std::string& text, const std::vector<Glyph>& glyphs, const CharacterSelection& selection) {
    std::string names;
    int onLine = 0;
    for (int code = selection.first; code <= selection.last; ++code) {
        const Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (onLine == 0) {
            Append(text, "\tdw\t");
            names.clear();
        }
        Append(text, "%s0x%02X%02X, %4d", onLine == 0 ? " " : ",  ", glyph.extentWidth, glyph.pixelWidth, glyph.offset);
        AppendCharacterName(names, code, " '%c'", " %d");
        ++onLine;
        if (onLine == 4 || code == selection.last) {
            Append(text, "\t %s %s\r\n", Mark, names.c_str());
            onLine = 0;
        }
    }
}

// Values of one data block, eight to a line.
void AppendValues(std::string& text, const char* directive, const std::vector<std::string>& values) {
    for (size_t start = 0; start < values.size(); start += 8) {
        std::string line;
        for (size_t i = start; i < std::min(values.size(), start + 8); ++i) {
            if (i != start) {
                line += ",";
            }
            line += values[i];
        }
        Append(text, "\t%s\t%s\r\n", directive, line.c_str());
    }
}

void AppendGlyphData(std::string& text, int code, const Glyph& glyph) {
    Append(text, "\tdb\t%d, %d\t; ", glyph.firstInkRow, glyph.inkRows);
    AppendCharacterName(text, code, " '%c'\r\n", " %d\r\n");
    std::vector<std::string> values;
    char value[8];
    const int lastRow = glyph.firstInkRow + glyph.inkRows;
    if (glyph.pixelWidth <= 8) {
        for (int row = glyph.firstInkRow; row < lastRow; ++row) {
            std::snprintf(value, sizeof value, "0x%02X", glyph.cell.Group(row, 0) >> 8);
            values.emplace_back(value);
        }
        AppendValues(text, "db", values);
        if (values.size() % 2 != 0) {
            Append(text, "\tdb\t0 ;; align\r\n");
        }
        return;
    }
    for (int strip = 0; strip * 16 < glyph.pixelWidth; ++strip) {
        values.clear();
        for (int row = glyph.firstInkRow; row < lastRow; ++row) {
            std::snprintf(value, sizeof value, "0x%04X", glyph.cell.Group(row, strip));
            values.emplace_back(value);
        }
        AppendValues(text, "dw", values);
    }
}

ExportFontOutcome Failure(ExportFontResult result, std::string reason) {
    return {result, std::move(reason)};
}

} // namespace

std::string FontSymbolName(const std::string& path) {
    return SymbolFromFileName(path);
}

ExportFontOutcome FormatFontTable(const RasterFont& font, const std::string& path, const FontDescription& description,
                                  const CharacterSelection& selection, std::string& text) {
    text.clear();
    if (selection.count == 0 || selection.first > selection.last) {
        return Failure(ExportFontResult::FontFailed, "no character is selected");
    }
    const FontMetrics fontMetrics = font.Metrics();
    const int emboldened = fontMetrics.weight == 700 ? 1 : 0;
    std::vector<Glyph> glyphs(static_cast<size_t>(selection.last - selection.first + 1));
    CellLayout cell{fontMetrics.ascent, fontMetrics.height - fontMetrics.ascent, 1};
    std::string error;
    for (int code = selection.first; code <= selection.last; ++code) {
        if (!selection.Contains(code)) {
            continue;
        }
        const std::optional<GlyphExtent> extent = font.Extent(static_cast<uint8_t>(code), error);
        Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (!extent || !font.Render(static_cast<uint8_t>(code), glyph.ink, error)) {
            return Failure(ExportFontResult::FontFailed, "character " + std::to_string(code) + ": " + error);
        }
        glyph.extentWidth = extent->width + emboldened;
        if (glyph.extentWidth > LargestByte || glyph.extentWidth < 0) {
            return Failure(ExportFontResult::NoDrawingSurface, "no drawing surface: character " + std::to_string(code) +
                                                                   " is " + std::to_string(glyph.extentWidth) +
                                                                   " pixels wide, a font table holds at most 255");
        }
        if (!glyph.ink.Empty()) {
            cell.ascent = std::max(cell.ascent, glyph.ink.Top());
            cell.descent = std::max(cell.descent, glyph.ink.Below());
            cell.penColumn = std::max(cell.penColumn, -glyph.ink.Left());
        }
    }
    const int cellHeight = cell.ascent + cell.descent;
    if (cellHeight > LargestByte || cellHeight < 1) {
        return Failure(ExportFontResult::NoDrawingSurface, "no drawing surface: the cells are " +
                                                               std::to_string(cellHeight) +
                                                               " pixels tall, a font table holds at most 255");
    }
    std::vector<int> tooWide;
    int widestInk = 0;
    for (int code = selection.first; code <= selection.last; ++code) {
        const Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (selection.Contains(code) && !glyph.ink.Empty() && cell.penColumn + glyph.ink.Right() > LargestByte) {
            tooWide.push_back(code);
            widestInk = std::max(widestInk, cell.penColumn + glyph.ink.Right());
        }
    }
    if (!tooWide.empty()) {
        return Failure(ExportFontResult::NoDrawingSurface,
                       "no drawing surface: " + NameCharacters(tooWide) + (tooWide.size() == 1 ? " has" : " have") +
                           " ink " + std::to_string(widestInk) + " pixels wide, a font table holds at most 255");
    }

    // The header tells the firmware the cell: its height, and the ascent that puts the baseline.
    FontMetrics metrics = fontMetrics;
    metrics.internalLeading += cellHeight - fontMetrics.height;
    metrics.height = cellHeight;
    metrics.ascent = cell.ascent;
    metrics.descent = cell.descent;
    AppendHeader(text, description, metrics, FontSymbolName(path), selection);
    int offset = 2 * (selection.last - selection.first + 1);
    for (int code = selection.first; code <= selection.last; ++code) {
        Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (!selection.Contains(code)) {
            continue;
        }
        const int inkRight = glyph.ink.Empty() ? 0 : cell.penColumn + glyph.ink.Right();
        glyph.cell = GlyphCell(std::max(glyph.extentWidth, inkRight), cellHeight);
        glyph.cell.Put(glyph.ink, cell.penColumn, cell.ascent);
        Measure(glyph);
        if (glyph.size != 0) {
            if (offset > LargestOffset) {
                text.clear();
                return Failure(ExportFontResult::NoDrawingSurface,
                               "the table is too large: character " + std::to_string(code) + " would start at word " +
                                   std::to_string(offset) +
                                   ", past the 65535 (0xFFFF) words a font table's glyph offsets reach; select fewer "
                                   "characters or a smaller size");
            }
            glyph.offset = offset;
            offset += glyph.size;
        }
    }
    AppendIndex(text, glyphs, selection);

    Append(text, "\t%s Character-Images (%ld Bytes)\r\n", Mark, static_cast<long>(offset));
    for (int code = selection.first; code <= selection.last; ++code) {
        const Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (selection.Contains(code) && glyph.offset != 0) {
            AppendGlyphData(text, code, glyph);
        }
    }
    return {};
}

ExportFontOutcome ExportFont(const RasterFont& font, const std::string& path, const FontDescription& description,
                             const CharacterSelection& selection) {
    std::string text;
    ExportFontOutcome outcome = FormatFontTable(font, path, description, selection, text);
    if (outcome.result != ExportFontResult::Written) {
        return outcome;
    }
    if (!ReplaceFileContents(path, text)) {
        return Failure(ExportFontResult::FileNotWritten, "cannot write " + path);
    }
    return outcome;
}

} // namespace qor::glyphkiln
