/*
 * Keeps the state of a zoomed picture preview and turns mouse positions into pixel edits or a new
 * glyph width. Client points go through ImageRect and PixelAt to pixel coordinates, and a change
 * to the pixels, threshold or inversion renders the picture again. A press fixes the paint colour,
 * moves reuse it, and the release ends the stroke. The picture is held by plain pointer and edited
 * in place, so it must outlive its use here.
 */
#include "tools/images/ImagePreviewModel.h"

#include <algorithm>

#include "tools/images/MemoryImage.h"
#include "tools/images/PictureEditing.h"

namespace qor::tools {

namespace {

// Rounds down where C++ division rounds toward zero. At zoom 2, a point one left of the picture
// gives -1, where plain division would give column 0.
int FloorDiv(int value, int divisor) {
    const int q = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

} // namespace

PreviewRect CentredRect(int clientWidth, int clientHeight, int width, int rows, int zoom) {
    const int scaledWidth = width * zoom;
    const int scaledHeight = rows * zoom;
    PreviewRect rect;
    // A 20-pixel-wide picture at zoom 2 in a client width of 100 spans 30 to 70. One too large for
    // the client starts at 0 and runs past the far edge.
    rect.left = std::max(0, (clientWidth - scaledWidth) / 2);
    rect.top = std::max(0, (clientHeight - scaledHeight) / 2);
    rect.right = rect.left + scaledWidth;
    rect.bottom = rect.top + scaledHeight;
    return rect;
}

void ImagePreviewModel::SetImage(MemoryImage* image) {
    image_ = image;
    // A stroke begun on the old picture must not go on in the new one.
    drawing_ = false;
    RenderAgain();
}

bool ImagePreviewModel::SetThreshold(int threshold) {
    if (threshold == threshold_)
        return false;
    threshold_ = threshold;
    RenderAgain();
    return true;
}

bool ImagePreviewModel::SetInverted(bool inverted) {
    if (inverted == inverted_)
        return false;
    inverted_ = inverted;
    RenderAgain();
    return true;
}

bool ImagePreviewModel::SetZoom(int zoom) {
    // The comparison uses the clamped value, so asking for 20 at zoom 16 reports no change. The
    // rendering doesn't depend on zoom and stays as it is.
    zoom = std::clamp(zoom, 1, 16);
    if (zoom == zoom_)
        return false;
    zoom_ = zoom;
    return true;
}

void ImagePreviewModel::RenderAgain() {
    if (image_)
        rendering_.Render(*image_, threshold_, inverted_);
}

void ImagePreviewModel::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
}

PreviewRect ImagePreviewModel::ImageRect() const {
    if (!image_)
        return {};
    return CentredRect(clientWidth_, clientHeight_, (*image_)->biWidth, PictureRows(*image_), zoom_);
}

PixelPoint ImagePreviewModel::PixelAt(int x, int y) const {
    const PreviewRect rect = ImageRect();
    return {FloorDiv(x - rect.left, zoom_), FloorDiv(y - rect.top, zoom_)};
}

bool ImagePreviewModel::OnImage(int x, int y) const {
    return image_ && ImageRect().Contains(x, y);
}

int ImagePreviewModel::GlyphWidthLine() const {
    return image_ ? ImageRect().left + image_->getGlyphWidth() * zoom_ : 0;
}

bool ImagePreviewModel::MouseSetsWidth() const {
    if (!image_ || !mouseInside_ || OnImage(mouseX_, mouseY_))
        return false;
    const PreviewRect rect = ImageRect();
    return mouseX_ >= rect.left && mouseX_ < rect.right;
}

// Needs a picture, which both callers check first.
void ImagePreviewModel::Paint(int x, int y) {
    const PixelPoint pixel = PixelAt(x, y);
    if (PictureSetPixel(*image_, pixel.x, pixel.y, !drawDark_))
        RenderAgain();
}

PreviewChange ImagePreviewModel::LeftDown(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    mouseInside_ = true;
    if (!image_)
        return {};
    if (OnImage(x, y)) {
        const PixelPoint pixel = PixelAt(x, y);
        const uint32_t value = PictureGetPixel(*image_, pixel.x, pixel.y);
        // The lowest colour byte alone decides, and the choice holds for the whole stroke so that
        // a drag doesn't toggle pixels it crosses.
        drawDark_ = (value & 0xFF) > 128;
        Paint(x, y);
        drawing_ = true;
        return {true, false};
    }
    // With the left edge at 30 and zoom 2, a click at x 41 sets the width to 5, and the width line
    // is then drawn at 40.
    const int column = FloorDiv(x - ImageRect().left, zoom_);
    if (column >= 0 && column < (*image_)->biWidth) {
        image_->setGlyphWidth(column);
        return {true, true};
    }
    return {};
}

PreviewChange ImagePreviewModel::MouseMove(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
    mouseInside_ = true;
    // Leaving the picture pauses the stroke without ending it, so painting resumes on return.
    if (drawing_ && image_ && OnImage(x, y))
        Paint(x, y);
    return {true, false};
}

PreviewChange ImagePreviewModel::LeftUp() {
    if (!drawing_)
        return {};
    drawing_ = false;
    // The font preview is reported as changed once per stroke, here, while painting reports only
    // the preview.
    return {true, true};
}

} // namespace qor::tools
