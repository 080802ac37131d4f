// The image importer's second preview: for a re-imported font a line of sample text set in its
// glyphs, zoomed, where a click on a character loads its glyph into the picture preview and a
// click elsewhere (or a right click) edits the sample text; otherwise the statistics of the
// selected picture. Layout and hit test are tools/images/FontPreviewModel.
#pragma once
#include "tools/images/FontPreviewModel.h"

#include <functional>
#include <optional>
#include <string>
#include <wx/window.h>

namespace qor {

namespace tools {
class ImporterState;
}

class ImageFontPreview : public wxWindow {
public:
    ImageFontPreview(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size,
                     const tools::ImporterState& state);

    void SetInformation(const std::string& text);
    void SetZoom(int zoom);
    void SetInverted(bool inverted);
    void SetSampleText(const std::string& text);
    const std::string& SampleText() const { return sample_; }
    // The layout of the last painting.
    tools::FontPreviewLayout Layout() const;

    // A click on a character: the glyph to show.
    std::function<void(int code)> selectGlyph;
    // A click elsewhere: asks for a new sample text, or nothing to keep it.
    std::function<std::optional<std::string>(const std::string& current)> editSampleText;

    void PressAt(int x, int y, bool right);

private:
    void OnPaint(wxPaintEvent& event);

    const tools::ImporterState& state_;
    std::string information_;
    std::string sample_;
    int zoom_ = 2;
    bool inverted_ = false;
};

} // namespace qor
