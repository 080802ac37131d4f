// The Wyx cores' run control on the debug bar: the program combo the session start fills, the
// program named by its selection, the bar's hooks and commits reaching the control, and the
// selection of a core.
#include "debugviews/DebugBarWyxCores.h"

#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(DebugBarWyxCores, ProgramComboAndCoreSelection) {
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers(clock);
    ScriptedPrompt prompt;
    DebugBarModel bar({shell, prompt, timers});
    DebugBarWyxCores cores(bar, prompt);
    EXPECT_EQ(bar.WyxControl(), &cores.Control());
    EXPECT_TRUE(static_cast<bool>(bar.Hooks().updateWyxCoreStates));

    bar.Store().SetProgram("ALGO", "", 0, 0, -1, 0);
    bar.Store().SetProgram("MIX", "", 0, 0, 4, 0x77);
    bar.Store().Slot(1).SetState(wyx::WyxCoreSlot::UnknownProgram);
    cores.Control().FillWyxProgramCombo();
    EXPECT_EQ(cores.ProgramComboText(), "<unassigned>");
    EXPECT_EQ(bar.Store().Slot(1).State(), wyx::WyxCoreSlot::NoProgram);
    cores.SelectProgramEntry(3);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), bar.Store().FindProgram("MIX"));
    cores.SelectProgramEntry(7);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), nullptr);

    // With nothing selected, choosing a core takes slot 0 and its program entry.
    bar.SelectWyxCore(-1);
    bar.Store().Slot(0).AttachProgram(bar.Store().FindProgram("ALGO"), nullptr);
    cores.Control().OnCoreSelChange();
    EXPECT_EQ(bar.SelectedWyxCore(), 0);
    EXPECT_EQ(cores.ProgramComboText(), "ALGO");
}

} // namespace
} // namespace qor
