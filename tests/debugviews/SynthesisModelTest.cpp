// The synthesis page's model over the simulated QORA430's DSP words: reading a slot, the
// encodings and range checks of the edits, and the moves between slots.
#include "debugviews/SynthesisModel.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using namespace SynthesisField;

struct Page {
    test::HaltedTarget t{"QORA430"};
    std::unique_ptr<SynthesisModel> model;
    Page() {
        if (t.ok)
            model = std::make_unique<SynthesisModel>(t.Access(), false);
    }
    size_t Writes() {
        const auto lines = t.sim.Transcript();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("WDsp", 0) == 0; }));
    }
    // A DSP word of the QORA430 (its 32 bits, high half first).
    void Set(uint32_t address, uint32_t value) {
        char command[64];
        std::snprintf(command, sizeof command, "set-dsp %X %X", address, value);
        ASSERT_EQ(t.Ask(command), "ok");
    }
};

TEST(SynthesisModel, ASlotIsReadFromItsDspWords) {
    Page p;
    ASSERT_TRUE(p.model);
    const uint32_t a = 4 * 2;
    p.Set(a, 0x12345670);             // MA1 first word: high 0x1234, low 0x567
    p.Set(a + 2, 0xFFFF0010);         // second word: high 0xFFFF, low 0x001
    p.Set(a + 0x100 + 1, 0xABCDEF10); // MA2 row 1
    p.Set(a + 0x300 + 3, 0x77770000); // MX row 3
    p.Set(a + 0x400 + 3, 0xABC00000); // MY row 3
    p.Set(a + 0x500, (0x1Fu * 256 + 0x80 + 0x40 + 0x2A) << 16);
    p.model->OnSlotSelChange("02");
    const SynthesisValues& v = p.model->Values();
    EXPECT_EQ(v.ma1High[0], 0x1234u);
    EXPECT_EQ(v.ma1Low[0], 0x567u);
    EXPECT_EQ(v.ma1High[1], 0xFFFFu);
    EXPECT_EQ(v.ma1Low[1], 0x001u);
    EXPECT_EQ(v.ma2[1], 0xABCDEF1u);
    EXPECT_EQ(v.mx[3], 0x7777u);
    EXPECT_EQ(v.my[3], 0xABCu);
    EXPECT_EQ(v.alg, 0x1Fu);
    EXPECT_TRUE(v.idl);
    EXPECT_TRUE(v.jnd);
    EXPECT_EQ(v.next, 0x2Au);
}

// The link reaches no synthesis memory on a QORBxxx chip: its answer is no value of a slot, and
// the page shows every value as unknown rather than the answer's digits.
TEST(SynthesisModel, AChipWhoseSynthesisMemoryTheLinkCannotReadLeavesTheValuesUnknown) {
    test::HaltedTarget t{"QORB620"};
    ASSERT_TRUE(t.ok);
    SynthesisModel model(t.Access(), false);
    model.ReadSynthesisSlot();
    const SynthesisValues& v = model.Values();
    EXPECT_EQ(v.ma1High[0], UnknownValue);
    EXPECT_EQ(v.ma1Low[0], UnknownValue);
    EXPECT_EQ(v.ma2[0], UnknownValue);
    EXPECT_EQ(v.mx[0], UnknownValue);
    EXPECT_EQ(v.my[0], UnknownValue);
    EXPECT_EQ(v.alg, UnknownValue);
}

TEST(SynthesisModel, EditsWriteTheirEncodingsAndRefuseWhatDoesNotFit) {
    Page p;
    ASSERT_TRUE(p.model);
    p.model->OnSlotSelChange("01");
    EXPECT_TRUE(p.model->CommitField(MbFirst + 2, "FEDCBA9"));
    EXPECT_EQ(p.t.Dump("dsp 206"), "FEDCBA90");
    EXPECT_EQ(p.model->Values().mb[2], 0xFEDCBA9u);
    EXPECT_TRUE(p.model->CommitField(MyFirst, "ABC"));
    EXPECT_EQ(p.t.Dump("dsp 404"), "ABC00000");
    EXPECT_TRUE(p.model->CommitField(Ma1HighSecond, "BEEF"));
    EXPECT_EQ(p.t.Dump("dsp 7"), "BEEF0000");
    EXPECT_TRUE(p.model->CommitControl(Next, "1F", "3F", true, false));
    EXPECT_EQ(p.t.Dump("dsp 504"), "1FBF0000");
    EXPECT_EQ(p.model->Values().next, 0x3Fu);
    EXPECT_TRUE(p.model->Values().idl);
    const size_t writes = p.Writes();

    // Out of range: MX above 16 bits, ALG above 31; unchanged values; texts that are no number.
    EXPECT_FALSE(p.model->CommitField(MxFirst, "10000"));
    EXPECT_FALSE(p.model->CommitControl(Alg, "20", "3F", true, false));
    EXPECT_FALSE(p.model->CommitField(MbFirst + 2, "FEDCBA9"));
    EXPECT_EQ(p.model->RefusedField(), 0);
    EXPECT_FALSE(p.model->CommitField(Ma2First, "12G4"));
    EXPECT_EQ(p.model->RefusedField(), Ma2First);
    EXPECT_FALSE(p.model->CommitField(MxFirst, ""));
    EXPECT_EQ(p.model->RefusedField(), MxFirst);
    EXPECT_FALSE(p.model->CommitControl(Alg, "x", "3F", false, false));
    EXPECT_EQ(p.model->RefusedField(), Alg);
    EXPECT_EQ(p.Writes(), writes);
}

TEST(SynthesisModel, SlotsMoveByChainSpinAndLink) {
    Page p;
    ASSERT_TRUE(p.model);
    // 5 -> 9 -> 5.
    p.Set(4 * 5 + 0x500, 9u << 16);
    p.Set(4 * 9 + 0x500, 5u << 16);
    p.model->OnSlotSelChange("05");
    EXPECT_EQ(p.model->FillSlotCombo(), (std::vector<std::string>{"05", "09"}));
    p.model->OnLinkSlot();
    EXPECT_EQ(p.model->CurrentSlot(), 9);
    p.model->OnSlotKillFocus("3F");
    EXPECT_EQ(p.model->CurrentSlot(), 63);
    p.model->OnSlotSpin(-1);
    EXPECT_EQ(p.model->CurrentSlot(), 0);
    p.model->OnSlotSpin(1);
    EXPECT_EQ(p.model->CurrentSlot(), 63);
    // A slot beyond the page and a text that is no number leave the slot as it is.
    p.model->OnSlotKillFocus("40");
    p.model->OnSlotKillFocus("zz");
    EXPECT_FALSE(p.model->CommitField(Slot, "41"));
    EXPECT_EQ(p.model->CurrentSlot(), 63);
    EXPECT_FALSE(p.model->CommitField(Slot, "7"));
    EXPECT_EQ(p.model->CurrentSlot(), 7);
}

} // namespace
} // namespace qor
