// One size for everything: FreeType sizes the face from the point size at 96 dpi, and its ppem
// is the font's pixel size, the em square that hinting scales every glyph to; the metrics are
// the OS/2 win ascent and descent (hhea's when the font has no OS/2 table) at that same size,
// in whole pixels. Each font owns its FreeType
// library, so fonts never share state.
#include "glyphkiln/FreeTypeRasterFont.h"

#include "common/BoundedFileRead.h"
#include "common/TextHelpers.h"
#include "common/Windows1252.h"
#include "glyphkiln/FontConfiguration.h"
#include "glyphkiln/TtfNameTable.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>

namespace qor::glyphkiln {

namespace {

// Font units scaled to pixels at the pixel size, rounded half up: the integer ppem that
// TrueType hinting scales the glyphs to.
int Scale(long units, int pixelSize, int unitsPerEm) {
    // Doubling both sides lets half a pixel be added in integers: 1901 units at 16 pixels and 2048
    // units per em give (60832 + 2048) / 4096 = 15. Negative values round away from zero at the
    // half, and the long long product avoids overflow.
    const long long scaled = static_cast<long long>(units) * pixelSize * 2;
    const long long half = scaled >= 0 ? unitsPerEm : -unitsPerEm;
    return static_cast<int>((scaled + half) / (2LL * unitsPerEm));
}

} // namespace

struct FreeTypeRasterFont::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face goes first, because FT_Done_FreeType also destroys the library's remaining faces
    // and would leave this pointer dangling. The null checks cover a font whose opening stopped
    // halfway.
    ~Handles() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

std::string FontFileFamily(const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, MaxFontFileBytes, bytes, error)) {
        return {};
    }
    std::string reason;
    std::optional<std::string> name = ReadTtfFamilyName(bytes, reason);
    if (!name) {
        error = path + ": " + reason;
        return {};
    }
    return *name;
}

// The family name is read before fontconfig sees the file, so a file without a readable name is
// never added to the configuration.
std::string AddPrivateFontFile(const std::string& path, std::string& error) {
    std::string family = FontFileFamily(path, error);
    if (family.empty()) {
        return {};
    }
    if (!FcConfigAppFontAddFile(FontConfiguration(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        error = "fontconfig did not take " + path;
        return {};
    }
    return family;
}

FreeTypeRasterFont::FreeTypeRasterFont() : handles_(std::make_unique<Handles>()) {}

// Defined here because the header only declares Handles, and unique_ptr needs the complete type to
// delete it.
FreeTypeRasterFont::~FreeTypeRasterFont() = default;

std::unique_ptr<FreeTypeRasterFont> FreeTypeRasterFont::Open(const FontDescription& description, std::string& error) {
    if (!description.fontFile.empty()) {
        return OpenFile(description.fontFile, 0, description, error);
    }
    const bool bold = description.weight >= 700;
    FcPattern* request = FcPatternCreate();
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(description.faceName.c_str()));
    FcPatternAddInteger(request, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(FontConfiguration(), request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(FontConfiguration(), request, &result);
    FcPatternDestroy(request);
    if (match == nullptr) {
        error = "no font of the family \"" + description.faceName + "\"";
        return nullptr;
    }
    // FcFontMatch returns the nearest font even for an unknown family, so the name has to be
    // checked. A font may carry several family names, for instance in different languages, and a
    // match on any of them will do.
    bool sameFamily = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        sameFamily = sameFamily || StrEqualNoCase(reinterpret_cast<const char*>(family), description.faceName);
    }
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    // The file string belongs to the match, so it is copied before the pattern is destroyed.
    const std::string path = found ? reinterpret_cast<const char*>(file) : "";
    // The index picks the face inside a font collection and stays 0 when the pattern has none.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (!found) {
        error = "no font of the family \"" + description.faceName + "\"";
        return nullptr;
    }
    return OpenFile(path, index, description, error);
}

// Both ways of Open end here. Each early return drops the unique_ptr, which releases whatever
// FreeType handles were opened so far.
std::unique_ptr<FreeTypeRasterFont> FreeTypeRasterFont::OpenFile(const std::string& path, int faceIndex,
                                                                 const FontDescription& description,
                                                                 std::string& error) {
    std::unique_ptr<FreeTypeRasterFont> font(new FreeTypeRasterFont());
    font->file_ = path;
    font->symbol_ = description.characterSet == FontCharacterSet::Symbol;
    if (FT_Init_FreeType(&font->handles_->library) != 0) {
        error = "FreeType cannot start";
        return nullptr;
    }
    if (FT_New_Face(font->handles_->library, path.c_str(), faceIndex, &font->handles_->face) != 0) {
        error = "FreeType cannot read " + path;
        return nullptr;
    }
    FT_Face face = font->handles_->face;
    // fontconfig reports a match as bold or italic when it would synthesise the style itself,
    // so the face's own style decides.
    font->embolden_ = description.weight >= 700 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    font->slant_ = description.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    // These tables belong to the face and must not be freed; a null pointer means the font lacks
    // the table.
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!FT_IS_SCALABLE(face) || hhea == nullptr || face->units_per_EM == 0) {
        error = path + " is no TrueType font";
        return nullptr;
    }
    const FT_Encoding encoding = font->symbol_ ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE;
    if (FT_Select_Charmap(face, encoding) != 0) {
        error = path + (font->symbol_ ? " has no symbol character map" : " has no Unicode character map");
        return nullptr;
    }
    // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two win values are
    // both zero also falls back to hhea.
    const bool winMetrics = os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    const long ascent = winMetrics ? os2->usWinAscent : hhea->Ascender;
    // The hhea descender is negative below the baseline while the win descent is positive, hence
    // the sign change.
    const long descent = winMetrics ? os2->usWinDescent : -hhea->Descender;
    if (description.pointSize <= 0) {
        error = "the point size must be above 0";
        return nullptr;
    }
    // Sizes are in 64ths of a point, and a width of 0 means the same as the height. At 96 dpi 12
    // points become 16 pixels.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(description.pointSize) * 64, FontDotsPerInch,
                         FontDotsPerInch) != 0) {
        error = path + " cannot be sized to " + std::to_string(description.pointSize) + " points";
        return nullptr;
    }
    const int pixels = face->size->metrics.y_ppem;
    const int unitsPerEm = face->units_per_EM;
    font->pixelSize_ = pixels;
    FontMetrics& metrics = font->metrics_;
    metrics.ascent = Scale(ascent, pixels, unitsPerEm);
    metrics.descent = Scale(descent, pixels, unitsPerEm);
    metrics.height = metrics.ascent + metrics.descent;
    // What the cell has beyond the em square: ascent 15 and descent 4 at 16 pixels leave 3.
    metrics.internalLeading = metrics.height - pixels;
    const long hheaSpan = hhea->Ascender - hhea->Descender;
    // The line gap counts only as far as the win span does not already cover it. With equal spans,
    // a gap of 67 units at 16 pixels and 2048 units per em gives 1; a win span 200 units larger
    // gives -1, which becomes 0.
    metrics.externalLeading = std::max(0, Scale(hhea->Line_Gap - ((ascent + descent) - hheaSpan), pixels, unitsPerEm));
    metrics.maxCharWidth = Scale(hhea->advance_Width_Max, pixels, unitsPerEm);
    // This is the requested weight reduced to two values, not the face's own. FormatFontTable
    // compares it with 700 to widen the extents by one pixel.
    metrics.weight = description.weight >= 700 ? 700 : 400;
    return font;
}

