// Changes the image importer makes to a picture's pixels: setting one pixel white or black from
// the preview, and scrolling the whole picture by one pixel with wrap-around. Rows are counted
// from the top of the picture whichever way its rows are stored.
#pragma once
#include <cstdint>

namespace qor::tools {

class MemoryImage;

// Height of the picture in rows, whatever the sign of biHeight.
int PictureRows(const MemoryImage& image);
// The 0xAARRGGBB value of pixel (x, y) counted from the top-left; 0 outside the picture or for
// a picture that is not 32 bits per pixel.
uint32_t PictureGetPixel(const MemoryImage& image, int x, int y);
// Sets blue, green and red to 0xFF (white) or 0 (black) and keeps the fourth byte; true when the
// red byte changed (the rendering is then out of date). Outside the picture nothing changes.
bool PictureSetPixel(MemoryImage& image, int x, int y, bool white);
// Moves pixel (x, y) to ((x + dx) mod width, (y + dy) mod height).
void ScrollPicture(MemoryImage& image, int dx, int dy);

} // namespace qor::tools
