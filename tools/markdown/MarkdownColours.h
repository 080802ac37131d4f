// The colours a page is painted in, as 0x00BBGGRR values; a host may give its own theme.
#pragma once
#include <array>
#include <cstdint>

namespace qor {

enum MarkdownColour : int {
    ColourBackground,
    ColourText,
    ColourLink,        // also the text of a hovered history button
    ColourHoveredLink, // also the text of a history button
    ColourBullet,
    ColourButtonFace,
    ColourUnused,
    ColourSelection,
    ColourSelectedText,
    ColourQuoteBackground,
    ColourQuoteBar,
    ColourQuoteText,
    ColourCodeBackground,
    ColourCodeText,
    ColourRule,
    MarkdownColourCount,
};

using MarkdownColours = std::array<uint32_t, MarkdownColourCount>;

constexpr MarkdownColours DefaultMarkdownColours = {
    0xF0F8F8, 0x10181A, 0xCA6835, 0xFB5100, 0x7E8D8F, 0x6EDCE8, 0x10181A, 0xEDEFCF,
    0x10181A, 0xFFFFFF, 0x8B8B8B, 0x10181A, 0xF7F7F7, 0x10181A, 0x808080,
};

} // namespace qor
