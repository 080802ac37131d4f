// A measurer without fonts: every character 7 pixels wide, every line 15 pixels high, whatever
// the font; the page tests compute positions from these by hand.
#pragma once
#include "tools/markdown/TextMeasurer.h"

#include <vector>

namespace qor::test {

class FixedMeasurer : public TextMeasurer {
public:
    static constexpr int CharWidth = 7;
    static constexpr int LineHeightPx = 15;

    int TextWidth(const MarkdownFontKey& font, std::string_view text) override {
        measured.push_back(font);
        return CharWidth * static_cast<int>(text.size());
    }
    int LineHeight(const MarkdownFontKey&) override { return LineHeightPx; }

    std::vector<MarkdownFontKey> measured;
};

} // namespace qor::test
