/*
 * Computes the font preview from the importer's state without drawing it. LayoutSampleText places
 * the characters from left to right in zoomed pixels, and GlyphAt searches those cells for a
 * click, so both must see the same state and a current layout. The remaining functions format the
 * captions for a size and for a picture.
 */
#include "tools/images/FontPreviewModel.h"

#include <algorithm>

#include "common/ResourceStrings.h"
#include "tools/images/ImporterState.h"
#include "tools/images/MemoryImage.h"
#include "tools/images/PictureEditing.h"

namespace qor::tools {

namespace {

// Also keeps the code inside the glyph table, which callers index with it.
bool InRange(const ImporterState& state, int code) {
    return code >= state.font.first && code <= state.font.last && code < GlyphTableSize;
}

} // namespace

int SampleTextWidth(const ImporterState& state, const std::string& text) {
    int width = 0;
    // Read as unsigned char so that codes above 127 do not turn negative.
    for (unsigned char c : text)
        if (InRange(state, c))
            width += state.Glyphs()[c].pixelWidth;
    return width;
}

FontPreviewLayout LayoutSampleText(const ImporterState& state, const std::string& sample, int zoom, int clientWidth,
                                   int clientHeight) {
    FontPreviewLayout layout;
    layout.text = sample.empty() ? "Click to change" : sample;
    layout.textWidth = SampleTextWidth(state, layout.text);
    layout.rect = CentredRect(clientWidth, clientHeight, layout.textWidth, state.font.height, zoom);
    int x = layout.rect.left;
    for (unsigned char c : layout.text) {
        if (!InRange(state, c))
            continue;
        FontPreviewCell cell;
        cell.code = c;
        // A shared glyph shows its owner's picture but keeps its own width.
        cell.image = state.Glyphs()[static_cast<size_t>(state.OwnerCode(c))].image;
        cell.left = x;
        cell.width = state.Glyphs()[c].pixelWidth * zoom;
        layout.cells.push_back(cell);
        x += cell.width;
    }
    return layout;
}

std::optional<int> GlyphAt(const ImporterState& state, const FontPreviewLayout& layout, int x, int y) {
    if (!layout.rect.Contains(x, y))
        return std::nullopt;
    // The right edge is exclusive: a cell at left 10 with width 8 takes x from 10 to 17.
    for (const FontPreviewCell& cell : layout.cells)
        if (x >= cell.left && x < cell.left + cell.width)
            return state.OwnerCode(cell.code);
    return std::nullopt;
}

std::string SampleSizeText(int width, int height) {
    char text[1024];
    if (FormatToBuffer(text, "%ux%u", static_cast<unsigned>(width), static_cast<unsigned>(height)) < 0)
        return {};
    return text;
}

std::string PictureInformation(const MemoryImage* image) {
    if (!image)
        return "No File Loaded";
    const std::string& name = image->getFilename();
    // Without a separator npos + 1 wraps to 0 and the whole name is kept.
    const std::string shortName = name.substr(name.find_last_of("/\\") + 1);
    char text[1024];
    if (FormatToBuffer(text, "Image %s:\n%ux%u Pixel", shortName.c_str(), static_cast<unsigned>((*image)->biWidth),
                       static_cast<unsigned>(PictureRows(*image))) < 0)
        return "Image:\n" + std::to_string((*image)->biWidth) + "x" + std::to_string(PictureRows(*image)) + " Pixel";
    return text;
}

} // namespace qor::tools
