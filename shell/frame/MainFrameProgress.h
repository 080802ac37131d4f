// The progress bar that the frame paints into status-bar field 2 during long operations: navy
// from the left edge up to the share done, on silver. Painting only adds navy while the position
// grows; a smaller position clears the bar first.
#pragma once
#include "shell/app/WindowPlacement.h"

#include <cstdint>
#include <vector>

namespace qor {

struct ProgressFill {
    ScreenRect rect;
    uint32_t colorRef; // 0x00BBGGRR
    bool operator==(const ProgressFill&) const = default;
};

inline constexpr uint32_t ProgressBackground = 0xC0C0C0; // silver
inline constexpr uint32_t ProgressBar = 0x800000;        // navy

class StatusProgress {
public:
    // `field` is the status-bar field's rectangle; the bar lies 4 pixels inside it. Returns the
    // fills of position 0.
    std::vector<ProgressFill> Begin(const ScreenRect& field, int32_t total);
    // The fills that bring the bar to `position`.
    std::vector<ProgressFill> Set(int32_t position);

    const ScreenRect& Rect() const { return rect_; }
    int32_t Total() const { return total_; }

private:
    ScreenRect rect_;
    int32_t total_ = 0;
    int32_t last_ = 0;
};

} // namespace qor
