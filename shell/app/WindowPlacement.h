// Where the main window and its panes go at start, and what is kept of them at close.
//
// At start the normal-window rectangle of the profile (winX, winY, winW, winH) is used only when
// it lies on a monitor; otherwise the window opens maximised and "winmaxi" becomes 1, so that a
// profile written on a larger desktop never places the window out of sight. At close the
// rectangle of a normal window is kept, a maximised window keeps its last normal rectangle and a
// minimised one changes nothing.
#pragma once
#include "shell/app/ProfileSettings.h"

#include <cstdint>
#include <vector>

namespace qor {

// A rectangle as left, top, right, bottom (right and bottom exclusive), in 64 bits so that sums of
// profile values never overflow.
struct ScreenRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Intersects(const ScreenRect& other) const;
    bool operator==(const ScreenRect&) const = default;
};

struct StartPlacement {
    bool maximised = true;
    ScreenRect rect; // the normal rectangle to move the window to (when not maximised)
};

// The profile's rectangle against the monitors' rectangles. Sets settings.winMaxi to 1 when the
// rectangle lies on no monitor (an empty rectangle lies on none).
StartPlacement DecideStartPlacement(ProfileSettings& settings, const std::vector<ScreenRect>& monitors);

enum class WindowShow { Normal, Maximised, Minimised };

// What the frame's close keeps of its own window.
void KeepWindowPlacement(ProfileSettings& settings, WindowShow show, const ScreenRect& windowRect);

// The three panes whose docking is kept.
enum class KeptPane { DebugBar, BuildPane, OutputPane };

// A docked pane keeps 1 in its "...docked" value; a floating one 0 and its frame's left and top.
void KeepPanePlacement(ProfileSettings& settings, KeptPane pane, bool floating, int32_t left, int32_t top);

} // namespace qor
