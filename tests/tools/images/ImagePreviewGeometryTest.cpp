// The previews of the image importer without windows: where the picture lies, what a press and
// a drag paint, where a click sets a glyph's width, the sample text of the font preview, and
// scrolling a picture.
#include <gtest/gtest.h>

#include "common/ResourceStrings.h"
#include "tests/tools/ImporterTestImages.h"
#include "tools/images/FontPreviewModel.h"
#include "tools/images/ImagePreviewModel.h"
#include "tools/images/ImporterState.h"
#include "tools/images/PictureEditing.h"

using namespace qor;
using namespace qor::tools;
using qor::test::MakePicture;

namespace {

bool Dark(const MemoryImage& image, int x, int y) {
    return (PictureGetPixel(image, x, y) & 0xFFFFFF) == 0;
}

} // namespace

TEST(ImagePreviewGeometry, TenByTenAtZoomFourInHundredBySixty) {
    auto image = MakePicture(10, 10, [](int, int) { return false; });
    ImagePreviewModel preview;
    preview.SetImage(image.get());
    preview.SetZoom(4);
    preview.SetClientSize(100, 60);
    EXPECT_EQ(preview.ImageRect(), (PreviewRect{30, 10, 70, 50}));
    EXPECT_EQ(preview.PixelAt(30, 10), (PixelPoint{0, 0}));
    EXPECT_EQ(preview.PixelAt(69, 49), (PixelPoint{9, 9}));
    EXPECT_TRUE(preview.OnImage(69, 49));
    EXPECT_FALSE(preview.OnImage(70, 49));
    // A picture larger than the client area starts at its origin.
    EXPECT_EQ(CentredRect(20, 20, 10, 10, 4), (PreviewRect{0, 0, 40, 40}));
}

TEST(ImagePreviewGeometry, DragPaintsTheOppositeOfThePressedPixel) {
    // Row 0: white, dark, white, dark.
    auto image = MakePicture(4, 2, [](int x, int y) { return y == 0 && x % 2 == 1; });
    ImagePreviewModel preview;
    preview.SetImage(image.get());
    preview.SetZoom(4);
    preview.SetClientSize(16, 8);
    // From a dark pixel every pixel crossed becomes white.
    preview.LeftDown(5, 1);
    EXPECT_TRUE(preview.Drawing());
    EXPECT_FALSE(preview.DrawingDark());
    for (int x : {1, 9, 13})
        preview.MouseMove(x, 1);
    EXPECT_TRUE(preview.LeftUp().fontPreview);
    EXPECT_FALSE(preview.Drawing());
    for (int x = 0; x < 4; ++x)
        EXPECT_FALSE(Dark(*image, x, 0)) << x;
    // From a white pixel the drag paints black; moves after the release paint nothing.
    preview.LeftDown(1, 5);
    EXPECT_TRUE(preview.DrawingDark());
    preview.MouseMove(5, 5);
    preview.LeftUp();
    preview.MouseMove(9, 5);
    EXPECT_TRUE(Dark(*image, 0, 1));
    EXPECT_TRUE(Dark(*image, 1, 1));
    EXPECT_FALSE(Dark(*image, 2, 1));
    // The fourth byte of a pixel is kept, and the rendering follows the edit.
    EXPECT_EQ(PictureGetPixel(*image, 1, 1), 0u);
    EXPECT_EQ(preview.Rendering().Row(0)[0] & 0xC0, 0);
}

TEST(ImagePreviewGeometry, ClickAboveTheGlyphSetsItsWidth) {
    auto image = MakePicture(16, 10, [](int, int) { return false; });
    int width = 3;
    image->setGlyph('A', &width, 8);
    ImagePreviewModel preview;
    preview.SetImage(image.get());
    preview.SetZoom(4);
    preview.SetClientSize(100, 60); // picture at (18, 10) to (82, 50)
    const PreviewChange change = preview.LeftDown(18 + 5 * 4 + 1, 4);
    EXPECT_EQ(width, 5);
    EXPECT_TRUE(change.preview && change.fontPreview);
    EXPECT_EQ(preview.GlyphWidthLine(), 18 + 20);
    // Right of the picture, or left of it, nothing changes.
    preview.LeftDown(90, 4);
    preview.LeftDown(10, 4);
    EXPECT_EQ(width, 5);
    EXPECT_FALSE(preview.Drawing());
    // While the mouse is above the picture within its columns, the width line is the one a click sets.
    preview.MouseMove(40, 55);
    EXPECT_TRUE(preview.MouseSetsWidth());
    preview.MouseMove(40, 20);
    EXPECT_FALSE(preview.MouseSetsWidth());
}

TEST(ImagePreviewGeometry, SampleTextOfTheFontPreview) {
    ImporterState state;
    state.font = {8, 6, 0, 0, 'A', 'C'};
    GlyphLabel& label = state.AddLabel("C$41", 'A', 12);
    state.Glyphs()['A'] = GlyphEntry{&label, nullptr, false, 5, 0, 0, 0};
    state.Glyphs()['B'] = GlyphEntry{&label, nullptr, true, 4, 0, 0, 0};
    state.Glyphs()['C'].pixelWidth = 7;
    // Characters outside 'A' to 'C' take no room.
    EXPECT_EQ(SampleTextWidth(state, "AxBC!"), 16);
    const FontPreviewLayout layout = LayoutSampleText(state, "ABC", 2, 100, 40);
    EXPECT_EQ(layout.rect, (PreviewRect{34, 12, 66, 28}));
    ASSERT_EQ(layout.cells.size(), 3u);
    EXPECT_EQ(GlyphAt(state, layout, 34, 20), 'A');
    // 'B' shares 'A''s data: a click on it picks 'A'.
    EXPECT_EQ(GlyphAt(state, layout, 44, 20), 'A');
    EXPECT_EQ(GlyphAt(state, layout, 52, 20), 'C');
    EXPECT_EQ(GlyphAt(state, layout, 52, 30), std::nullopt);
    // An empty sample shows "Click to change" set in the font.
    EXPECT_EQ(LayoutSampleText(state, "", 2, 100, 40).text, "Click to change");
    EXPECT_EQ(SampleSizeText(16, 8), "16x8");
}

TEST(ImagePreviewGeometry, PictureInformationAndBoundedFormatting) {
    auto image = MakePicture(
        12, 7, [](int, int) { return false; }, "C:\\pics\\logo.bmp");
    EXPECT_EQ(PictureInformation(image.get()), "Image logo.bmp:\n12x7 Pixel");
    EXPECT_EQ(PictureInformation(nullptr), "No File Loaded");
    char buffer[1024];
    EXPECT_EQ(FormatToBuffer(buffer, "%s", std::string(1023, 'x').c_str()), 1023);
    EXPECT_EQ(FormatToBuffer(buffer, "%s", std::string(1024, 'x').c_str()), -1);
    EXPECT_STREQ(buffer, "");
}

TEST(ImagePreviewGeometry, ScrollingWrapsAround) {
    // One dark pixel at (0, 0) of a 3 x 2 picture.
    auto image = MakePicture(3, 2, [](int x, int y) { return x == 0 && y == 0; });
    ScrollPicture(*image, -1, 0); // left
    EXPECT_TRUE(Dark(*image, 2, 0));
    ScrollPicture(*image, 0, -1); // up
    EXPECT_TRUE(Dark(*image, 2, 1));
    ScrollPicture(*image, 1, 1); // right and down
    EXPECT_TRUE(Dark(*image, 0, 0));
    int dark = 0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            dark += Dark(*image, x, y);
    EXPECT_EQ(dark, 1);
}
