#pragma once
#include "platform/Palette.h"

#include <wx/colour.h>

namespace qor {

inline wxColour ToWx(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

} // namespace qor
