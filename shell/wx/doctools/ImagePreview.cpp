// The image importer's picture preview; see ImagePreview.h.
#include "shell/wx/doctools/ImagePreview.h"

#include "tools/images/MemoryImage.h"
#include "tools/images/PictureEditing.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace qor {

namespace {

// Feeds mouse events and settings to the preview model and paints what the model holds. The model
// answers each mouse step with a PreviewChange, which Apply turns into a repaint here, a call to
// fontPreviewChanged, or both. The picture is a borrowed pointer: whoever owns it must set another
// one, or null, before deleting it. Changes made to its pixels from outside need RenderAgain,
// since painting uses the model's finished one-bit rendering.
const wxColour Gray(128, 128, 128);
const wxColour LightGray(192, 192, 192);
const wxColour DarkGray(64, 64, 64);
const wxColour DarkBlue(0, 0, 128);
const wxColour LightBlue(192, 192, 255);

// The rendering as a black and white image, top row first.
wxImage ImageOfRendering(const tools::MonoBitmap& rendering) {
    const int width = rendering.Width();
    const int rows = rendering.Rows();
    wxImage image(width, rows);
    for (int y = 0; y < rows; ++y) {
        // A positive biHeight means the rows are stored bottom first, so with 8 rows the top line
        // y = 0 is read from row 7.
        const auto row = rendering.Row(rendering.Header().biHeight > 0 ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1 with
            // mask 0x80 >> 2 = 0x20. A set bit becomes white.
            const unsigned char v = (row[static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) ? 255 : 0;
            image.SetRGB(x, y, v, v, v);
        }
    }
    return image;
}

} // namespace

// Copies pixel by pixel, taking red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7:
// 0x00FF8040 becomes (255, 128, 64). The image is at least 1 by 1, so an empty picture still gives
// a valid image that can be scaled.
wxImage WxImageOfPicture(const tools::MemoryImage& picture) {
    const int width = picture->biWidth;
    const int rows = tools::PictureRows(picture);
    wxImage image(std::max(width, 1), std::max(rows, 1));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = tools::PictureGetPixel(picture, x, y);
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    }
    return image;
}

ImagePreview::ImagePreview(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size)
    : wxWindow(parent, id, at, size, wxBORDER_SUNKEN | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ImagePreview::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { PressAt(e.GetX(), e.GetY()); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { MoveTo(e.GetX(), e.GetY()); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Release(); });
    // wxWidgets expects a window that captures the mouse to handle this event. The capture is
    // already gone by then, which is why Release tests HasCapture before giving it back.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Release(); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
        model_.MouseLeft();
        Refresh();
    });
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
        // Over the picture the marked cell shows where the mouse is.
        if (model_.OnImage(e.GetX(), e.GetY()))
            e.SetCursor(wxCursor(wxCURSOR_BLANK));
        else
            e.Skip();
    });
}

void ImagePreview::SetImage(tools::MemoryImage* image) {
    model_.SetImage(image);
    Refresh();
}

// The model reports whether the value really changed, so setting the same zoom again costs no
// repaint; threshold and inversion work alike.
void ImagePreview::SetZoom(int zoom) {
    if (model_.SetZoom(zoom))
        Refresh();
}

void ImagePreview::SetThreshold(int threshold) {
    if (model_.SetThreshold(threshold))
        Refresh();
}

void ImagePreview::SetInverted(bool inverted) {
    if (model_.SetInverted(inverted))
        Refresh();
}

void ImagePreview::RenderAgain() {
    model_.RenderAgain();
    Refresh();
}

void ImagePreview::Apply(tools::PreviewChange change) {
    if (change.preview)
        Refresh();
    if (change.fontPreview && fontPreviewChanged)
        fontPreviewChanged();
}

// Passes the client size first, because the window may have been resized since the last paint and
// the model places the picture by it. While drawing, the mouse is captured so that the button's
// release arrives even outside the window; the HasCapture test avoids capturing twice.
void ImagePreview::PressAt(int x, int y) {
    model_.SetClientSize(GetClientSize().x, GetClientSize().y);
    Apply(model_.LeftDown(x, y));
    if (model_.Drawing() && !HasCapture())
        CaptureMouse();
}

void ImagePreview::MoveTo(int x, int y) {
    model_.SetClientSize(GetClientSize().x, GetClientSize().y);
    Apply(model_.MouseMove(x, y));
}

// Ends a stroke both on button up and on lost capture. LeftUp is sent in either case, so the model
// does not go on drawing.
void ImagePreview::Release() {
    if (HasCapture())
        ReleaseMouse();
    Apply(model_.LeftUp());
}

void ImagePreview::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    model_.SetClientSize(client.x, client.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(Gray));
    dc.DrawRectangle(0, 0, client.x, client.y);
    tools::MemoryImage* image = model_.Image();
    // A rendering of width 0 is treated like no picture, since it could not be scaled below.
    if (!image || model_.Rendering().Width() == 0) {
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const wxString text = "Drop Image(s) here!";
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (client.x - extent.x) / 2, (client.y - extent.y) / 2);
        return;
    }
    const tools::PreviewRect rect = model_.ImageRect();
    const bool mouseOnImage = model_.MouseInside() && model_.OnImage(model_.MouseX(), model_.MouseY());
    // The cross hair is drawn before the picture, which then covers it, so the lines show just in
    // the margins.
    if (mouseOnImage) {
        dc.SetPen(wxPen(LightGray));
        dc.DrawLine(model_.MouseX(), 0, model_.MouseX(), client.y);
        dc.DrawLine(0, model_.MouseY(), client.x, model_.MouseY());
    }
    const wxImage scaled = ImageOfRendering(model_.Rendering())
                               .Scale(rect.right - rect.left, rect.bottom - rect.top, wxIMAGE_QUALITY_NEAREST);
    dc.DrawBitmap(wxBitmap(scaled), rect.left, rect.top);
    const int zoom = model_.Zoom();
    // Character 0 marks a picture that is no glyph and has no guide lines. The base line lies
    // ascent pixels below the top: with top 20, ascent 10 and zoom 4 it is drawn at 60.
    if (image->getGlyphChar() != 0) {
        dc.SetPen(wxPen(DarkGray));
        const int base = rect.top + image->getGlyphAscent() * zoom;
        dc.DrawLine(0, base, client.x, base);
        dc.SetPen(wxPen(model_.MouseSetsWidth() ? LightBlue : DarkGray));
        const int widthLine = model_.GlyphWidthLine();
        dc.DrawLine(widthLine, 0, widthLine, client.y);
    }
    if (mouseOnImage) {
        const tools::PixelPoint pixel = model_.PixelAt(model_.MouseX(), model_.MouseY());
        wxColour fill;
        // During a stroke the cell shows the colour being drawn. Otherwise it contrasts with the
        // picture's own pixel, judged by its lowest byte: 128 gives light blue, 129 dark blue.
        if (model_.Drawing())
            fill = model_.DrawingDark() ? *wxBLACK : *wxWHITE;
        else
            fill = (tools::PictureGetPixel(*image, pixel.x, pixel.y) & 0xFF) < 129 ? LightBlue : DarkBlue;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        // Covers exactly one picture pixel: with the left edge at 30, pixel 3 and zoom 4, the cell
        // runs from 42 to 45.
        dc.DrawRectangle(rect.left + pixel.x * zoom, rect.top + pixel.y * zoom, zoom, zoom);
    }
}

} // namespace qor
