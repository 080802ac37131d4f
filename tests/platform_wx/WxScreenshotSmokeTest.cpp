// A picture of a window that the program (or test) opened itself shows what the window shows:
// the colour its own paint handler fills it with, for the first window shown and for one shown
// after it; taken at once after Show, once the windows have settled, and at once after a change
// that GTK has not laid out yet (a label given a new text).
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using namespace qor;

namespace {

struct ColouredFrame {
    wxFrame* frame;
    wxStaticText* label;
    ColouredFrame(const wxColour& colour, wxPoint at)
        : frame(new wxFrame(nullptr, wxID_ANY, "picture", at, wxSize(320, 240))),
          label(new wxStaticText(frame, wxID_ANY, "label")) {
        // Painted by the program itself, as the editors and the debug bar's fields are.
        auto* panel = new wxWindow(frame, wxID_ANY);
        panel->Bind(wxEVT_PAINT, [panel, colour](wxPaintEvent&) {
            wxPaintDC dc(panel);
            dc.SetBrush(wxBrush(colour));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(panel->GetClientRect());
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(label);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
    }
    ~ColouredFrame() {
        frame->Destroy();
        test::SettleWx(30);
    }
};

// The colour in the middle of the saved picture.
wxColour MiddleOf(const std::string& path) {
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG))
        return wxColour();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(WxScreenshot, TheWindowsOwnContentShownFirstOrAfterAnotherAtOnceSettledOrJustChanged) {
    QOR_REQUIRE_WX();
    const std::string folder = test::ScratchFolder("screenshot");
    struct Case {
        const char* name;
        bool settle;
        bool relabel;
    };
    const Case cases[] = {{"at-once", false, false}, {"settled", true, false}, {"just-changed", true, true}};
    const wxColour green(0x20, 0xA0, 0x40), purple(0xC0, 0x30, 0x90);
    ColouredFrame first(green, wxPoint(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColouredFrame second(purple, wxPoint(40, 40));
        if (c.settle)
            test::SettleWx(100);
        if (c.relabel) {
            first.label->SetLabel("a longer label than before");
            second.label->SetLabel("a longer label than before");
        }
        std::string error;
        const std::string firstPath = folder + c.name + "-first.png";
        const std::string secondPath = folder + c.name + "-second.png";
        ASSERT_TRUE(SaveWindowScreenshot(first.frame, firstPath, error)) << error;
        ASSERT_TRUE(SaveWindowScreenshot(second.frame, secondPath, error)) << error;
        EXPECT_EQ(MiddleOf(firstPath), green) << firstPath;
        EXPECT_EQ(MiddleOf(secondPath), purple) << secondPath;
    }
}

} // namespace
