/*
 * Turns one-bit renderings of pictures into source text. One MonoBitmap is rendered anew for each
 * picture, and the picture's head and rows are appended to a single output string. The bits of
 * each row come from BitmapTableWord, which hides the row order and the polarity of the rendering;
 * the writer only formats the words it returns.
 */
#include "tools/images/BitmapTableWriter.h"

#include <algorithm>
#include <cstdio>

#include "common/SymbolName.h"
#include "tools/images/MemoryImage.h"
#include "tools/images/MonoBitmap.h"

namespace qor::tools {

namespace {

std::string HexWord(unsigned word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", word & 0xFFFFu);
    return text;
}

} // namespace

unsigned BitmapTableWord(const MonoBitmap& rendering, int y, int group) {
    const int rows = rendering.Rows();
    // A positive height means the bottom row is stored first, so with 10 rows the top row y = 0 is
    // stored row 9.
    const int stored = rendering.Header().biHeight > 0 ? rows - 1 - y : y;
    const auto row = rendering.Row(stored);
    const size_t at = static_cast<size_t>(group) * 2;
    const unsigned bits = (unsigned{row[at]} << 8) | row[at + 1];
    // The last group may be partly filled: at width 20, group 1 has 4 pixels and the mask is
    // 0xF000.
    const int pixels = std::min(16, rendering.Width() - group * 16);
    const unsigned mask = (0xFFFFu << (16 - pixels)) & 0xFFFFu;
    // Masking comes after the complement, since padding bits stored as 0 would otherwise come out
    // as 1.
    return ~bits & mask;
}

void WriteBitmapTable(std::string& out, const MemoryImage& image, const MonoBitmap& rendering, bool cSyntax) {
    const int w = rendering.Width();
    const int h = rendering.Rows();
    const std::string symbol = SymbolFromFileName(image.getFilename());
    const std::string mark = cSyntax ? "//" : ";";
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    const std::string dimensions =
        std::to_string(w) + ", " + std::to_string(h) + ", " + std::to_string(w / 2) + ", " + std::to_string(h / 2);
    if (!image.isImported()) {
        out += mark + " KELVO Bitmap of: " + image.getFilename() + "\n";
        out += mark + " Width: " + std::to_string(w) + ", Height: " + std::to_string(h) + "\n";
        if (cSyntax) {
            out += "// Use _cptr32(" + symbol + ") as an argument for _BwBlt_BitmapEx()\n";
        } else {
            out += "; To access from C use:\n";
            out += "; extern const _BWBLT_BITMAP " + symbol + "; \n";
        }
    }
    if (cSyntax) {
        out += "const WORD " + symbol + "[] = { // " + size + "\n";
        out += "\t" + dimensions + ",\t// Width, Height, OriginX, OriginY\n";
    } else {
        if (!image.isImported())
            out += "\tPUBLIC\t_" + symbol + "\n";
        out += "_" + symbol + ":\t; " + size + "\n";
        out += "\tdw\t" + dimensions + "\t; Width, Height, OriginX, OriginY\n";
    }
    // Rounds up, so a width of 17 takes two words per row.
    const int groups = (w + 15) / 16;
    for (int y = 0; y < h; ++y) {
        out += cSyntax ? "\t" : "\tdw\t";
        for (int g = 0; g < groups; ++g) {
            out += HexWord(BitmapTableWord(rendering, y, g));
            // A C initializer may end in a comma, but an assembler dw list must not, so there the
            // last word goes without.
            if (cSyntax || g + 1 < groups)
                out += ", ";
        }
        out += "\t" + mark + " Row " + std::to_string(y) + "\n";
    }
    if (cSyntax)
        out += "\t};\n";
}

std::string WriteBitmapTables(const std::vector<std::unique_ptr<MemoryImage>>& images, int threshold, bool inverted,
                              bool cSyntax) {
    std::string out;
    MonoBitmap rendering;
    for (size_t i = 0; i < images.size(); ++i) {
        if (i > 0)
            out += "\n";
        rendering.Render(*images[i], threshold, inverted);
        WriteBitmapTable(out, *images[i], rendering, cSyntax);
    }
    return out;
}

} // namespace qor::tools
