// Drawn icons: what the drawing touched shows, every other pixel is masked away, and a shape
// filled with one colour shows it up to its edge (outline included; the toolkit may soften the
// far edges, so only the inner pixels are compared exactly).
#include "WxTestApp.h"

#include "platform/wx/WxDrawnIcon.h"

#include <gtest/gtest.h>

#include <wx/image.h>

using namespace qor;

namespace {

const wxColour Red(200, 40, 40);

bool Transparent(const wxImage& image, int x, int y) {
    return image.HasMask() && image.IsTransparent(x, y);
}

} // namespace

TEST(WxDrawnIcon, AFilledShapeShowsItsColourToTheEdgeAndTheRestIsMasked) {
    QOR_REQUIRE_WX();
    const wxBitmap bitmap = DrawMaskedIcon(12, [](wxDC& dc) {
        FillWith(dc, Red);
        dc.DrawRectangle(2, 3, 5, 4);
    });
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 12);
    EXPECT_EQ(bitmap.GetHeight(), 12);
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(Transparent(image, x, y), !inside);
            if (inside && x < 6 && y < 6) {
                EXPECT_EQ(image.GetRed(x, y), Red.Red());
                EXPECT_EQ(image.GetGreen(x, y), Red.Green());
                EXPECT_EQ(image.GetBlue(x, y), Red.Blue());
            }
        }
    }
}

TEST(WxDrawnIcon, AnEmptyDrawingIsTransparentEverywhere) {
    QOR_REQUIRE_WX();
    const wxImage image = DrawMaskedIcon(16, [](wxDC&) {}).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 16);
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            opaque += Transparent(image, x, y) ? 0 : 1;
    EXPECT_EQ(opaque, 0);
}
