// The preview control: the chosen font drawn one bit per pixel by the same RasterFont the
// export uses, laid out by PreviewLayout and shown scaled by the zoom, pixel for pixel.
#pragma once
#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontDescription.h"
#include "glyphkiln/FreeTypeRasterFont.h"

#include <memory>
#include <optional>
#include <string>
#include <wx/bitmap.h>
#include <wx/window.h>

namespace qor::glyphkiln {

class GkPreview : public wxWindow {
public:
    GkPreview(wxWindow* parent, wxWindowID id);

    // Replaces the font; false (and the preview says why) when the description gives none.
    bool SetFontDescription(const FontDescription& description);
    void SetExampleText(const std::string& text);
    void SetSelection(const CharacterSelection& selection);
    // 1 to 10; other values are kept within.
    void SetZoom(int zoom);

    // The current font, lent to the export; null before a font was made.
    const FreeTypeRasterFont* CurrentFont() const { return font_.get(); }
    const FontDescription& Description() const { return description_; }
    int Zoom() const { return zoom_; }
    const CharacterSelection& Selection() const { return selection_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // Drops the drawn picture, which the next paint makes again.
    void Redraw();
    void MakePicture();

    std::unique_ptr<FreeTypeRasterFont> font_;
    FontDescription description_;
    std::string exampleText_;
    CharacterSelection selection_;
    int zoom_;
    std::string countLine_;
    std::string problem_;
    std::optional<wxBitmap> picture_;
};

} // namespace qor::glyphkiln
