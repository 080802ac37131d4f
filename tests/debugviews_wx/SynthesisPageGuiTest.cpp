// The synthesis page in the debug bar's window over the simulated QORA430: the buttons and the
// spin reach the page (the bar's own button handler does not take them), every value is whole in
// its field, and a picture of it.
#include "LayoutCheck.h"
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debugviews/SynthesisPage.h"
#include "debugviews/wx/CDebugWyx.h"
#include "debugviews/wx/SynthesisPageEvents.h"
#include "platform/MonotonicClock.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

void Press(wxWindow* control, wxEventType type) {
    if (type == wxEVT_BUTTON) {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    } else {
        wxSpinEvent event(type, control->GetId());
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    }
}

TEST(SynthesisPageGui, ButtonsAndSpinMoveTheSlot) {
    QOR_REQUIRE_WX();
    test::HaltedTarget t("QORA430");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-dsp 0 12345670"), "ok");
    ASSERT_EQ(t.Ask("set-dsp 500 70000"), "ok"); // slot 0 chains to slot 7
    test::DebugBarWindow window("", "Qorlan synthesis");
    DebugBarModel& model = *window.model;
    CDebugWyx* bar = window.bar;
    wxFrame* frame = window.frame;
    SynthesisPage page(model, *bar);
    BindSynthesisPage(*bar, page);
    frame->Show();
    model.SetSession(&t.Access());
    model.ResetDebugState();
    model.SetRunState(DebugBarModel::Halted);

    auto text = [bar](int id) { return bar->ControlText(id); };
    Press(bar->Control(SynthesisField::Refresh), wxEVT_BUTTON);
    EXPECT_EQ(text(SynthesisField::Ma1HighFirst), "1234");
    EXPECT_EQ(text(SynthesisField::Next), "07");
    Press(bar->Control(SynthesisField::Lnk), wxEVT_BUTTON);
    EXPECT_EQ(text(SynthesisField::Slot), "07");
    Press(bar->Control(SynthesisField::Spin), wxEVT_SPIN_UP);
    EXPECT_EQ(text(SynthesisField::Slot), "08");
    Press(bar->Control(SynthesisField::Spin), wxEVT_SPIN_DOWN);
    EXPECT_EQ(text(SynthesisField::Slot), "07");
    test::SettleWx(200);
    // Every value read is whole in its field at the toolkit's font, and no control covers another.
    EXPECT_EQ(test::LayoutFaultText(test::LayoutFaults(bar)), "");

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "synthesis-page.png", error)) << error;
    model.SetSession(nullptr);
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace
