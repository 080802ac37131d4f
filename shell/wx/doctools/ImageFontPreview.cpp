// The image importer's font preview; see ImageFontPreview.h.
#include "shell/wx/doctools/ImageFontPreview.h"

#include "platform/wx/WxText.h"
#include "shell/wx/doctools/ImagePreview.h"
#include "tools/images/ImporterState.h"
#include "tools/images/MemoryImage.h"
#include "tools/images/PictureEditing.h"

#include <wx/dcbuffer.h>

namespace qor {

// Paints one of two views, picked from state_.mode at each paint: sample text in the glyphs of a
// font, or the information text line by line. The setters store a value and ask for a repaint.
// Painting and hit testing both go through Layout, which computes afresh from state, sample, zoom
// and client size, so a press meets the cells as they would be drawn now. Presses leave through
// the two callbacks. The state is held by reference and must outlive the window.
ImageFontPreview::ImageFontPreview(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size,
                                   const tools::ImporterState& state)
    : wxWindow(parent, id, at, size, wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE), state_(state) {
    // wxAutoBufferedPaintDC requires this style; it also stops the background from being erased
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ImageFontPreview::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { PressAt(e.GetX(), e.GetY(), false); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { PressAt(e.GetX(), e.GetY(), true); });
}

void ImageFontPreview::SetInformation(const std::string& text) {
    information_ = text;
    Refresh();
}

void ImageFontPreview::SetZoom(int zoom) {
    if (zoom != zoom_) {
        zoom_ = zoom;
        Refresh();
    }
}

void ImageFontPreview::SetInverted(bool inverted) {
    inverted_ = inverted;
    Refresh();
}

void ImageFontPreview::SetSampleText(const std::string& text) {
    sample_ = text;
    Refresh();
}

tools::FontPreviewLayout ImageFontPreview::Layout() const {
    const wxSize client = GetClientSize();
    return tools::LayoutSampleText(state_, sample_, zoom_, client.x, client.y);
}

void ImageFontPreview::PressAt(int x, int y, bool right) {
    if (state_.mode != tools::ImporterMode::Font)
        return;
    const tools::FontPreviewLayout layout = Layout();
    // A left press on a character ends here even when selectGlyph is unset. A left press elsewhere
    // and a right press anywhere go on to the sample text.
    if (!right) {
        if (const std::optional<int> code = tools::GlyphAt(state_, layout, x, y)) {
            if (selectGlyph)
                selectGlyph(*code);
            return;
        }
    }
    if (!editSampleText)
        return;
    // An empty string counts as a new sample; just nullopt keeps the current one.
    if (const std::optional<std::string> text = editSampleText(sample_))
        SetSampleText(*text);
}

void ImageFontPreview::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (state_.mode != tools::ImporterMode::Font) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(0, 0, client.x, client.y);
        dc.SetTextForeground(*wxBLACK);
        int y = 0;
        size_t begin = 0;
        while (begin <= information_.size()) {
            // Without a further newline find gives npos, and min turns that into the end of the
            // text. For "a\nb" the ranges are 0 to 1 and 2 to 3, then begin is 4, past the size 3,
            // and the loop ends.
            const size_t end = std::min(information_.find('\n', begin), information_.size());
            const wxString line = ToWx(information_.substr(begin, end - begin));
            dc.DrawText(line, 2, y);
            y += dc.GetCharHeight();
            begin = end + 1;
        }
        return;
    }
    const tools::FontPreviewLayout layout = Layout();
    dc.SetBrush(wxBrush(inverted_ ? wxColour(64, 64, 64) : wxColour(192, 192, 192)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetBrush(inverted_ ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
    dc.DrawRectangle(layout.rect.left, layout.rect.top, layout.rect.right - layout.rect.left,
                     layout.rect.bottom - layout.rect.top);
    for (const tools::FontPreviewCell& cell : layout.cells) {
        // The cell stays in the layout without a picture, so its place shows the background.
        if (!cell.image)
            continue;
        wxImage glyph = WxImageOfPicture(*cell.image);
        // The image was built for this cell, so inverting its bytes, three per pixel, leaves the
        // picture in the state untouched.
        if (inverted_) {
            unsigned char* data = glyph.GetData();
            for (int i = 0, n = glyph.GetWidth() * glyph.GetHeight() * 3; i < n; ++i)
                data[i] = static_cast<unsigned char>(255 - data[i]);
        }
        const int zoom = zoom_;
        // Nearest-neighbour scaling turns each pixel into a sharp square of zoom by zoom.
        const wxImage scaled = glyph.Scale(glyph.GetWidth() * zoom, glyph.GetHeight() * zoom, wxIMAGE_QUALITY_NEAREST);
        dc.DrawBitmap(wxBitmap(scaled), cell.left, layout.rect.top);
    }
    const wxString size = ToWx(tools::SampleSizeText(layout.textWidth, state_.font.height));
    const wxSize extent = dc.GetTextExtent(size);
    // Drawn last, so that the size label lies over the sample. With a client area of 200 by 50 and
    // a text of 60 by 12, the box starts at (136, 36) and the text at (138, 37), leaving a small
    // margin.
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    dc.DrawRectangle(client.x - extent.x - 4, client.y - extent.y - 2, extent.x + 4, extent.y + 2);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(size, client.x - extent.x - 2, client.y - extent.y - 1);
}

} // namespace qor
