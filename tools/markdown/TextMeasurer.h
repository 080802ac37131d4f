// How the page measures its words, so that parsing and layout run without a display: the viewer
// measures with the desktop's fonts, the tests with a fixed advance per character.
#pragma once
#include <cstdint>
#include <string_view>

namespace qor {

// Style bits of a page font.
enum MarkdownStyle : uint8_t {
    MarkdownBold = 1,
    MarkdownItalic = 2,
    MarkdownUnderline = 4,
    MarkdownStrikeOut = 8,
    // Set by "~~"; drawn struck through like MarkdownStrikeOut.
    MarkdownTilde = 16,
    MarkdownFixedPitch = 32,
};

// A font as the measurer sees it: whole points and the style bits.
struct MarkdownFontKey {
    int points = 12;
    uint8_t style = 0;

    bool operator==(const MarkdownFontKey&) const = default;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in pixels of the text's bytes (windows-1252 characters) in the font.
    virtual int TextWidth(const MarkdownFontKey& font, std::string_view text) = 0;
    // Height in pixels of a line of the font (the extent of "Wy").
    virtual int LineHeight(const MarkdownFontKey& font) = 0;
};

} // namespace qor
