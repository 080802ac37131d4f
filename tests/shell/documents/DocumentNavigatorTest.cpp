// The Ctrl+Tab list: initial selection, Tab moving and wrapping, what ends it.
#include "shell/documents/NavigatorModel.h"

#include <gtest/gtest.h>

using namespace qor;
using Key = NavigatorModel::Key;

// Three documents C, B, A (C the active one): the second item, B, starts selected.
TEST(DocumentNavigator, TabMovesAndWraps) {
    // With the second argument false the start is index 1, so Ctrl+Tab pressed and let go at once
    // switches to the second item. Indexes count from 0.
    NavigatorModel model(3, false);
    EXPECT_EQ(model.Selection(), 1u);
    model.KeyDown(Key::Tab, false, false);
    EXPECT_EQ(model.Selection(), 2u); // A
    model.KeyDown(Key::Tab, false, false);
    EXPECT_EQ(model.Selection(), 0u); // wrapped to C
    // The second argument is Shift. From index 0 a step back goes to 2, the last of the three.
    model.KeyDown(Key::Tab, true, false);
    EXPECT_EQ(model.Selection(), 2u); // Shift+Tab wraps back
    EXPECT_FALSE(model.Ended());
    // Letting go of Tab keeps the list open so that Tab can be pressed again. Releasing Ctrl is
    // what ends it and fixes the choice.
    model.KeyUp(Key::Tab);
    EXPECT_FALSE(model.Ended());
    model.KeyUp(Key::Ctrl);
    EXPECT_EQ(model.Activated(), 2u);
}

TEST(DocumentNavigator, StartingSelection) {
    struct Case {
        size_t count;
        bool fromLast;
        std::optional<size_t> selected;
    };
    // With `fromLast` the start is count - 1, as in {3, true, 2}. Without it the start is 1, held
    // down to 0 when there is a single document. An empty list has no selection at all.
    const Case cases[] = {{3, false, 1}, {3, true, 2}, {2, true, 1}, {1, false, 0}, {1, true, 0}, {0, false, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(NavigatorModel(c.count, c.fromLast).Selection(), c.selected) << c.count << " " << c.fromLast;
}

TEST(DocumentNavigator, OneDocumentStaysSelected) {
    NavigatorModel model(1, false);
    model.KeyDown(Key::Tab, false, false);
    model.KeyDown(Key::Tab, true, false);
    EXPECT_EQ(model.Selection(), 0u);
    model.KeyUp(Key::Ctrl);
    EXPECT_EQ(model.Activated(), 0u);
}

TEST(DocumentNavigator, HeldTabMovesOnce) {
    NavigatorModel model(4, false);
    model.KeyDown(Key::Tab, false, false);
    // The third argument marks auto-repeat. The first press moves 1 to 2, and the five repeats
    // leave it there.
    for (int i = 0; i < 5; ++i)
        model.KeyDown(Key::Tab, false, true);
    EXPECT_EQ(model.Selection(), 2u);
}

TEST(DocumentNavigator, WhatEndsIt) {
    NavigatorModel escape(3, false);
    escape.KeyDown(Key::Tab, false, false);
    escape.KeyDown(Key::Other, false, false);
    EXPECT_FALSE(escape.Ended());
    escape.KeyDown(Key::Escape, false, false);
    EXPECT_EQ(escape.Activated(), 2u); // Escape still activates the selection
    escape.KeyDown(Key::Tab, false, false);
    EXPECT_EQ(escape.Activated(), 2u); // nothing moves once ended

    NavigatorModel click(3, false);
    // A click beside the items gives no index, and 7 is past the last of three. Neither may end
    // the list.
    click.Click(std::nullopt);
    click.Click(7);
    EXPECT_FALSE(click.Ended());
    click.Click(0);
    EXPECT_EQ(click.Activated(), 0u);

    NavigatorModel enter(2, false);
    // Until something ends the list there is no activated item, even though index 1 is already
    // selected.
    EXPECT_EQ(enter.Activated(), std::nullopt);
    enter.KeyDown(Key::Enter, false, false);
    EXPECT_EQ(enter.Activated(), 1u);
}
