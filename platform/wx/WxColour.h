/*
 * Converts between the palette's Rgb, wxColour and 0x00BBGGRR values, whose low byte is red:
 * 0x00FF0000 is pure blue. An alpha value is not carried over.
 */
#pragma once
#include "platform/Palette.h"

#include <cstdint>
#include <wx/colour.h>

namespace qor {

inline wxColour ToWx(Rgb c) {
    return wxColour(c.r, c.g, c.b);
}

// Colours stored as 0x00BBGGRR values.
inline wxColour ColourFromRef(uint32_t colorRef) {
    return wxColour(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

inline uint32_t RefFromColour(const wxColour& c) {
    return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16);
}

} // namespace qor
