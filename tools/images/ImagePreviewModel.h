// The picture preview of the image importer without its window: where the zoomed picture lies
// in the client area, which pixel a point falls on, and what the mouse does. A press on the
// picture paints the opposite of the pressed pixel's brightness and a drag goes on painting
// that colour; a press above or below a glyph picture sets the glyph's width to the column.
#pragma once
#include "tools/images/MonoBitmap.h"

namespace qor::tools {

class MemoryImage;

struct PreviewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PreviewRect&) const = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// The picture of width x rows scaled by zoom and centred in the client area (never left of or
// above its origin).
PreviewRect CentredRect(int clientWidth, int clientHeight, int width, int rows, int zoom);

// What a mouse event changed, for the view to repaint.
struct PreviewChange {
    bool preview = false;
    bool fontPreview = false;
};

class ImagePreviewModel {
public:
    // Renders the image (null shows nothing) with the current threshold and inversion.
    void SetImage(MemoryImage* image);
    MemoryImage* Image() const { return image_; }
    // Each renders again when the value changes; true then.
    bool SetThreshold(int threshold);
    bool SetInverted(bool inverted);
    bool SetZoom(int zoom);
    int Threshold() const { return threshold_; }
    bool Inverted() const { return inverted_; }
    int Zoom() const { return zoom_; }
    // After the picture's pixels changed.
    void RenderAgain();
    const MonoBitmap& Rendering() const { return rendering_; }

    void SetClientSize(int width, int height);
    PreviewRect ImageRect() const;
    // The pixel under a client point, counted from the top-left (may lie outside the picture).
    PixelPoint PixelAt(int x, int y) const;
    bool OnImage(int x, int y) const;
    // The client column of the glyph width line, and whether the mouse is where a click sets it.
    int GlyphWidthLine() const;
    bool MouseSetsWidth() const;

    PreviewChange LeftDown(int x, int y);
    PreviewChange MouseMove(int x, int y);
    PreviewChange LeftUp();

    bool Drawing() const { return drawing_; }
    // True when a drag paints dark pixels.
    bool DrawingDark() const { return drawDark_; }
    int MouseX() const { return mouseX_; }
    int MouseY() const { return mouseY_; }
    bool MouseInside() const { return mouseInside_; }
    void MouseLeft() { mouseInside_ = false; }

private:
    void Paint(int x, int y);

    MemoryImage* image_ = nullptr;
    MonoBitmap rendering_;
    int threshold_ = 128;
    bool inverted_ = false;
    int zoom_ = 2;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int mouseX_ = -1;
    int mouseY_ = -1;
    bool mouseInside_ = false;
    bool drawing_ = false;
    bool drawDark_ = false;
};

} // namespace qor::tools
