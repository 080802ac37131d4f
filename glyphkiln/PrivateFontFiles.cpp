// A file's own style comes from its face's style flags, as the bold and italic synthesis
// decide by them.
#include "glyphkiln/PrivateFontFiles.h"

#include "common/TextHelpers.h"
#include "glyphkiln/FreeTypeRasterFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qor::glyphkiln {

namespace {

// The style flags of the file's first face; 0 when FreeType cannot read it.
long FaceStyleFlags(const std::string& path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return 0;
    }
    long flags = 0;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        flags = face->style_flags;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return flags;
}

} // namespace

std::string PrivateFontFiles::Add(const std::string& path, std::string& error) {
    std::string family = AddPrivateFontFile(path, error);
    if (!family.empty()) {
        const long flags = FaceStyleFlags(path);
        files_.push_back({family, path, (flags & FT_STYLE_FLAG_BOLD) != 0, (flags & FT_STYLE_FLAG_ITALIC) != 0});
    }
    return family;
}

std::string PrivateFontFiles::FileFor(const FontDescription& description) const {
    const bool bold = description.weight >= 700;
    std::string last;
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        if (!StrEqualNoCase(file->family, description.faceName)) {
            continue;
        }
        if (file->bold == bold && file->italic == description.italic) {
            return file->path;
        }
        if (last.empty()) {
            last = file->path;
        }
    }
    return last;
}

} // namespace qor::glyphkiln
