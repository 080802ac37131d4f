// The Image Importer window on a real display: a PNG loaded, the threshold set, one pixel
// toggled in the preview and "Embed Sourcecode" pressed put the golden table on a fake clipboard
// and store threshold and inversion; a font brought back from source opens in font mode. A
// picture of the window is kept.
#include "WxTestApp.h"

#include "platform/SettingsStore.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/wx/doctools/ImageFontPreview.h"
#include "shell/wx/doctools/ImageImporterDialog.h"
#include "shell/wx/doctools/ImagePreview.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support_wx/DialogButtons.h"
#include "tools/images/ImporterState.h"
#include "tools/images/MemoryImage.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>

using namespace qor;

namespace {

// The path is used verbatim, its "/../" included: the stored LastFile value and the first line of
// the embedded table are both compared with this same string.
const std::string ArrowPng = std::string(QOR_DOC_FIXTURES) + "/../img/arrow.png";

using qor::test::Click;

} // namespace

TEST(ImageImporterSmoke, LoadThresholdToggleAndEmbed) {
    QOR_REQUIRE_WX();
    SettingsStore profile;
    ScriptedPrompt prompt;
    tools::ImporterState state;
    std::string clipboard;
    // The callback stands in for the system clipboard and returns true to report that the copy
    // worked. The dialog is shown modeless, so the test can drive it step by step and still read
    // its flags after the button press.
    auto* dialog = new ImageImporter(nullptr, state, profile, prompt, [&clipboard](const std::string& text) {
        clipboard = text;
        return true;
    });
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->Show();
    dialog->LoadFiles({ArrowPng});
    ASSERT_EQ(state.Images().size(), 1u);
    EXPECT_EQ(dialog->SelectedImage(), 0);
    EXPECT_EQ(profile.GetString("ImageImporter", "LastFile", ""), ArrowPng);
    dialog->SetThreshold(100);
    dialog->Preview().SetZoom(8);

    // The top-left pixel is white: a press paints it black.
    tools::ImagePreviewModel& model = dialog->Preview().Model();
    // The model gets the window's present size by hand, so that ImageRect is worked out from it
    // without waiting for a size event.
    model.SetClientSize(dialog->Preview().GetClientSize().x, dialog->Preview().GetClientSize().y);
    const tools::PreviewRect rect = model.ImageRect();
    // At zoom 8, one unit inside the rectangle's corner still falls on image pixel (0, 0).
    dialog->Preview().PressAt(rect.left + 1, rect.top + 1);
    dialog->Preview().Release();
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + "image-importer.png", error)) << error;

    Click(dialog, QorDialog::IdOk);
    EXPECT_TRUE(dialog->InsertFlag());
    // The leftmost pixel is the top bit of each word. The arrow is symmetrical top to bottom, so
    // rows 0 and 15 would both be 0x0080; the pixel painted above adds 0x8000 and makes row 0
    // 0x8080.
    const char* rows[] = {"0x8080", "0x00C0", "0x00E0", "0x00F0", "0x7FF8", "0x7FFC", "0x7FFE", "0x7FFF",
                          "0x7FFF", "0x7FFE", "0x7FFC", "0x7FF8", "0x00F0", "0x00E0", "0x00C0", "0x0080"};
    // The label comes from the file name without folder or extension, with an underscore in front
    // for the assembler but not in the C declaration. The origin is the middle of the image, 8 for
    // a side of 16.
    std::string golden = "; KELVO Bitmap of: " + ArrowPng +
                         "\n; Width: 16, Height: 16\n"
                         "; To access from C use:\n"
                         "; extern const _BWBLT_BITMAP arrow; \n"
                         "\tPUBLIC\t_arrow\n"
                         "_arrow:\t; 16 x 16\n"
                         "\tdw\t16, 16, 8, 8\t; Width, Height, OriginX, OriginY\n";
    for (int y = 0; y < 16; ++y)
        golden += std::string("\tdw\t") + rows[y] + "\t; Row " + std::to_string(y) + "\n";
    EXPECT_EQ(clipboard, golden);
    // The defaults given here, 0 and -1, differ from the expected values, so a key that was never
    // stored fails the check.
    EXPECT_EQ(profile.GetInt("ImageImporter", "Threshold", 0), 100);
    EXPECT_EQ(profile.GetInt("ImageImporter", "Inverted", -1), 0);
    EXPECT_TRUE(prompt.Messages().empty());
    dialog->Destroy();
    test::SettleWx(100);
}

TEST(ImageImporterSmoke, FailedLoadsAreNamedAndFontModesSetTheButtons) {
    QOR_REQUIRE_WX();
    SettingsStore profile;
    ScriptedPrompt prompt;
    {
        tools::ImporterState state;
        auto* dialog = new ImageImporter(nullptr, state, profile, prompt, [](const std::string&) { return true; });
        // The bad path comes first to show that a failure does not stop the files after it from
        // loading. The message lists just the path that failed.
        dialog->LoadFiles({"/nonexistent/a.png", ArrowPng});
        EXPECT_EQ(state.Images().size(), 1u);
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_EQ(prompt.Messages()[0].caption, "Unable to load Files");
        EXPECT_EQ(prompt.Messages()[0].text, "/nonexistent/a.png");
        dialog->Destroy();
    }
    {
        // A font whose index could not be read: nothing can be embedded.
        tools::ImporterState state;
        // The mode is set before the dialog is made, because the button states are checked
        // straight after construction.
        state.mode = tools::ImporterMode::FontIncomplete;
        auto* dialog = new ImageImporter(nullptr, state, profile, prompt, [](const std::string&) { return true; });
        EXPECT_FALSE(dialog->Item(QorDialog::IdOk)->IsEnabled());
        EXPECT_TRUE(dialog->Item(ImageImporter::IdLoad)->IsEnabled());
        dialog->Destroy();
    }
    {
        // A re-imported font: Load is off, the font zoom is shown and a glyph can be picked.
        tools::ImporterState state;
        state.mode = tools::ImporterMode::Font;
        state.font = {8, 6, 0, 0, 'A', 'B'};
        for (int code : {'A', 'B'}) {
            // This must be a reference into the glyph table: setGlyph is handed the address of
            // pixelWidth, which would point at a temporary if the entry were copied.
            tools::GlyphEntry& entry = state.Glyphs()[static_cast<size_t>(code)];
            entry.pixelWidth = 5;
            // The state takes ownership of the image, and the entry keeps the plain pointer
            // AddImage returns. 'A' is added first and becomes image 0, 'B' becomes image 1.
            entry.image = state.AddImage(std::make_unique<tools::MemoryImage>(tools::MemoryImage::Blank32(16, 8)));
            entry.image->setGlyph(static_cast<char>(code), &entry.pixelWidth, 6);
        }
        auto* dialog = new ImageImporter(nullptr, state, profile, prompt, [](const std::string&) { return true; });
        EXPECT_FALSE(dialog->Item(ImageImporter::IdLoad)->IsEnabled());
        EXPECT_TRUE(dialog->Item(ImageImporter::IdFontZoom)->IsShown());
        dialog->SelectGlyph('B');
        EXPECT_EQ(dialog->SelectedImage(), 1);
        // Pointers are compared, so the preview must show the very image the glyph table refers
        // to, not an equal copy.
        EXPECT_EQ(dialog->Preview().Model().Image(), state.Glyphs()['B'].image);
        dialog->Destroy();
    }
    test::SettleWx(100);
}
