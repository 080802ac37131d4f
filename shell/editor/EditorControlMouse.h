// The editor's mouse additions that the stock control lacks, kept apart from any window
// system: a mouse-move report only when the position changed, and margin clicks that carry
// EditorModifier::MarginDoubleClick when they follow the previous margin click within the
// double-click time and distance.
#pragma once
#include <cstdint>

namespace qor {

class EditorMouseTracker {
public:
    // True when (x, y) differs from the position recorded last; records it either way.
    bool MoveChangesPosition(int x, int y);

    // The modifiers to report for a margin click at (x, y) at `timeMs`: `modifiers` plus
    // MarginDoubleClick when it is the double of the previous reported margin click. A click
    // recognised as a double does not start another one.
    int MarginClickModifiers(int modifiers, int x, int y, std::int64_t timeMs);

    void SetDoubleClick(int timeMs, int distance) {
        doubleClickMs_ = timeMs;
        doubleClickDistance_ = distance;
    }

private:
    bool hasMove_ = false;
    int moveX_ = 0;
    int moveY_ = 0;
    bool hasClick_ = false;
    int clickX_ = 0;
    int clickY_ = 0;
    std::int64_t clickMs_ = 0;
    int doubleClickMs_ = 500;
    int doubleClickDistance_ = 4;
};

} // namespace qor
