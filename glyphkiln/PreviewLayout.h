// The preview of a font: what goes where, in the font's own pixels, and the picture of it that
// the window shows scaled by the zoom.
//
// The block starts at (10, 10): the title "<face> <size> points", then (when there is one) the
// example text and a line "Custom Extent <width>x<height>", then the selected characters in
// code order, 27 to a line, each at the right edge of the one before, then three fixed lines:
// digits and punctuation, the upper-case and the lower-case letters. Lines are one text height
// apart. The block goes to the window at (10, 14), each of its pixels a zoom x zoom square; a
// line "<n> Characters (<first>..<last>)" in the window's own font heads the window while the
// selection holds codes.
#pragma once
#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontDescription.h"
#include "glyphkiln/RasterFont.h"
#include "glyphkiln/WindowPos.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::glyphkiln {

constexpr int MinZoom = 1;
constexpr int MaxZoom = 10;
constexpr int DefaultZoom = 2;
constexpr int CharactersPerLine = 27;

// The first block pixel, and where it lands in the window.
constexpr int BlockLeft = 10;
constexpr int BlockTop = 10;
constexpr int WindowBlockLeft = 10;
constexpr int WindowBlockTop = 14;

// The three lines under the selected characters, windows-1252.
inline constexpr std::string_view FixedPreviewLines[3] = {"0123456789 !\"\xA7$%&/()=", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                                          "abcdefghijklmnopqrstuvwxyz"};

struct PlacedGlyph {
    uint8_t code = 0;
    // The pen position and the top of its line.
    int x = 0;
    int y = 0;
    bool operator==(const PlacedGlyph&) const = default;
};

struct PreviewLayout {
    // Empty when the selection holds no code.
    std::string countLine;
    int lineHeight = 0;
    std::vector<PlacedGlyph> glyphs;
    // From (BlockLeft, BlockTop) to the right of the widest line and the bottom of the last.
    WindowRect block;
};

// Nothing, and error says why, when the font cannot measure a character.
std::optional<PreviewLayout> LayOutPreview(const RasterFont& font, const FontDescription& description,
                                           std::string_view exampleText, const CharacterSelection& selection,
                                           std::string& error);

// Where a block pixel's top-left corner lands in the window at the zoom.
int WindowXOfBlock(int x, int zoom);
int WindowYOfBlock(int y, int zoom);

// The block drawn, cut to at most maxWidth x maxHeight pixels (what the window can show).
struct PreviewPicture {
    int width = 0;
    int height = 0;
    // One byte a pixel, row by row, 1 for ink.
    std::vector<uint8_t> ink;
    bool Ink(int x, int y) const { return ink[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0; }
};

std::optional<PreviewPicture> DrawPreview(const RasterFont& font, const PreviewLayout& layout, int maxWidth,
                                          int maxHeight, std::string& error);

} // namespace qor::glyphkiln