// Loads into the face's single glyph slot, replacing the previous glyph, so Extent and Render each
// load for themselves and one font must not be used from two threads at once.
bool FreeTypeRasterFont::LoadGlyph(uint8_t code, std::string& error) const {
    FT_Face face = handles_->face;
    FT_UInt glyph = 0;
    if (symbol_) {
        glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0) {
            // Symbol fonts often place their characters in the private use area, so code 0x41 is
            // tried as 0xF041 when the plain code finds nothing.
            glyph = FT_Get_Char_Index(face, 0xF000u + code);
        }
    } else {
        glyph = FT_Get_Char_Index(face, Windows1252ToUnicode(code));
    }
    // Glyph index 0 is the font's missing-glyph shape, so an unmapped character is loaded as that
    // shape rather than reported as an error. The mono target selects hinting for one-bit output,
    // and the outline is not rendered yet, so Render can still change it.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0) {
        error = "FreeType cannot load its glyph";
        return false;
    }
    return true;
}

std::optional<GlyphExtent> FreeTypeRasterFont::Extent(uint8_t code, std::string& error) const {
    if (!LoadGlyph(code, error)) {
        return std::nullopt;
    }
    // The advance is in 64ths of a pixel and is rounded to the nearest: 620 becomes 652 >> 6 = 10.
    // Synthesised bold is not included in it.
    return GlyphExtent{static_cast<int>((handles_->face->glyph->advance.x + 32) >> 6), metrics_.height};
}

bool FreeTypeRasterFont::Render(uint8_t code, GlyphInk& ink, std::string& error) const {
    if (!LoadGlyph(code, error)) {
        return false;
    }
    FT_GlyphSlot slot = handles_->face->glyph;
    // Slanting and widening work on the outline and must come before rendering turns it into a
    // bitmap.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slant_) {
            FT_GlyphSlot_Oblique(slot);
        }
        if (embolden_) {
            // Outline units are 64ths of a pixel, so 64 widens by one pixel and the 0 keeps the
            // height.
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        error = "FreeType cannot render its glyph";
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    // A glyph without ink, such as a space, has no rows or columns; the vector stays empty and the
    // loops do not run.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        // The pitch is the byte step between rows, padding included. A negative pitch means the
        // bottom row is stored first: with 3 rows and pitch -2, the top row starts at byte 4.
        const unsigned char* bits =
            bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch : bitmap.buffer + (rows - 1 - row) * -bitmap.pitch;
        for (int column = 0; column < width; ++column) {
            // The leftmost pixel is the highest bit of its byte: column 10 is read from byte 1
            // with mask 0x20.
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + column] =
                (bits[column / 8] & (0x80u >> (column % 8))) != 0;
        }
    }
    // The left and top values place the bitmap relative to the pen position and the baseline, with
    // top counted upwards.
    ink = GlyphInk(slot->bitmap_left, slot->bitmap_top, width, rows, pixels);
    return true;
}

} // namespace qor::glyphkiln
