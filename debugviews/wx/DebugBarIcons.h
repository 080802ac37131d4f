// The icons of the debug bar's small buttons, drawn at start from a few shapes each, so the
// program carries no image files of other origin.
#pragma once
#include <wx/bitmap.h>

namespace qor {

enum class DebugBarIcon {
    KyvReset,
    KyvPause,
    // The Wyx load button of a core without a program, and of one that holds a program.
    WyxLoad,
    WyxReload,
};

// 12 x 12 pixels: the buttons are 12 dialog units square.
wxBitmap DrawDebugBarIcon(DebugBarIcon icon);

} // namespace qor
