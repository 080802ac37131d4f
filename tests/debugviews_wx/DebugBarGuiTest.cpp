// The Wyx debug bar on a real display, once for a QORCxxx and once for a QORBxxx profile: the
// pages each chip shows (the QORCxxx-only fields hidden on the other), a changed field in red,
// the enable rules, and a picture of each.
#include "WxTestApp.h"

#include "common/TargetProfile.h"
#include "debugviews/wx/CDebugWyx.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debugviews/support/RecordingShell.h"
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
    TargetProfile profile;
    ASSERT_FALSE(ParseTargetProfile(profile, chip).has_value());
    test::RecordingShell shell;
    shell.target.chipClass = profile.cpu;
    ScriptedPrompt prompt;
    ManualClock clock;
    QueuedTimerHost timers(clock);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Qorlan " + chip, wxDefaultPosition, wxSize(320, 760));
    DebugBarModel model({shell, prompt, timers});
    auto* bar = new CDebugWyx(frame, model);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 1, wxEXPAND);
    frame->SetSizer(sizer);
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
