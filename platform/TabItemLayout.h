// Where the painted tab strip draws one tab: the current tab's text is centred in the whole
// item, the others' text sits at the bottom of the item lowered by the edge height, so the
// current tab stands out; a tab with an image is indented by one space and the image.
#pragma once
#include "platform/ControlFactory.h"

#include <optional>

namespace qor {

struct TabItemLayout {
    PixelRect fill;                  // filled with the dialog background
    std::optional<PixelPoint> image; // top-left corner of the tab's image, if it has one
    PixelRect text;                  // the text is centred horizontally in it
    bool centredVertically = false;  // the current tab; the others are bottom-aligned
};

// `imageWidth`: nothing when the tab shows no image (no image list or a negative index).
TabItemLayout LayOutTabItem(PixelRect item, bool current, int edgeHeight, int spaceWidth,
                            std::optional<int> imageWidth);

} // namespace qor
