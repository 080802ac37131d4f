// The sizing follows what a font created by cell height always did: the OS/2 win ascent and
// descent (hhea's when the font has no OS/2 table) span the cell, the em square is scaled to
// match, and the metrics are those values in whole pixels. Each font owns its FreeType
// library, so fonts never share state.
#include "glyphkiln/FreeTypeRasterFont.h"

#include "common/BoundedFileRead.h"
#include "common/Windows1252.h"
#include "glyphkiln/FontConfiguration.h"
#include "glyphkiln/TtfNameTable.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <memory>

namespace qor::glyphkiln {

namespace {

// Font units scaled to pixels, rounded half up.
int Scale(long units, int pixelSize, int unitsPerEm) {
    const long long scaled = static_cast<long long>(units) * pixelSize * 2;
    const long long half = scaled >= 0 ? unitsPerEm : -unitsPerEm;
    return static_cast<int>((scaled + half) / (2LL * unitsPerEm));
}

bool SameFamily(std::string a, std::string b) {
    auto lower = [](std::string& text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    };
    lower(a);
    lower(b);
    return a == b;
}

// The slant of a synthesised italic: about 12 degrees, as FreeType's own oblique.
constexpr FT_Fixed ItalicShear = 0x0366A;

} // namespace

struct FreeTypeRasterFont::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Handles() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

int CellHeightOfPointSize(int pointSize) {
    return static_cast<int>((static_cast<long long>(pointSize) * FontDotsPerInch + 36) / 72);
}

int PixelSizeForCellHeight(int cellHeight, int unitsPerEm, int ascent, int descent) {
    const long long span = std::max(1, ascent + descent);
    return std::max(1, static_cast<int>((static_cast<long long>(cellHeight) * unitsPerEm * 2 + span) / (2 * span)));
}

std::string AddPrivateFontFile(const std::string& path, std::string& error) {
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
    if (!FcConfigAppFontAddFile(FontConfiguration(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        error = "fontconfig did not take " + path;
        return {};
    }
    return *name;
}

FreeTypeRasterFont::FreeTypeRasterFont() : handles_(std::make_unique<Handles>()) {}

FreeTypeRasterFont::~FreeTypeRasterFont() = default;

std::unique_ptr<FreeTypeRasterFont> FreeTypeRasterFont::Open(const FontDescription& description, std::string& error) {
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
    bool sameFamily = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        sameFamily = sameFamily || SameFamily(reinterpret_cast<const char*>(family), description.faceName);
    }
    FcChar8* file = nullptr;
    int index = 0;
    const bool found = sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    const std::string path = found ? reinterpret_cast<const char*>(file) : "";
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (!found) {
        error = "no font of the family \"" + description.faceName + "\"";
        return nullptr;
    }
    return OpenFile(path, index, description, error);
}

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
    const bool winMetrics = os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    const long ascent = winMetrics ? os2->usWinAscent : hhea->Ascender;
    const long descent = winMetrics ? os2->usWinDescent : -hhea->Descender;
    const int unitsPerEm = face->units_per_EM;
    if (description.pointSize <= 0) {
        error = "the point size must be above 0";
        return nullptr;
    }
    font->pixelSize_ = PixelSizeForCellHeight(CellHeightOfPointSize(description.pointSize), unitsPerEm,
                                              static_cast<int>(ascent), static_cast<int>(descent));
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->pixelSize_)) != 0) {
        error = path + " cannot be sized to " + std::to_string(font->pixelSize_) + " pixels";
        return nullptr;
    }
    FontMetrics& metrics = font->metrics_;
    const int pixels = font->pixelSize_;
    metrics.ascent = Scale(ascent, pixels, unitsPerEm);
    metrics.descent = Scale(descent, pixels, unitsPerEm);
    metrics.height = metrics.ascent + metrics.descent;
    metrics.internalLeading = metrics.height - pixels;
    const long hheaSpan = hhea->Ascender - hhea->Descender;
    metrics.externalLeading = std::max(0, Scale(hhea->Line_Gap - ((ascent + descent) - hheaSpan), pixels, unitsPerEm));
    metrics.maxCharWidth = Scale(hhea->advance_Width_Max, pixels, unitsPerEm);
    metrics.weight = description.weight >= 700 ? 700 : 400;
    return font;
}

bool FreeTypeRasterFont::LoadGlyph(uint8_t code, std::string& error) const {
    FT_Face face = handles_->face;
    FT_UInt glyph = 0;
    if (symbol_) {
        glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0) {
            glyph = FT_Get_Char_Index(face, 0xF000u + code);
        }
    } else {
        glyph = FT_Get_Char_Index(face, Windows1252ToUnicode(code));
    }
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
    return GlyphExtent{static_cast<int>((handles_->face->glyph->advance.x + 32) >> 6), metrics_.height};
}

bool FreeTypeRasterFont::Draw(uint8_t code, int x, GlyphCell& cell, std::string& error) const {
    if (!LoadGlyph(code, error)) {
        return false;
    }
    FT_GlyphSlot slot = handles_->face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slant_) {
            FT_Matrix shear{0x10000, ItalicShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (embolden_) {
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        error = "FreeType cannot render its glyph";
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = x + slot->bitmap_left;
    const int top = metrics_.ascent - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits =
            bitmap.pitch >= 0 ? bitmap.buffer + row * static_cast<unsigned>(bitmap.pitch)
                              : bitmap.buffer + (bitmap.rows - 1 - row) * static_cast<unsigned>(-bitmap.pitch);
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if ((bits[column / 8] & (0x80u >> (column % 8))) != 0) {
                cell.SetInk(left + static_cast<int>(column), top + static_cast<int>(row));
            }
        }
    }
    return true;
}

} // namespace qor::glyphkiln
