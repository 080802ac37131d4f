/*
 * Keeps one background colour and its brush for the process, chosen on first use and dropped on
 * reset. A theme switch resets both and then walks the window trees, so that themed windows ask
 * for the new colour.
 */
#include "platform/wx/WxDialogBackground.h"

#include "platform/DialogBackground.h"
#include "platform/wx/WxColour.h"

#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace qor {

namespace {

class WxSystemColours : public SystemColoursIf {
public:
    uint32_t WindowColour() const override { return RefFromColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)); }
    uint32_t FaceColour() const override { return RefFromColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)); }
};

// Member order matters: `colour` is built with a reference to `system`, which must therefore come
// first.
struct Background {
    WxSystemColours system;
    DialogBackground colour{system};
    wxBrush brush;
};

Background& TheBackground() {
    static Background background;
    return background;
}

void RefreshThemedWindows(wxWindow* window) {
    if (auto* themed = dynamic_cast<WxThemedWindow*>(window))
        themed->RefreshDialogColours();
    for (wxWindow* child : window->GetChildren())
        RefreshThemedWindows(child);
}

} // namespace

uint32_t DialogBackgroundColour() {
    return TheBackground().colour.Colour();
}

const wxBrush& DialogBackgroundBrush() {
    Background& b = TheBackground();
    bool newlyChosen = false;
    uint32_t colour = b.colour.Colour(&newlyChosen);
    // If DialogBackgroundColour chose the colour earlier, newlyChosen stays false although no
    // brush exists yet; the IsOk test covers that case.
    if (newlyChosen || !b.brush.IsOk())
        b.brush = wxBrush(ColourFromRef(colour));
    return b.brush;
}

void ResetDialogBackground() {
    Background& b = TheBackground();
    b.colour.Reset();
    b.brush = wxNullBrush;
}

void SwitchDialogTheme(int visualStyle) {
    // The style and the reset must precede the refresh, or windows would take up the old colour
    // again.
    TheBackground().colour.SetVisualStyle(visualStyle);
    ResetDialogBackground();
    for (wxWindow* top : wxTopLevelWindows)
        RefreshThemedWindows(top);
}

} // namespace qor
