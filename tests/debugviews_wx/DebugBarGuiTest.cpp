// The Wyx debug bar on a real display, once for a QORCxxx and once for a QORBxxx profile: the
// pages each chip shows (the QORCxxx-only fields hidden on the other), a changed field in red,
// the enable rules, and a picture of each; its icon buttons drawn as icons, and the bar
// scrolling in a pane smaller than itself.
#include "LayoutCheck.h"
#include "WxTestApp.h"

#include "tests/debugviews_wx/support/DebugBarWindow.h"

#include "debugviews/RegisterFormat.h"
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
    model.RememberStopTexts();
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

// At the toolkit's default font every field holds its widest value whole: the unknown value in
// the hex fields, every bounded format of each register field at its most negative value (Float
// runs to forty digits and scrolls), a Kyv pair in its pair look; nothing covers anything.
TEST_P(DebugBarGui, EveryValueFitsItsField) {
    QOR_REQUIRE_WX();
    const std::string chip = GetParam();
    test::DebugBarWindow window(chip, "Qorlan " + chip + " values");
    ASSERT_TRUE(window.parsed);
    DebugBarModel& model = *window.model;
    CDebugWyx* bar = window.bar;
    window.frame->Show();
    test::SettleWx(100);
    window.frame->SetClientSize(bar->GetVirtualSize());
    model.ResetDebugState();
    model.SetRunState(DebugBarModel::Halted);
    model.kyvRegistersValid = true;
    model.UpdateControlStates(0);

    const std::string unknown = "????????";
    for (int id : {10102, 10123, 10124, 10125, 10126, 10127, 10320})
        model.SetFieldText(id, unknown);
    model.SetFieldText(10318, "B:" + unknown);
    for (int id = 10202; id <= 10230; ++id)
        if (dynamic_cast<wxTextCtrl*>(bar->Control(id)))
            model.SetFieldText(id, unknown);
    test::SettleWx(100);
    EXPECT_EQ(test::LayoutFaultText(test::LayoutFaults(bar)), "") << "unknown values";

    std::vector<QorDebugEdit*> fields;
    for (int id = 10100; id < 10400; ++id)
        if (auto* field = dynamic_cast<QorDebugEdit*>(bar->Control(id)); field && field->IsShown())
            if (field->Field().Kind() != RegisterFieldKind::Hex)
                fields.push_back(field);
    ASSERT_FALSE(fields.empty());
    for (int format : {RegisterFormatId::Hex, RegisterFormatId::Decimal, RegisterFormatId::FixedKyv, 5, 6, 7, 8}) {
        for (QorDebugEdit* field : fields) {
            bool offered = false;
            for (const RegisterMenuItem& item : field->Field().FormatMenu(5))
                offered = offered || item.value == format;
            field->SetFormat(offered ? format : RegisterFormatId::Hex);
            const int width = field->Field().Width();
            field->SetValue(format == RegisterFormatId::Hex ? ~0ull >> (64 - width) : 1ull << (width - 1));
        }
        test::SettleWx(50);
        EXPECT_EQ(test::LayoutFaultText(test::LayoutFaults(bar)), "") << "format " << format;
    }
    // R0 and R1 as one 32-bit register, in decimal.
    auto* r0 = dynamic_cast<QorDebugEdit*>(bar->Control(10103));
    ASSERT_NE(r0, nullptr);
    r0->SetFormat(RegisterFormatId::Decimal);
    r0->SetFormat(RegisterFormatId::DoubleRegister);
    r0->SetValue(0x8000);
    dynamic_cast<QorDebugKyvEditReven*>(r0)->SetPartnerValue(0x8000);
    test::SettleWx(50);
    EXPECT_FALSE(bar->Control(10104)->IsShown());
    EXPECT_EQ(r0->GetValue(), "-2147450880");
    EXPECT_EQ(test::LayoutFaultText(test::LayoutFaults(bar)), "") << "pair look";
    test::SettleWx(300);

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(window.frame, test::ScratchRoot() + "debug-bar-values-" + chip + ".png", error))
        << error;
    window.frame->Destroy();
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
