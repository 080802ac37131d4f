// The font preview of the image importer without its window: a line of sample text set in the
// re-imported font, where each character lies, and which glyph a click picks. Characters outside
// the font's range take no room.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/images/ImagePreviewModel.h"

namespace qor::tools {

class ImporterState;
class MemoryImage;

struct FontPreviewCell {
    int code = 0;
    // The glyph shown (the owner's for a shared glyph); null when it has none.
    const MemoryImage* image = nullptr;
    int left = 0;
    int width = 0; // pixel width x zoom
};

struct FontPreviewLayout {
    std::string text;  // what is drawn: the sample text, or "Click to change" for an empty one
    int textWidth = 0; // in font pixels
    PreviewRect rect;  // client rectangle of the drawn text
    std::vector<FontPreviewCell> cells;
};

// The sum of the pixel widths of the characters of `text` within the font's range.
int SampleTextWidth(const ImporterState& state, const std::string& text);

FontPreviewLayout LayoutSampleText(const ImporterState& state, const std::string& sample, int zoom, int clientWidth,
                                   int clientHeight);

// The character whose glyph a click at (x, y) picks (the owner for a shared one); nothing
// outside the text.
std::optional<int> GlyphAt(const ImporterState& state, const FontPreviewLayout& layout, int x, int y);

// The caption of the size box in the preview's corner: "<width>x<height>".
std::string SampleSizeText(int width, int height);

// The statistics shown for a picture: "Image <name>:\n<w>x<h> Pixel", or "No File Loaded".
std::string PictureInformation(const MemoryImage* image);

} // namespace qor::tools
