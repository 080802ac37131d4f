// The Wyx debug bar on a real display, once for a QORCxxx and once for a QORBxxx profile: the
// pages each chip shows (the QORCxxx-only fields hidden on the other), a changed field in red,
// the enable rules, and a picture of each.
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debugviews/wx/CDebugWyx.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Profiles, DebugBarGui, ::testing::Values("QORC242", "QORB620"));

} // namespace
