// The dialog framework on a real display: the check dialog of resources/dialogs/ with its two
// template pages behind the painted tab strip, a click on the second tab, the dialog colours
// before and after a theme switch, a dialog pane in the pane host, and every compiled template
// made into controls. A picture of the dialog goes to the test output folder.
#include "WxTestApp.h"

#include "platform/DialogControlLayout.h"
#include "platform/DialogPageHost.h"
#include "platform/DialogResources.h"
#include "platform/wx/QorDialog.h"
#include "platform/wx/QorDialogBar.h"
#include "platform/wx/QorTabControl.h"
#include "platform/wx/WxColour.h"
#include "platform/wx/WxDialogBackground.h"
#include "platform/wx/WxPaneHost.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace qor;

namespace {

constexpr uint32_t CheckDialog = 64000, FirstPage = 64001, SecondPage = 64002;
constexpr uint32_t TabStrip = 1000, Placeholder = 1462;

// Clicks the middle of `rect` of `window` with the pointer, as a user does; a few tries, since
// another window on the display may cover ours for a moment.
bool ClickUntil(wxWindow* window, const wxRect& rect, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3 && !done(); ++attempt) {
        wxGetTopLevelParent(window)->Raise();
        ::qor::test::SettleWx(100);
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2)));
        ::qor::test::SettleWx(50);
        mouse.MouseClick();
        wxStopWatch watch;
        while (!done() && watch.Time() < 1000)
            ::qor::test::SettleWx(20);
    }
    return done();
}

// Given the dialog colour, rather than left to the system.
bool OnFace(wxWindow* window) {
    return window->UseBgCol() && window->GetBackgroundColour() == ColourFromRef(DialogBackgroundColour());
}

} // namespace

TEST(QorDialogSmoke, TabStripShowsTheClickedTemplatePage) {
    QOR_REQUIRE_WX();
    SwitchDialogTheme(7);
    auto* dialog = new QorDialog(nullptr, CheckDialog);
    ASSERT_EQ(dialog->Error(), "");
    EXPECT_EQ(dialog->GetTitle(), "Dialog Framework Check");
    auto* tabs = dynamic_cast<QorTabControl*>(dialog->Item(TabStrip));
    ASSERT_NE(tabs, nullptr);
    tabs->AddTab("Texts");
    tabs->AddTab("Lists");

    DialogPageHost pages;
    ASSERT_TRUE(pages.Attach(dialog->Controls(), dialog->Controls(), Placeholder));
    ASSERT_TRUE(pages.CreateControlsFromTemplate("Texts", FirstPage)) << pages.Error();
    ASSERT_TRUE(pages.CreateControlsFromTemplate("Lists", SecondPage)) << pages.Error();
    EXPECT_TRUE(dialog->Controls().UnknownClasses().empty());
    EXPECT_TRUE(pages.ShowPage(FirstPage));
    dialog->Show();
    ::qor::test::SettleWx(300);
    tabs->Bind(QOR_EVT_TAB_SELCHANGE, [&](wxCommandEvent& event) { pages.ShowPage(int(FirstPage) + event.GetInt()); });

    // Page controls sit where the template puts them, from the hidden placeholder's corner.
    wxWindow* placeholder = dialog->Item(Placeholder);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->IsShown());
    const DialogBaseUnits units = pages.BaseUnits();
    EXPECT_GT(units.x, 0);
    EXPECT_GT(units.y, 0);
    EXPECT_EQ(dialog->Item(2002)->GetPosition(),
              placeholder->GetPosition() + wxPoint(units.x * 50 / 4, units.y * 7 / 8));
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog->Item(2004))->GetValue(), "C:\\Qorlan\\lib");
    EXPECT_TRUE(dialog->Item(2002)->IsShown());
    EXPECT_FALSE(dialog->Item(3001)->IsShown());

    // Colours: the face under texts, group boxes, radio buttons and read-only edits; editable
    // fields and lists in the system colours.
    EXPECT_EQ(DialogBackgroundColour(), 0x00E5E2E1u);
    EXPECT_TRUE(OnFace(dialog));
    for (uint32_t id : {2001u, 2004u, 2006u, 2007u, 2011u, 3006u})
        EXPECT_TRUE(OnFace(dialog->Item(id))) << id;
    for (uint32_t id : {2002u, 2005u, 3001u, 3002u, 3004u})
        EXPECT_FALSE(OnFace(dialog->Item(id))) << id;

    wxRect second = tabs->ItemRect(1);
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_TRUE(ClickUntil(tabs, second, [&] { return tabs->GetCurSel() == 1; }));
    EXPECT_EQ(pages.CurrentPage(), int(SecondPage));
    EXPECT_TRUE(dialog->Item(3001)->IsShown());
    EXPECT_TRUE(dialog->Item(3008)->IsShown());
    EXPECT_FALSE(dialog->Item(2002)->IsShown());
    // The picture is read from the screen, which may lag behind the windows for a moment: the
    // current tab's text blue, the other's dark grey (fonts never set: both in the strip's
    // font), else take it again. The test takes no earlier picture: under GTK 3 a later picture
    // in the same run was seen to repeat the first.
    std::string error;
    EXPECT_EQ(tabs->SelectedTextColour(), wxColour(0, 0, 255));
    EXPECT_EQ(tabs->NormalTextColour(), wxColour(50, 50, 50));
    const auto blue = [](int r, int g, int b) { return b > 180 && r < 100 && g < 100; };
    const auto grey = [](int r, int g, int b) { return r < 110 && g < 110 && b < 110 && std::abs(r - b) < 20; };
    const std::string shot = test::ScratchRoot() + "QorDialog-second-page.png";
    int blueOfFirst = -1, blueOfSecond = -1, greyOfFirst = -1;
    for (int attempt = 0; attempt < 5 && (blueOfSecond <= 5 || blueOfFirst != 0); ++attempt) {
        dialog->Raise();
        dialog->Refresh();
        dialog->Update();
        ::qor::test::SettleWx(300);
        ASSERT_TRUE(SaveWindowScreenshot(dialog, shot, error)) << error;
        wxImage picture(ToWx(shot), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(picture.IsOk());
        const wxPoint strip = tabs->GetScreenPosition() - dialog->GetScreenRect().GetPosition();
        const auto count = [&](const wxRect& tab, auto wanted) {
            int n = 0;
            for (int y = strip.y + tab.y; y < std::min(strip.y + tab.GetBottom(), picture.GetHeight()); ++y)
                for (int x = strip.x + tab.x; x < std::min(strip.x + tab.GetRight(), picture.GetWidth()); ++x)
                    if (wanted(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)))
                        ++n;
            return n;
        };
        blueOfFirst = count(tabs->ItemRect(0), blue);
        greyOfFirst = count(tabs->ItemRect(0), grey);
        blueOfSecond = count(second, blue);
    }
    EXPECT_GT(blueOfSecond, 5);
    EXPECT_EQ(blueOfFirst, 0);
    EXPECT_GT(greyOfFirst, 5);

    // Windows 7 dialogs take the window colour once the theme switches.
    SwitchDialogTheme(5);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    EXPECT_EQ(DialogBackgroundColour(), RefFromColour(window));
    EXPECT_EQ(dialog->GetBackgroundColour(), window);
    EXPECT_EQ(dialog->Item(2001)->GetBackgroundColour(), window);
    SwitchDialogTheme(7);
    dialog->Destroy();
    ::qor::test::SettleWx(100);
}

