// The picture is made at the font's own size and scaled without smoothing, so that each font
// pixel shows as a zoom x zoom square, as the table holds it. Only what the window can show is
// drawn, so a large size or zoom never makes a picture larger than the window.
#include "glyphkiln/wx/GkPreview.h"

#include "glyphkiln/PreviewLayout.h"
#include "platform/wx/WxText.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace qor::glyphkiln {

GkPreview::GkPreview(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE), zoom_(DefaultZoom) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &GkPreview::OnPaint, this);
    Bind(wxEVT_SIZE, &GkPreview::OnSize, this);
}

bool GkPreview::SetFontDescription(const FontDescription& description) {
    std::string error;
    std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
    description_ = description;
    font_ = std::move(font);
    problem_ = font_ ? "" : error;
    Redraw();
    return font_ != nullptr;
}

void GkPreview::SetExampleText(const std::string& text) {
    exampleText_ = text.substr(0, 127);
    Redraw();
}

void GkPreview::SetSelection(const CharacterSelection& selection) {
    selection_ = selection;
    Redraw();
}

void GkPreview::SetZoom(int zoom) {
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    Redraw();
}

void GkPreview::OnSize(wxSizeEvent& event) {
    Redraw();
    event.Skip();
}

void GkPreview::Redraw() {
    picture_.reset();
    Refresh();
}

void GkPreview::MakePicture() {
    countLine_.clear();
    if (!font_) {
        return;
    }
    std::string error;
    const std::optional<PreviewLayout> layout = LayOutPreview(*font_, description_, exampleText_, selection_, error);
    const wxSize client = GetClientSize();
    const int shownWidth = std::max(0, (client.x - WindowBlockLeft) / zoom_ + 1);
    const int shownHeight = std::max(0, (client.y - WindowBlockTop) / zoom_ + 1);
    const std::optional<PreviewPicture> picture =
        layout ? DrawPreview(*font_, *layout, shownWidth, shownHeight, error) : std::nullopt;
    if (!picture) {
        problem_ = error;
        return;
    }
    countLine_ = layout->countLine;
    if (picture->width == 0 || picture->height == 0) {
        return;
    }
    wxImage image(picture->width, picture->height);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x, rgb += 3) {
            const unsigned char level = picture->Ink(x, y) ? 0 : 255;
            rgb[0] = rgb[1] = rgb[2] = level;
        }
    }
    picture_ = wxBitmap(image.Scale(picture->width * zoom_, picture->height * zoom_, wxIMAGE_QUALITY_NEAREST));
}

void GkPreview::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!font_) {
        if (!problem_.empty()) {
            dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            dc.DrawText(ToWx(problem_), 0, 0);
        }
        return;
    }
    if (!picture_) {
        MakePicture();
    }
    if (picture_) {
        dc.DrawBitmap(*picture_, WindowBlockLeft, WindowBlockTop);
    }
    // Drawn over the block with a transparent background, so that neither hides the other.
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(ToWx(countLine_.empty() ? problem_ : countLine_), 0, 0);
}

} // namespace qor::glyphkiln
