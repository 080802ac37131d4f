/*
 * Resolves the palette's face source to a colour once and keeps it, so a style set later shows
 * only after Reset.
 */
#include "platform/DialogBackground.h"

#include "platform/Palette.h"

namespace qor {

uint32_t DialogBackground::Colour(bool* newlyChosen) {
    bool choose = colour_ == NotChosen;
    if (choose) {
        const Palette& palette = PaletteForVisualStyle(visualStyle_);
        switch (palette.dialogFaceSource) {
        case DialogFaceSource::Fixed:
            colour_ = palette.dialogFace.ToColorRef();
            break;
        case DialogFaceSource::SystemWindow:
            colour_ = system_.WindowColour();
            break;
        case DialogFaceSource::SystemFace:
            colour_ = system_.FaceColour();
            break;
        }
    }
    // Taken from the flag, since colour_ is already overwritten here.
    if (newlyChosen)
        *newlyChosen = choose;
    return colour_;
}

} // namespace qor
