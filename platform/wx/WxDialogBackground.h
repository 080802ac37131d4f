// The process-wide dialog background over the wx system colours: the colour and one shared
// brush that every themed dialog, pane and tab strip paints with. The frame switches the theme
// through SwitchDialogTheme, which resets the colour and repaints the open themed windows.
#pragma once
#include <cstdint>
#include <wx/brush.h>
#include <wx/colour.h>

class wxWindow;

namespace qor {

// A window that paints with the dialog background and takes it up again after a theme switch.
class WxThemedWindow {
public:
    virtual ~WxThemedWindow() = default;
    virtual void RefreshDialogColours() = 0;
};

// Chooses the colour if none is chosen yet (0x00BBGGRR).
uint32_t DialogBackgroundColour();
// The shared brush of that colour; never empty. Callers do not keep it across a theme switch.
const wxBrush& DialogBackgroundBrush();
// Forgets the colour and the brush; the next use chooses them again.
void ResetDialogBackground();

// The theme in force is `visualStyle`: reset the background and have every open themed
// window (under any top-level window) take up the new colour.
void SwitchDialogTheme(int visualStyle);

} // namespace qor
