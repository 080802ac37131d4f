// The colour palettes behind the "visualstyle" setting. Each of the ten values (0 to 9, the
// themes of View > Visual Theme, commands 13010 + value) maps to a palette of our own for the
// frame, panes, tabs and dialog faces; value 7 (Office 2007 Obsidian Black, the default) is the
// dark one, the others are light. Dialog faces keep the colours the dialogs always had for each
// theme.
#pragma once
#include <cstdint>

namespace qor {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Rgb&) const = default;
    // The 0x00BBGGRR form in which colours are stored.
    constexpr uint32_t ToColorRef() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }
};

// Where a theme's dialog face comes from: a colour of its own, or the system's window or
// button-face colour read when a dialog first paints under the theme.
enum class DialogFaceSource { Fixed, SystemWindow, SystemFace };

struct Palette {
    const char* name;
    bool dark;
    Rgb frame; // menu bar, tool bar, status bar, docking background
    Rgb frameText;
    Rgb pane; // pane and notebook background
    Rgb paneText;
    Rgb caption; // active pane caption
    Rgb captionText;
    Rgb tabActive;
    Rgb tabActiveText;
    Rgb tabInactive;
    Rgb tabInactiveText;
    Rgb border;
    Rgb accent;                        // selection and focus marks
    Rgb dialogFace;                    // dialog background (static texts, group boxes, check boxes)
    DialogFaceSource dialogFaceSource; // Fixed: dialogFace; otherwise dialogFace stands in for it
};

inline constexpr int VisualStyleCount = 10;
inline constexpr int DefaultVisualStyle = 7;

// A value outside 0..9 becomes 7.
constexpr int NormaliseVisualStyle(int value) {
    return (value >= 0 && value < VisualStyleCount) ? value : DefaultVisualStyle;
}

const Palette& PaletteForVisualStyle(int value);

} // namespace qor
