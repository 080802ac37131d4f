// The window's placement as the "WindowPos" setting keeps it: nine decimal numbers, the show
// command, the normal rectangle's left, top, right and bottom, the minimized position and the
// maximized position ("%d,%d,%d,%d,%d,%d,%d,%d,%d"). At start a stored placement is used only
// when its normal rectangle lies on one of the desktop's displays, so a setting written on a
// larger desktop never puts the window out of sight.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::glyphkiln {

// Left, top, right, bottom; right and bottom exclusive.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

// Show commands as the setting stores them.
enum : int { ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3 };

struct WindowPos {
    int showCommand = ShowNormal;
    WindowRect normal;
    int minimizedX = 0;
    int minimizedY = 0;
    int maximizedX = 0;
    int maximizedY = 0;
    bool operator==(const WindowPos&) const = default;
};

std::string FormatWindowPos(const WindowPos& pos);

// Nine decimal numbers, each followed by one separator character of any kind (the last may
// end the text instead); only the show command has no sign. Nothing when a number has no
// digits or does not fit an int.
std::optional<WindowPos> ParseWindowPos(std::string_view text);

// The normal rectangle to restore as a normal window; nothing when the text is unreadable or
// the rectangle lies on no display, and the window then opens where the toolkit puts it.
std::optional<WindowRect> RestoredWindowRect(std::string_view storedText, const std::vector<WindowRect>& displays);

} // namespace qor::glyphkiln
