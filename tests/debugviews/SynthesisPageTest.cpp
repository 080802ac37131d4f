// The synthesis page of the debug bar over the simulated QORA430: what the page reads is drawn
// in the bar's fields, a field or check box writes the slot, a refused text writes nothing and
// shows the stored value in the error colour, and without a session nothing is read.
#include "debugviews/SynthesisPage.h"

#include "debugviews/DebugBarModel.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debugviews/support/RecordingBarView.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using namespace SynthesisField;

struct PageRig {
    test::HaltedTarget t{"QORA430"};
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    ScriptedPrompt prompt;
    test::RecordingBarView view;
    DebugBarModel bar{{shell, prompt, timers}};
    SynthesisPage page{bar, view};
    PageRig() {
        bar.SetView(&view);
        if (t.ok)
            bar.SetSession(&t.Access());
    }
    void Set(uint32_t address, uint32_t value) {
        char command[64];
        std::snprintf(command, sizeof command, "set-dsp %X %X", address, value);
        ASSERT_EQ(t.Ask(command), "ok");
    }
    size_t Writes() {
        const auto lines = t.sim.Transcript();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("WDsp", 0) == 0; }));
    }
};

TEST(SynthesisPage, TheSlotReadIsDrawnAndEditsWriteIt) {
    PageRig p;
    ASSERT_TRUE(p.t.ok);
    p.Set(4 * 2, 0x12345670);
    p.Set(4 * 2 + 0x300 + 1, 0x77770000);
    p.Set(4 * 2 + 0x500, (0x05u * 256 + 0x09) << 16);
    p.page.OnSlotSelChange("02");
    EXPECT_EQ(p.view.text[Ma1HighFirst], "1234");
    EXPECT_EQ(p.view.text[Ma1LowFirst], "567");
    EXPECT_EQ(p.view.text[MxFirst + 1], "7777");
    EXPECT_EQ(p.view.text[Alg], "05");
    EXPECT_EQ(p.view.text[Next], "09");
    EXPECT_EQ(p.view.text[Slot], "02");
    EXPECT_FALSE(p.view.checked[Idl]);

    p.view.text[MxFirst + 1] = "ABCD";
    p.page.CommitSynthesisField(MxFirst + 1);
    EXPECT_EQ(p.t.Dump("dsp 309"), "ABCD0000");
    EXPECT_EQ(p.view.text[MxFirst + 1], "ABCD");
    // IDL clicked on: the control word keeps ALG and the next slot.
    p.page.CommitSynthesisCheck(Idl, true);
    EXPECT_EQ(p.t.Dump("dsp 508"), "5890000");
    EXPECT_TRUE(p.view.checked[Idl]);

    // A text that is no number writes nothing and shows the stored value in red.
    const size_t writes = p.Writes();
    p.view.text[MxFirst + 1] = "xyz";
    p.page.CommitSynthesisField(MxFirst + 1);
    EXPECT_EQ(p.Writes(), writes);
    EXPECT_EQ(p.view.text[MxFirst + 1], "ABCD");
    EXPECT_EQ(p.view.colour[MxFirst + 1], DebugBarModel::Red);

    // LNK follows the next slot; the spin wraps.
    p.page.OnLinkSlot();
    EXPECT_EQ(p.view.text[Slot], "09");
    p.view.text[Slot] = "3F";
    p.page.OnSlotKillFocus();
    p.page.OnSlotSpin(-1);
    EXPECT_EQ(p.view.text[Slot], "00");
}

TEST(SynthesisPage, WithoutASessionNothingIsRead) {
    PageRig p;
    ASSERT_TRUE(p.t.ok);
    p.bar.SetSession(nullptr);
    p.page.ReadSynthesisSlot();
    p.page.OnSlotSpin(-1);
    EXPECT_TRUE(p.page.FillSlotCombo().empty());
    EXPECT_EQ(p.Writes(), 0u);
    EXPECT_TRUE(p.view.text.empty());
}

} // namespace
} // namespace qor
