// Measures page words with the desktop's fonts: its sans-serif face for text, its monospace
// face for code, at the page font's points. The painter draws with the same fonts.
#pragma once
#include "tools/markdown/TextMeasurer.h"

#include <utility>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

namespace qor {

class WxMarkdownMeasurer : public TextMeasurer {
public:
    WxMarkdownMeasurer();

    int TextWidth(const MarkdownFontKey& font, std::string_view text) override;
    int LineHeight(const MarkdownFontKey& font) override;

    const wxFont& Font(const MarkdownFontKey& key);

private:
    wxBitmap bitmap_;
    wxMemoryDC dc_;
    std::vector<std::pair<MarkdownFontKey, wxFont>> fonts_;
};

} // namespace qor