TEST(QorDialogSmoke, ButtonOneAcceptsAndTwoCancels) {
    QOR_REQUIRE_WX();
    for (int button : {QorDialog::IdOk, QorDialog::IdCancel}) {
        auto* dialog = new QorDialog(nullptr, CheckDialog);
        dialog->CallAfter([dialog, button] {
            wxCommandEvent click(wxEVT_BUTTON, button);
            click.SetEventObject(dialog->Item(uint32_t(button)));
            dialog->Item(uint32_t(button))->GetEventHandler()->ProcessEvent(click);
        });
        EXPECT_EQ(dialog->ShowModal(), button);
        dialog->Destroy();
    }
    ::qor::test::SettleWx(100);
}

TEST(QorDialogSmoke, DialogPaneKeepsItsMinimumInThePaneHost) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Panes", wxDefaultPosition, wxSize(800, 600));
    {
        WxPaneHost panes(frame);
        panes.SetCentre(new wxPanel(frame));
        auto* bar = new QorDialogBar(frame, FirstPage);
        EXPECT_EQ(bar->Error(), "");
        EXPECT_EQ(bar->GetMinSize(), wxSize(150, 150));
        ASSERT_TRUE(panes.AddPane("Output", bar, "Output", PaneDock::Bottom));
        EXPECT_EQ(panes.Manager().GetPane(bar).min_size, wxSize(150, 150));
        EXPECT_NE(bar->FindWindow(2011), nullptr);
        EXPECT_TRUE(OnFace(bar));
        frame->Show();
        ::qor::test::SettleWx(100);
        EXPECT_GE(bar->GetSize().y, 150);
    }
    frame->Destroy();
    ::qor::test::SettleWx(100);
}

TEST(QorDialogSmoke, EveryCompiledTemplateMakesAllItsControls) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Templates", wxDefaultPosition, wxSize(800, 600));
    for (uint32_t id : DialogTemplateIds()) {
        auto* host = new wxPanel(frame);
        WxControlFactory factory(host);
        DialogTemplateReader reader(*FindDialogTemplate(id));
        std::string error;
        auto items = ReadDialogItems(reader, error);
        ASSERT_TRUE(items) << id << ": " << error;
        std::vector<CreatedControl> made = CreateTemplateControls(*items, factory, BaseUnitsOf(factory), {});
        EXPECT_TRUE(factory.UnknownClasses().empty()) << id << ": " << factory.UnknownClasses().front();
        for (const CreatedControl& c : made)
            EXPECT_NE(c.control, nullptr) << id << " control " << c.id;
        host->Destroy();
    }
    frame->Destroy();
    ::qor::test::SettleWx(100);
}

TEST(QorDialogSmoke, UnknownClassesAreRefusedAndOwnClassesMade) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Classes");
    WxControlFactory factory(frame);
    ControlRequest request{77, "RichEdit20A", "x", 0x50000000, 0, {0, 0, 20, 20}};
    EXPECT_EQ(factory.CreateControl(request), nullptr);
    EXPECT_EQ(factory.UnknownClasses(), std::vector<std::string>{"RichEdit20A"});
    factory.SetClassCreator("richedit20a", [](wxWindow* parent, const ControlRequest& s) {
        return new wxTextCtrl(parent, WxControlFactory::WxIdOf(s.id), "rich");
    });
    ControlHandle made = factory.CreateControl(request);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(WxControlFactory::WindowOf(made)->GetId(), 77);
    EXPECT_EQ(factory.ControlOrigin(77), (PixelPoint{0, 0}));
    EXPECT_FALSE(factory.ControlOrigin(78));
    frame->Destroy();
    ::qor::test::SettleWx(100);
}
