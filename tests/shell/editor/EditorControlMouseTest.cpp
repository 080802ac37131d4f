#include "shell/editor/EditorControlMouse.h"
#include "shell/editor/EditorControl.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(EditorMouse, OneReportPerPositionChange) {
    EditorMouseTracker tracker;
    EXPECT_TRUE(tracker.MoveChangesPosition(5, 5));
    EXPECT_FALSE(tracker.MoveChangesPosition(5, 5));
    EXPECT_TRUE(tracker.MoveChangesPosition(6, 5));
    EXPECT_TRUE(tracker.MoveChangesPosition(6, 7));
    EXPECT_FALSE(tracker.MoveChangesPosition(6, 7));
}

TEST(EditorMouse, MarginDoubleClicks) {
    struct Click {
        int x, y;
        long long ms;
        int modifiers;
        int expected;
    };
    const int Double = EditorModifier::MarginDoubleClick;
    const Click clicks[] = {
        {10, 10, 1000, 0, 0},
        {11, 12, 1200, EditorModifier::Ctrl, EditorModifier::Ctrl | Double},
        {11, 12, 1300, 0, 0}, // a third click starts a new pair
        {11, 12, 1900, 0, 0}, // too late for the one before
        {20, 12, 2000, 0, 0}, // too far
        {20, 12, 2100, EditorModifier::Shift, EditorModifier::Shift | Double},
        {20, 12, 2150, 0, 0}, // the click after a double starts anew
    };
    EditorMouseTracker tracker;
    tracker.SetDoubleClick(500, 4);
    for (const Click& c : clicks)
        EXPECT_EQ(tracker.MarginClickModifiers(c.modifiers, c.x, c.y, c.ms), c.expected) << c.ms;
}

} // namespace
} // namespace qor
