// Fonts through fontconfig and FreeType. A font is an installed family matched by weight and
// slant, or the face in a font file; it is sized as FreeType sizes a point size at a fixed
// 96 dpi, so a table never depends on the screen it was made on, and drawn hinted in one bit
// per pixel.
#pragma once
#include "glyphkiln/FontDescription.h"
#include "glyphkiln/RasterFont.h"

#include <memory>
#include <string>

namespace qor::glyphkiln {

// The resolution every font is sized at.
constexpr int FontDotsPerInch = 96;

// Font files larger than this are refused.
constexpr size_t MaxFontFileBytes = 64u << 20;

// The family name of a font file as its name table gives it, or empty when the file is no
// TrueType file with a family name (error says why).
std::string FontFileFamily(const std::string& path, std::string& error);

// Adds a font file to the families fontconfig lists, for this process only; its family, or
// empty (and error) as FontFileFamily.
std::string AddPrivateFontFile(const std::string& path, std::string& error);

class FreeTypeRasterFont : public RasterFont {
public:
    // The face of the description's font file when it names one, else the font fontconfig
    // matches to the description. A match of another family is no font: nothing, and error
    // says so. Bold and italic that the face lacks are synthesised: the outline is widened by
    // one pixel, or slanted as FreeType's own oblique, close to what the old GDI tables showed.
    static std::unique_ptr<FreeTypeRasterFont> Open(const FontDescription& description, std::string& error);
    // The face of that index in a file.
    static std::unique_ptr<FreeTypeRasterFont> OpenFile(const std::string& path, int faceIndex,
                                                        const FontDescription& description, std::string& error);
    ~FreeTypeRasterFont() override;

    FontMetrics Metrics() const override { return metrics_; }
    std::optional<GlyphExtent> Extent(uint8_t code, std::string& error) const override;
    bool Render(uint8_t code, GlyphInk& ink, std::string& error) const override;

    // The file the font came from and its pixel size (the em square in pixels: FreeType's
    // ppem for the point size at 96 dpi), for comparing with FreeType itself.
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
