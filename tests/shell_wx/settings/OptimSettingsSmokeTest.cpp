// The C Optimization settings dialog on a real display, opened directly as the optimiser
// service opens it: Set All and Clear All touch exactly the fifteen pass boxes, the hidden
// scopes stay hidden, Cancel changes nothing and OK makes the level the custom one.
#include "WxTestApp.h"

#include "shell/wx/settings/COptimDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

using namespace qor;

namespace {

// Drives a dialog whose opening call returns only once it has closed. WhenShown therefore queues
// the clicks first, and the dialog's own event loop runs them while RunOptimiserDialog is waiting.
// Each queued step must end with Cancel or OK, or that call would not come back. The same options
// go through both rounds, so the second starts from what Cancel left.
COptimDialog* OpenOptimDialog() {
    // A closed dialog can stay in this list until wx deletes it, so only a shown one counts.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<COptimDialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

void Click(COptimDialog* dialog, uint32_t id) {
    // Sent to the button itself; as a command event it climbs to the dialog if the button does not
    // handle it.
    wxCommandEvent click(wxEVT_BUTTON, static_cast<int>(id));
    click.SetEventObject(dialog->Item(id));
    dialog->Item(id)->GetEventHandler()->ProcessEvent(click);
}

bool Checked(COptimDialog* dialog, uint32_t id) {
    auto* box = wxDynamicCast(dialog->Item(id), wxCheckBox);
    // A missing or different control records a failure and reads as unchecked instead of crashing.
    EXPECT_NE(box, nullptr) << id;
    return box && box->GetValue();
}

void WhenShown(const std::function<void(COptimDialog*)>& drive) {
    // Copies drive, because the caller's temporary is gone by the time the queued call runs.
    wxTheApp->CallAfter([drive] {
        COptimDialog* dialog = OpenOptimDialog();
        ASSERT_NE(dialog, nullptr);
        drive(dialog);
    });
}

// The ids have gaps: 1328 to 1330, 1332 to 1337 and 1356 to 1361.
const std::set<uint32_t> PassBoxes{1328, 1329, 1330, 1332, 1333, 1334, 1335, 1336,
                                   1337, 1356, 1357, 1358, 1359, 1360, 1361};

} // namespace

TEST(OptimSettingsSmoke, SetAllClearAllAndOk) {
    QOR_REQUIRE_WX();
    OptimOptions options;
    options.xpush = 0;
    options.showOriginalCode = 1;
    options.byContent = 0;
    options.generateReport = 1;
    const OptimOptions before = options;
    WxOptimiserService service(nullptr);

    WhenShown([](COptimDialog* dialog) {
        EXPECT_EQ(dialog->Error(), "");
        EXPECT_EQ(dialog->GetTitle(), "C Optimization settings (Alpha test only)");
        // Makes a change first, so the comparison after Cancel has something to catch.
        Click(dialog, OptimSettingsForm::IdClearAll);
        Click(dialog, QorDialog::IdCancel);
    });
    EXPECT_FALSE(service.RunOptimiserDialog(options));
    EXPECT_EQ(options, before);

    WhenShown([](COptimDialog* dialog) {
        EXPECT_FALSE(Checked(dialog, 1334));
        EXPECT_FALSE(dialog->Item(1345)->IsShown());
        EXPECT_FALSE(dialog->Item(1001)->IsShown());
        auto* function = wxDynamicCast(dialog->Item(1344), wxRadioButton);
        ASSERT_NE(function, nullptr);
        EXPECT_TRUE(function->GetValue());

        Click(dialog, OptimSettingsForm::IdSetAll);
        for (uint32_t id : PassBoxes)
            EXPECT_TRUE(Checked(dialog, id)) << id;
        Click(dialog, OptimSettingsForm::IdClearAll);
        for (uint32_t id : PassBoxes)
            EXPECT_FALSE(Checked(dialog, id)) << id;
        // These three boxes are outside PassBoxes and keep their state through both buttons.
        EXPECT_TRUE(Checked(dialog, 1339));
        EXPECT_FALSE(Checked(dialog, 1340));
        EXPECT_TRUE(Checked(dialog, 1342));
        // The only pass set after Clear All, so cleanup2 must return as 1 while patternMatch and
        // unreachableCode return as 0.
        wxDynamicCast(dialog->Item(1359), wxCheckBox)->SetValue(true);
        Click(dialog, QorDialog::IdOk);
    });
    EXPECT_TRUE(service.RunOptimiserDialog(options));
    EXPECT_EQ(options.level, CustomOptimLevel);
    EXPECT_EQ(options.enabled, 1);
    EXPECT_EQ(options.cleanup2, 1);
    EXPECT_EQ(options.patternMatch, 0);
    EXPECT_EQ(options.unreachableCode, 0);
    EXPECT_EQ(options.scope, 1);
    EXPECT_EQ(options.generateReport, 1);
    EXPECT_EQ(options.showOriginalCode, 1);
}
