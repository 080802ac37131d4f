/*
 * Turns font keys into wx fonts and measures text with them on an off-screen device context, so no
 * window is needed. Both measuring methods select their font through Font, which builds it on
 * first request and keeps it in a list for later calls.
 */
#include "shell/wx/markdown/WxMarkdownMeasurer.h"

#include "platform/wx/WxText.h"

namespace qor {

// A memory context needs a bitmap selected to work on; one pixel will do, since text is measured
// here and not drawn.
WxMarkdownMeasurer::WxMarkdownMeasurer() : bitmap_(1, 1), dc_(bitmap_) {}

const wxFont& WxMarkdownMeasurer::Font(const MarkdownFontKey& key) {
    for (const auto& [known, font] : fonts_)
        if (known == key)
            return font;
    wxFontInfo info(key.points);
    info.Family((key.style & MarkdownFixedPitch) ? wxFONTFAMILY_TELETYPE : wxFONTFAMILY_SWISS)
        .Bold((key.style & MarkdownBold) != 0)
        .Italic((key.style & MarkdownItalic) != 0)
        .Underlined((key.style & MarkdownUnderline) != 0)
        .Strikethrough((key.style & (MarkdownStrikeOut | MarkdownTilde)) != 0);
    fonts_.emplace_back(key, wxFont(info));
    // The reference points into a vector that grows: a later call with a new key may move the
    // fonts, so use or copy it before then.
    return fonts_.back().second;
}

int WxMarkdownMeasurer::TextWidth(const MarkdownFontKey& font, std::string_view text) {
    dc_.SetFont(Font(font));
    wxCoord width = 0, height = 0;
    dc_.GetTextExtent(ToWxWindows1252(text), &width, &height);
    return width;
}

int WxMarkdownMeasurer::LineHeight(const MarkdownFontKey& font) {
    dc_.SetFont(Font(font));
    wxCoord width = 0, height = 0;
    dc_.GetTextExtent("Wy", &width, &height);
    return height;
}

} // namespace qor
