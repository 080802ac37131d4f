// Fills of the status-bar progress bar.
#include "shell/frame/MainFrameProgress.h"

#include <algorithm>

namespace qor {

std::vector<ProgressFill> StatusProgress::Begin(const ScreenRect& field, int32_t total) {
    rect_ = ScreenRect{field.left + 4, field.top + 4, field.right - 4, field.bottom - 4};
    total_ = total;
    last_ = 0;
    return Set(0);
}

std::vector<ProgressFill> StatusProgress::Set(int32_t position) {
    std::vector<ProgressFill> fills;
    if (position <= last_)
        fills.push_back({rect_, ProgressBackground});
    int64_t width = std::max<int64_t>(rect_.right - rect_.left, 0);
    // A total of 0 or less has no share to show; positions beyond the total stop at the right edge.
    int64_t done = total_ > 0 ? std::clamp<int64_t>(position, 0, total_) : 0;
    int64_t right = std::min(rect_.left + (total_ > 0 ? width * done / total_ : 0), rect_.right);
    fills.push_back({ScreenRect{rect_.left, rect_.top, right, rect_.bottom}, ProgressBar});
    last_ = position;
    return fills;
}

} // namespace qor
