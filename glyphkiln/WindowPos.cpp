/*
 * Turns the window's placement into settings text and back, and decides whether stored text still
 * gives a usable rectangle. ParseWindowPos runs ReadNumber nine times over one shared position and
 * gives up at the first bad number. RestoredWindowRect then tests the parsed normal rectangle
 * against the displays.
 */
#include "glyphkiln/WindowPos.h"

#include <climits>
#include <cstdio>

namespace qor::glyphkiln {

namespace {

// An empty rectangle overlaps nothing, though one inside a display would pass the four
// comparisons. Edges are exclusive: a window whose left is 1920 does not touch a display whose
// right is 1920.
bool Overlaps(const WindowRect& a, const WindowRect& b) {
    const bool aEmpty = a.right <= a.left || a.bottom <= a.top;
    const bool bEmpty = b.right <= b.left || b.bottom <= b.top;
    return !aEmpty && !bEmpty && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The number at pos and the one separator after it; pos moves past both.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, bool signAllowed) {
    const bool negative = signAllowed && pos < text.size() && text[pos] == '-';
    pos += negative ? 1 : 0;
    long long value = 0;
    size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        // Checked at each digit, so value cannot overflow however long the text is. One more than
        // INT_MAX passes here because INT_MIN needs it; without a minus sign it is refused below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return std::nullopt;
        }
        ++digits;
    }
    value = negative ? -value : value;
    if (digits == 0 || value > INT_MAX || value < INT_MIN) {
        return std::nullopt;
    }
    pos += pos < text.size() ? 1 : 0;
    return static_cast<int>(value);
}

} // namespace

std::string FormatWindowPos(const WindowPos& pos) {
    // Nine ints of at most 11 characters, eight commas and the end mark take 108 bytes.
    char text[128];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d,%d", pos.showCommand, pos.normal.left, pos.normal.top,
                  pos.normal.right, pos.normal.bottom, pos.minimizedX, pos.minimizedY, pos.maximizedX, pos.maximizedY);
    return text;
}

std::optional<WindowPos> ParseWindowPos(std::string_view text) {
    int numbers[9] = {};
    size_t pos = 0;
    for (int i = 0; i < 9; ++i) {
        const std::optional<int> number = ReadNumber(text, pos, i != 0);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    WindowPos windowPos;
    windowPos.showCommand = numbers[0];
    windowPos.normal = {numbers[1], numbers[2], numbers[3], numbers[4]};
    windowPos.minimizedX = numbers[5];
    windowPos.minimizedY = numbers[6];
    windowPos.maximizedX = numbers[7];
    windowPos.maximizedY = numbers[8];
    return windowPos;
}

std::optional<WindowRect> RestoredWindowRect(std::string_view storedText, const std::vector<WindowRect>& displays) {
    const std::optional<WindowPos> stored = ParseWindowPos(storedText);
    if (!stored) {
        return std::nullopt;
    }
    for (const WindowRect& display : displays) {
        if (Overlaps(stored->normal, display)) {
            return stored->normal;
        }
    }
    return std::nullopt;
}

} // namespace qor::glyphkiln
