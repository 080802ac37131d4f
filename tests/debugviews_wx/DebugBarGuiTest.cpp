// The Wyx debug bar on a real display, once for a QORCxxx and once for a QORBxxx profile: the
// pages each chip shows (the QORCxxx-only fields hidden on the other), a changed field in red,
// the enable rules, and a picture of each; its icon buttons drawn as icons, and the bar
// scrolling in a pane smaller than itself.
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debugviews/wx/CDebugWyx.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

class DebugBarGui : public ::testing::TestWithParam<const char*> {};

TEST_P(DebugBarGui, ShowsThePagesOfTheProfile) {
    QOR_REQUIRE_WX();
    const std::string chip = GetParam();
    test::DebugBarWindow window(chip, "Qorlan " + chip);
    ASSERT_TRUE(window.parsed);
    const TargetProfile& profile = window.profile;
    DebugBarModel& model = *window.model;
    CDebugWyx* bar = window.bar;
    wxFrame* frame = window.frame;
    frame->Show();

    model.ResetDebugState();
    model.SetRunState(DebugBarModel::Halted);
    model.kyvRegistersValid = true;
    model.SetFieldText(10103, "1234");
    model.SetFieldText(10103, "1235");
    model.UpdateControlStates(0);
    test::SettleWx(300);

    const bool cxxx = profile.IsCxxx();
    const bool wyx = (profile.Cpu().flags & 0x3F) != 0;
    EXPECT_TRUE(bar->Control(10101)->IsShown());
    EXPECT_EQ(bar->Control(10152)->IsShown(), cxxx);
    EXPECT_EQ(bar->Control(10160)->IsShown(), cxxx);
    EXPECT_EQ(bar->Control(10300)->IsShown(), wyx);
    EXPECT_EQ(bar->Control(10320)->IsShown(), wyx && cxxx);
    EXPECT_EQ(bar->Control(10232)->IsShown(), !wyx);
    EXPECT_TRUE(bar->Control(10103)->IsEnabled());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(bar->Control(10103))->GetValue(), "1235");
    EXPECT_EQ(bar->Control(10103)->GetForegroundColour(), *wxRED);

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "debug-bar-" + chip + ".png", error)) << error;
    frame->Destroy();
    test::SettleWx(50);
}

// Kyv Reset, the halt and the Wyx load button are small buttons that show an icon and name
// their command in a tool tip.
TEST_P(DebugBarGui, IconButtonsShowIcons) {
    QOR_REQUIRE_WX();
    const std::string chip = GetParam();
    test::DebugBarWindow window(chip, "Qorlan " + chip + " icons");
    ASSERT_TRUE(window.parsed);
    struct Case {
        int id;
        const char* tip;
    };
    for (const Case& c : {Case{10136, "Kyv Reset"}, Case{10160, "KyvXT Halt"}, Case{10335, "Load Target"}}) {
        auto* button = dynamic_cast<wxButton*>(window.bar->Control(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_TRUE(button->GetLabel().empty()) << c.id;
        EXPECT_TRUE(button->GetBitmap().IsOk()) << c.id;
        EXPECT_EQ(button->GetToolTipText(), c.tip);
    }
    window.frame->Destroy();
    test::SettleWx(50);
}

// A pane narrower and shorter than the bar scrolls to every control of it.
TEST_P(DebugBarGui, APaneSmallerThanTheBarScrollsBothWays) {
    QOR_REQUIRE_WX();
    const std::string chip = GetParam();
    test::DebugBarWindow window(chip, "Qorlan " + chip + " scrolling");
    ASSERT_TRUE(window.parsed);
    window.model->ResetDebugState();
    window.frame->SetClientSize(120, 200);
    window.frame->Show();
    test::SettleWx(200);
    CDebugWyx* bar = window.bar;
    ASSERT_LT(bar->GetClientSize().x, bar->GetVirtualSize().x);
    ASSERT_LT(bar->GetClientSize().y, bar->GetVirtualSize().y);
    bar->Scroll(1000, 1000);
    test::SettleWx(100);
    int x = 0, y = 0;
    bar->GetViewStart(&x, &y);
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    // The right edge of the Kyv group comes into view.
    const wxRect group = bar->Control(10101)->GetRect();
    EXPECT_LE(group.GetRight(), bar->GetClientSize().x);
    window.frame->Destroy();
    test::SettleWx(50);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DebugBarGui, ::testing::Values("QORC242", "QORB620"));

} // namespace
