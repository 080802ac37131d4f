// Two passes over the selection as the table is laid out: the first measures every glyph and
// writes the index (the offsets run on from the index's own size), the second writes the glyph
// data. The raster surface is sized from the measured extents; a glyph that does not fit the
// index's byte fields, or whose data starts beyond what its word offset reaches, is refused
// instead of being written with wrapped values.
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
    int cellHeight = 0;
    int offset = 0;
    int pixelWidth = 0;
    int firstInkRow = 0;
    int inkRows = 0;
    int size = 0;
    GlyphCell cell{0, 0};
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
    const int groups = std::max(0, (glyph.extentWidth - 1) / 16) + 1;
    int firstInk = -1;
    int lastInk = -1;
    unsigned lastGroupInk = 0;
    for (int row = 0; row < glyph.cellHeight; ++row) {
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
    const FontMetrics metrics = font.Metrics();
    const int emboldened = metrics.weight == 700 ? 1 : 0;
    std::vector<Glyph> glyphs(static_cast<size_t>(selection.last - selection.first + 1));
    std::string error;
    for (int code = selection.first; code <= selection.last; ++code) {
        if (!selection.Contains(code)) {
            continue;
        }
        const std::optional<GlyphExtent> extent = font.Extent(static_cast<uint8_t>(code), error);
        if (!extent) {
            return Failure(ExportFontResult::FontFailed, "character " + std::to_string(code) + ": " + error);
        }
        Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        glyph.extentWidth = extent->width + emboldened;
        glyph.cellHeight = extent->height + 1;
        if (glyph.extentWidth > LargestByte || glyph.extentWidth < 0) {
            return Failure(ExportFontResult::NoDrawingSurface, "no drawing surface: character " + std::to_string(code) +
                                                                   " is " + std::to_string(glyph.extentWidth) +
                                                                   " pixels wide, a font table holds at most 255");
        }
        if (glyph.cellHeight > LargestByte || glyph.cellHeight < 1) {
            return Failure(ExportFontResult::NoDrawingSurface, "no drawing surface: the cells are " +
                                                                   std::to_string(glyph.cellHeight) +
                                                                   " pixels tall, a font table holds at most 255");
        }
    }

    AppendHeader(text, description, metrics, FontSymbolName(path), selection);
    int offset = 2 * (selection.last - selection.first + 1);
    for (int code = selection.first; code <= selection.last; ++code) {
        Glyph& glyph = glyphs[static_cast<size_t>(code - selection.first)];
        if (!selection.Contains(code)) {
            continue;
        }
        glyph.cell = GlyphCell(glyph.extentWidth, glyph.cellHeight);
        if (!font.Draw(static_cast<uint8_t>(code), 1, glyph.cell, error)) {
            text.clear();
            return Failure(ExportFontResult::FontFailed, "character " + std::to_string(code) + ": " + error);
        }
        Measure(glyph);
        if (glyph.pixelWidth > LargestByte) {
            text.clear();
            return Failure(ExportFontResult::NoDrawingSurface, "no drawing surface: character " + std::to_string(code) +
                                                                   " has ink " + std::to_string(glyph.pixelWidth) +
                                                                   " pixels wide, a font table holds at most 255");
        }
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
