// The debug bar's window made on first use: the model's own state (run state, flags, the chosen
// core) makes nothing; the first call that reaches for a control makes the window, and from then
// on the window holds what a window attached from the start holds after the same calls.
#include "debugviews/DebugBarViewOnDemand.h"

#include "common/ChipClasses.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debugviews/support/RecordingBarView.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor {
namespace {

struct ObservedBar {
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    ScriptedPrompt prompt;
    test::RecordingBarView view;
    DebugBarModel model{{shell, prompt, timers}};
};

TEST(DebugBarViewOnDemand, TheFirstControlCallMakesTheWindowWhichThenHoldsWhatADirectViewHolds) {
    CpuClass chip;
    chip.familyCode = 0xCFFF;
    chip.flags = 0x10;
    ObservedBar direct, late;
    direct.model.SetView(&direct.view);
    int asked = 0;
    DebugBarViewOnDemand onDemand([&]() -> DebugBarViewIf& {
        ++asked;
        return late.view;
    });
    late.model.SetView(&onDemand);
    // Neither window has a control 10124; each bar is asked through its model alone.
    direct.view.missing.insert(10124);
    late.view.missing.insert(10124);

    const std::function<void(ObservedBar&)> steps[] = {
        [&chip](ObservedBar& bar) {
            bar.shell.target.chipClass = &chip;
            bar.model.SetRunState(DebugBarModel::Halted);
            bar.model.kyvRegistersValid = true;
            bar.model.SelectWyxCore(0);
            bar.model.ShowStatus("Ready");
        },
        [](ObservedBar& bar) { bar.model.ResetDebugState(); },
        [](ObservedBar& bar) {
            bar.model.SetRunState(DebugBarModel::Halted);
            bar.model.kyvRegistersValid = true;
            bar.model.SelectWyxCore(0);
            bar.model.RefreshDisplay();
            bar.model.RememberStopTexts();
            bar.model.SetFieldText(10102, "0104");
            bar.model.SetFieldText(10124, "0001");
            bar.model.UpdateControlStates(0);
        },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i](direct);
        steps[i](late);
        if (i == 0) {
            EXPECT_EQ(asked, 0) << "the model's own state reached for the window";
        }
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(late.view.shown, direct.view.shown);
    EXPECT_EQ(late.view.enabled, direct.view.enabled);
    EXPECT_EQ(late.view.text, direct.view.text);
    EXPECT_EQ(late.view.colour, direct.view.colour);
    EXPECT_EQ(late.view.text.count(10124), 0u);
    EXPECT_FALSE(late.view.shown.empty());
    EXPECT_EQ(late.shell.calls, direct.shell.calls);
}

} // namespace
} // namespace qor
