/*
 * Narrows one working rectangle step by step and copies it out as fill, image corner and text in
 * turn, so the order matters.
 */
#include "platform/TabItemLayout.h"

namespace qor {

TabItemLayout LayOutTabItem(PixelRect item, bool current, int edgeHeight, int spaceWidth,
                            std::optional<int> imageWidth) {
    TabItemLayout layout;
    PixelRect r = item;
    r.y += edgeHeight;
    r.height -= edgeHeight;
    layout.fill = r;
    if (imageWidth) {
        r.x += spaceWidth;
        r.width -= spaceWidth;
        layout.image = PixelPoint{r.x, r.y};
        r.x += *imageWidth;
        r.width -= *imageWidth;
    }
    // Undoes the lowering for the text alone: item y 0, height 20, edge 2 gives fill 2/18 but text
    // 0/20.
    if (current) {
        r.y -= edgeHeight;
        r.height += edgeHeight;
    }
    layout.text = r;
    layout.centredVertically = current;
    return layout;
}

} // namespace qor
