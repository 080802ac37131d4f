/*
 * Answers two questions from fontconfig: which families suit a character set, and which family
 * stands for sans-serif. The listing asks for every font in Glyphkiln's configuration, filters by
 * format and character set, then hands the names to SortedFamilies. The sans-serif query goes
 * through fontconfig's matching instead. Fontconfig objects are held in unique_ptrs, and the names
 * are copied into std::string before those release them.
 */
#include "glyphkiln/FontList.h"

#include "glyphkiln/FontChoice.h"
#include "glyphkiln/FontConfiguration.h"

#include <cstring>
#include <memory>

namespace qor::glyphkiln {

namespace {

// A font without the symbol property leaves the flag false and so counts as an ordinary font. The
// letters 'A' and 'z' stand in for the whole Latin alphabet, and the character set stays owned by
// the pattern.
bool HoldsCharacterSet(FcPattern* font, FontCharacterSet characterSet) {
    FcBool symbol = FcFalse;
    FcPatternGetBool(font, FC_SYMBOL, 0, &symbol);
    if (characterSet == FontCharacterSet::Symbol) {
        return symbol != FcFalse;
    }
    FcCharSet* characters = nullptr;
    return symbol == FcFalse && FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch &&
           FcCharSetHasChar(characters, 'A') && FcCharSetHasChar(characters, 'z');
}

} // namespace

std::vector<std::string> TrueTypeFamilies(FontCharacterSet characterSet) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    // The listed patterns carry just these properties, so one that the loop or HoldsCharacterSet
    // reads must be named here, or its lookup fails.
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SYMBOL, FC_CHARSET, nullptr), &FcObjectSetDestroy);
    if (!pattern || !objects) {
        return {};
    }
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(FontConfiguration(), pattern.get(), objects.get()), &FcFontSetDestroy);
    std::vector<std::string> families;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* format = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 &&
            FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && HoldsCharacterSet(font, characterSet)) {
            families.emplace_back(reinterpret_cast<const char*>(family));
        }
    }
    return SortedFamilies(std::move(families));
}

std::string SansFamily() {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> request(
        FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")), &FcPatternDestroy);
    if (!request) {
        return {};
    }
    // FcFontMatch expects both substitutions to have been applied to the request first.
    FcConfigSubstitute(FontConfiguration(), request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
        FcFontMatch(FontConfiguration(), request.get(), &result), &FcPatternDestroy);
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
        return {};
    }
    return reinterpret_cast<const char*>(family);
}

} // namespace qor::glyphkiln
