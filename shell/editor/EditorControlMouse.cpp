/*
 * Keeps the last mouse position and the last margin click, so that repeated moves can be dropped
 * and double clicks recognised.
 */
#include "shell/editor/EditorControlMouse.h"

#include "shell/editor/EditorControl.h"

namespace qor {

bool EditorMouseTracker::MoveChangesPosition(int x, int y) {
    const bool changed = !hasMove_ || x != moveX_ || y != moveY_;
    hasMove_ = true;
    moveX_ = x;
    moveY_ = y;
    return changed;
}

int EditorMouseTracker::MarginClickModifiers(int modifiers, int x, int y, std::int64_t timeMs) {
    const auto near = [this](int a, int b) {
        const long long d = static_cast<long long>(a) - b;
        return d >= -doubleClickDistance_ && d <= doubleClickDistance_;
    };
    const bool isDouble =
        hasClick_ && timeMs >= clickMs_ && timeMs - clickMs_ <= doubleClickMs_ && near(x, clickX_) && near(y, clickY_);
    // A double is not kept as a first click, so three quick clicks report single, double, single.
    hasClick_ = !isDouble;
    clickX_ = x;
    clickY_ = y;
    clickMs_ = timeMs;
    return isDouble ? (modifiers | EditorModifier::MarginDoubleClick) : modifiers;
}

} // namespace qor
