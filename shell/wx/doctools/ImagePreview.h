// The image importer's picture preview: the one-bit rendering of the selected picture zoomed
// nearest-neighbour, the pixel under the mouse marked, pixels toggled by pressing and dragging,
// and for a glyph the base line and the width line, which a click above or below the picture
// moves. The behaviour is tools/images/ImagePreviewModel; this window paints it.
#pragma once
#include "tools/images/ImagePreviewModel.h"

#include <functional>
#include <wx/image.h>
#include <wx/window.h>

namespace qor {

namespace tools {
class MemoryImage;
}

// A 32-bit picture as a wx image, top row first.
wxImage WxImageOfPicture(const tools::MemoryImage& picture);

class ImagePreview : public wxWindow {
public:
    ImagePreview(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size);

    tools::ImagePreviewModel& Model() { return model_; }
    void SetImage(tools::MemoryImage* image);
    void SetZoom(int zoom);
    void SetThreshold(int threshold);
    void SetInverted(bool inverted);
    // After the picture's pixels changed outside the preview.
    void RenderAgain();
    // Called when an edit changed what the font preview shows.
    std::function<void()> fontPreviewChanged;

    // The mouse events, also for tests that press without a real pointer.
    void PressAt(int x, int y);
    void MoveTo(int x, int y);
    void Release();

private:
    void OnPaint(wxPaintEvent& event);
    void Apply(tools::PreviewChange change);

    tools::ImagePreviewModel model_;
};

} // namespace qor
