#include "platform/DialogBackground.h"
#include "platform/Palette.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// System colours that change between reads, to show when they are read.
class FakeSystemColours : public SystemColoursIf {
public:
    uint32_t window = 0x00FFFFFE;
    uint32_t face = 0x00F0F0F0;
    uint32_t WindowColour() const override { return window; }
    uint32_t FaceColour() const override { return face; }
};

} // namespace

TEST(DialogColour, ChosenOnFirstUseAndAgainOnlyAfterAReset) {
    FakeSystemColours system;
    DialogBackground background(system);
    background.SetVisualStyle(7);
    bool chosen = false;
    EXPECT_EQ(background.Colour(&chosen), 0x00E5E2E1u);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(background.Colour(&chosen), 0x00E5E2E1u);
    EXPECT_FALSE(chosen);

    // Windows 7: the window colour, but only once the frame resets after the switch.
    background.SetVisualStyle(5);
    EXPECT_EQ(background.Colour(), 0x00E5E2E1u);
    background.Reset();
    EXPECT_EQ(background.Colour(&chosen), 0x00FFFFFEu);
    EXPECT_TRUE(chosen);
    // A system colour is read at the choice and then kept.
    system.window = 0x00123456;
    EXPECT_EQ(background.Colour(), 0x00FFFFFEu);
    background.Reset();
    EXPECT_EQ(background.Colour(), 0x00123456u);
}

TEST(DialogColour, EachThemeHasItsRule) {
    FakeSystemColours system;
    system.window = 0x00000001;
    system.face = 0x00000002;
    const uint32_t expected[VisualStyleCount] = {1, 2, 1, 1, 1, 1, 0x00F5D7C1, 0x00E5E2E1, 0x00E9DAD4, 0x00DDD4D0};
    for (int style = 0; style < VisualStyleCount; ++style) {
        DialogBackground background(system);
        background.SetVisualStyle(style);
        EXPECT_EQ(background.Colour(), expected[style]) << style;
    }
    DialogBackground outside(system);
    outside.SetVisualStyle(12);
    EXPECT_EQ(outside.Colour(), 0x00E5E2E1u) << "a value outside 0..9 is the default theme";
}
