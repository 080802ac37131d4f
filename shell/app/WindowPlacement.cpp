// Start placement and the placement kept at close.
#include "shell/app/WindowPlacement.h"

#include <algorithm>

namespace qor {

namespace {

// Limits a 64-bit coordinate or size to what the profile's 32-bit members hold; a bare cast would
// wrap a too large width into an unrelated, possibly negative number.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

bool ScreenRect::Intersects(const ScreenRect& other) const {
    if (Empty() || other.Empty())
        return false;
    // Strict comparisons make touching edges no overlap: on a monitor spanning 0 to 1920, a window
    // whose left is 1920 gives 1920 < 1920 and is not on it. A single shared pixel is enough.
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
}

StartPlacement DecideStartPlacement(ProfileSettings& settings, const std::vector<ScreenRect>& monitors) {
    StartPlacement placement;
    // The position is widened before the size is added; in 32 bits a winX near the maximum plus
    // winW would overflow.
    placement.rect = ScreenRect{settings.winX, settings.winY, int64_t(settings.winX) + settings.winW,
                                int64_t(settings.winY) + settings.winH};
    bool onMonitor = std::any_of(monitors.begin(), monitors.end(),
                                 [&](const ScreenRect& m) { return m.Intersects(placement.rect); });
    // The change goes into the caller's settings, so the next write of the profile carries it. The
    // stored rectangle is left alone.
    if (!onMonitor)
        settings.winMaxi = 1;
    placement.maximised = settings.winMaxi != 0;
    return placement;
}

void KeepWindowPlacement(ProfileSettings& settings, WindowShow show, const ScreenRect& windowRect) {
    switch (show) {
    case WindowShow::Maximised:
        settings.winMaxi = 1;
        break;
    case WindowShow::Minimised:
        break;
    case WindowShow::Normal:
        settings.winMaxi = 0;
        settings.winX = ClampToInt32(windowRect.left);
        settings.winY = ClampToInt32(windowRect.top);
        settings.winW = ClampToInt32(windowRect.right - windowRect.left);
        settings.winH = ClampToInt32(windowRect.bottom - windowRect.top);
        break;
    }
}

// The switch only picks which three members to write; the shared code after it does the writing.
void KeepPanePlacement(ProfileSettings& settings, KeptPane pane, bool floating, int32_t left, int32_t top) {
    int32_t *docked = nullptr, *x = nullptr, *y = nullptr;
    switch (pane) {
    case KeptPane::DebugBar:
        docked = &settings.regDocked, x = &settings.regX, y = &settings.regY;
        break;
    case KeptPane::BuildPane:
        docked = &settings.cdebugDocked, x = &settings.cdebugX, y = &settings.cdebugY;
        break;
    case KeptPane::OutputPane:
        docked = &settings.adebugDocked, x = &settings.adebugX, y = &settings.adebugY;
        break;
    }
    *docked = 1;
    // A docked pane leaves x and y untouched, so the last floating position survives a session in
    // which the pane was docked.
    if (floating) {
        *docked = 0;
        *x = left;
        *y = top;
    }
}

} // namespace qor
