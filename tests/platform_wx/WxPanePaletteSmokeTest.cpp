// A theme's palette on the docking art draws captions, caption buttons, borders, sashes and the
// docking background exactly as wx's own art draws them when each colour is handed to it through
// its SetColour: the host sets the art's colours at once and draws its button bitmaps only once.
#include "WxTestApp.h"

#include "platform/Palette.h"
#include "platform/wx/WxColour.h"
#include "platform/wx/WxPaneHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <wx/aui/dockart.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

using namespace qor;

namespace {

// Every part the art draws in a colour of the palette, active and inactive, into one picture.
wxImage DrawParts(wxAuiDockArt& art, wxWindow* window) {
    wxBitmap picture(320, 120, 24);
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    art.DrawBackground(dc, window, wxHORIZONTAL, wxRect(0, 0, 320, 20));
    art.DrawSash(dc, window, wxVERTICAL, wxRect(0, 20, 320, 6));
    for (bool active : {false, true}) {
        wxAuiPaneInfo pane;
        pane.Name("pane").Caption("Caption").CloseButton(true).PaneBorder(true);
        pane.SetFlag(wxAuiPaneInfo::optionActive, active);
        const int top = active ? 30 : 75;
        art.DrawBorder(dc, window, wxRect(0, top, 320, 40), pane);
        art.DrawCaption(dc, window, "Caption", wxRect(2, top + 2, 280, 18), pane);
        art.DrawPaneButton(dc, window, wxAUI_BUTTON_CLOSE, wxAUI_BUTTON_STATE_NORMAL, wxRect(284, top + 2, 16, 16),
                           pane);
    }
    dc.SelectObject(wxNullBitmap);
    return picture.ConvertToImage();
}

} // namespace

TEST(WxPanePalette, EveryThemeDrawsTheDockingPartsAsWxsOwnColourSetting) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "palette", wxPoint(0, 0), wxSize(400, 300));
    auto* centre = new wxPanel(frame);
    auto host = std::make_unique<WxPaneHost>(frame);
    host->SetCentre(centre);
    for (int style = 0; style < VisualStyleCount; ++style) {
        SCOPED_TRACE(style);
        const Palette& palette = PaletteForVisualStyle(style);
        host->ApplyPalette(palette);

        wxAuiDefaultDockArt own;
        const struct {
            int id;
            Rgb colour;
        } colours[] = {
            {wxAUI_DOCKART_BACKGROUND_COLOUR, palette.frame},
            {wxAUI_DOCKART_SASH_COLOUR, palette.frame},
            {wxAUI_DOCKART_BORDER_COLOUR, palette.border},
            {wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, palette.caption},
            {wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, palette.caption},
            {wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, palette.captionText},
            {wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, palette.tabInactive},
            {wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, palette.tabInactive},
            {wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, palette.tabInactiveText},
        };
        wxAuiDockArt& art = *host->Manager().GetArtProvider();
        for (const auto& [id, colour] : colours) {
            own.SetColour(id, ToWx(colour));
            EXPECT_EQ(art.GetColour(id), own.GetColour(id)) << "colour " << id;
        }
        const wxImage expected = DrawParts(own, centre);
        const wxImage drawn = DrawParts(art, centre);
        ASSERT_EQ(drawn.GetSize(), expected.GetSize());
        const size_t bytes = static_cast<size_t>(expected.GetWidth()) * static_cast<size_t>(expected.GetHeight()) * 3;
        EXPECT_TRUE(std::equal(drawn.GetData(), drawn.GetData() + bytes, expected.GetData()));
    }
    host.reset();
    frame->Destroy();
    test::SettleWx(20);
}
