// Fonts through fontconfig and FreeType. A font is found by family, weight and slant, or comes
// from a private font file; it is sized from the point size at a fixed 96 dpi, so a table
// never depends on the screen it was made on, and drawn hinted in one bit per pixel.
#pragma once
#include "glyphkiln/FontDescription.h"
#include "glyphkiln/RasterFont.h"

#include <memory>
#include <string>

namespace qor::glyphkiln {

// The resolution every font is sized at.
constexpr int FontDotsPerInch = 96;

// The cell height of a point size: pt * 96 / 72, rounded.
int CellHeightOfPointSize(int pointSize);

// The pixel size (em square in pixels) at which the font's ascent and descent (the OS/2 win
// values, the hhea ones when OS/2 has none) fill the cell height.
int PixelSizeForCellHeight(int cellHeight, int unitsPerEm, int ascent, int descent);

// Font files larger than this are refused when added.
constexpr size_t MaxFontFileBytes = 64u << 20;

// Adds a font file for this process only; its family name as its name table gives it, or empty
// when the file is no TrueType file with a family name (error says why).
std::string AddPrivateFontFile(const std::string& path, std::string& error);

class FreeTypeRasterFont : public RasterFont {
public:
    // The font fontconfig matches to the description. A match of another family is no font:
    // nothing, and error says so. Bold and italic that the family lacks are synthesised: the
    // outline is widened by one pixel and slanted, close to what the old GDI tables showed.
    static std::unique_ptr<FreeTypeRasterFont> Open(const FontDescription& description, std::string& error);
    // The font in a file (its face of that index), as when it matched.
    static std::unique_ptr<FreeTypeRasterFont> OpenFile(const std::string& path, int faceIndex,
                                                        const FontDescription& description, std::string& error);
    ~FreeTypeRasterFont() override;

    FontMetrics Metrics() const override { return metrics_; }
    std::optional<GlyphExtent> Extent(uint8_t code, std::string& error) const override;
    bool Draw(uint8_t code, int x, GlyphCell& cell, std::string& error) const override;

    // The file the font came from and its pixel size, for comparing with FreeType itself.
    const std::string& File() const { return file_; }
    int PixelSize() const { return pixelSize_; }

private:
    struct Handles;
    FreeTypeRasterFont();
    bool LoadGlyph(uint8_t code, std::string& error) const;

    std::unique_ptr<Handles> handles_;
    FontMetrics metrics_;
    std::string file_;
    int pixelSize_ = 0;
    bool symbol_ = false;
    bool embolden_ = false;
    bool slant_ = false;
};

} // namespace qor::glyphkiln
