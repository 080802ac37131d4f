// The Wyx cores: the successor decoding and the accumulator saturation as tables, the core
// combo's item text, and on the simulated target the register writes by injected instructions,
// loading a binary image, a step and a step whose line dies, which program each core holds, and
// Go up to a stop address.
#include "common/TargetProfile.h"
#include "debug/wyx/WyxCoreCombo.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debug/wyx/WyxDecoder.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingWyxViews.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace qor {
namespace {

using wyx::WyxCoreControl;
using wyx::WyxCoreSlot;
using Lines = std::vector<std::string>;

TEST(WyxCores, SaturateTable) {
    struct Case {
        uint64_t value;
        uint32_t word;
    };
    // The result is bits 24 to 47, rounded by bit 23 and clamped: 0x1800000 is 1 with bit 23 set,
    // which gives 2. The first value would round to 0x800000, a negative word, so it stays at the
    // maximum. The fourth is positive as a 64-bit number, yet bit 55 makes it count as negative.
    // The last has bit 55 clear and is negative through its upper bits, so neither sign test alone
    // would satisfy the table.
    const Case cases[] = {
        {0x00007FFFFF800000ull, 0x7FFFFF}, // no rounding past the largest value
        {0x0000000001800000ull, 0x000002}, // rounded up by bit 23
        {0x0001000000000000ull, 0x7FFFFF}, // too large
        {0x0080000000000000ull, 0x800000}, // bit 55: too small
        {0xFFFFFFFFFF000000ull, 0xFFFFFF}, // -1 in the top word, sign-extended
        {0xFF00000000000000ull, 0x800000}, // far below the range
    };
    for (const Case& c : cases)
        EXPECT_EQ(wyx::SaturateWyxAccumulator(static_cast<int64_t>(c.value)), c.word) << std::hex << c.value;
}

TEST(WyxCores, NextAddressTable) {
    wyx::WyxRegisters registers;
    registers.x.fill(0);
    registers.r.fill(0);
    // X1 and X2 add up to exactly 0x10000, the smallest sum that carries out of 16 bits. The two
    // row 3 cases depend on this edge.
    registers.x[1] = 0x8000;
    registers.x[2] = 0x8000;
    registers.x[3] = 0x0005;
    registers.statusA = 0x100;
    // Jump targets read from memory sit in the middle of the word: 0x004400 means address 0x44.
    // Address 0x105 is statusA's 0x100 plus the 5 in the low bits of the row 2 word.
    const auto memory = [](uint16_t address) -> uint32_t {
        return address == 0x20 ? 0x004400 : address == 0x105 ? 0x000300 : 0;
    };
    const wyx::WyxDecodeContext context{registers, memory, false};
    struct Case {
        uint32_t word;
        bool over;
        uint32_t next;
        const char* what;
    };
    const uint32_t pc = 0x40;
    // A word that does not branch, or a call that is stepped over, goes on at 0x41. Relative
    // branches count from there as well: row 3 adds 5 and reaches 0x46, while row 1 has 0x7F,
    // which is -1 in seven bits, and reaches 0x40. Row 1 branches because its constant, 5, equals
    // X3. In rows 12 and 13 the register number sits at bit 11 and bit 14, so 3 picks X3 with 5
    // and 1 picks X1 with 0x8000.
    const Case cases[] = {
        {0x300123, false, 0x123, "row 5 call into"},
        {0x300123, true, 0x41, "row 5 call over"},
        {0x30A840, false, 0x40, "jump to itself"},
        {0x30A855, false, 0x55, "jump"},
        {0x705605, false, 0x46, "row 3 c=6: 0x8000 + 0x8000 carries"},
        {0x705705, false, 0x41, "row 3 c=7: not below 0x10000"},
        {0xF74020, false, 0x44, "row 10 call through memory"},
        {0xF74020, true, 0x41, "row 10 over"},
        {0x306820, false, 0x44, "row 11 jump through memory"},
        {0x2005B8 | (3u << 11), false, 5, "row 12 call through X3"},
        {0x2005B8 | (3u << 11), true, 0x41, "row 12 over"},
        {0x2005B9 | (1u << 14), false, 0x8000, "row 13 jump through X1"},
        {0x860000 | (3u << 17) | (5u << 7) | 0x7F, false, 0x40, "row 1 x = m, back by one"},
        {0xC30005, false, 0x41, "row 2 memory word not equal: falls through"},
        {0x123456, false, 0x41, "anything else"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wyx::NextWyxAddress(c.word, pc, context, c.over), c.next) << c.what;
}

TEST(WyxCores, ComboItemText) {
    wyx::WyxBreakpointStore store;
    store.SetProgram("ALGO", "", 0, 0, -1, 0);
    WyxCoreSlot& slot = store.Slot(0);
    slot.SetState(WyxCoreSlot::NoProgram);
    // Slots count down from the top core: slot 0 is 63 or 83Fh, slot 4 is 59 or 83Bh. A core
    // without a program gets no name after the number.
    EXPECT_EQ(wyx::WyxCoreItemText(0, 16, &slot), "#63 (83Fh)");
    slot.SetState(WyxCoreSlot::UnknownProgram);
    EXPECT_EQ(wyx::WyxCoreItemText(0, 16, &slot), "#63 (83Fh, <unknown>)");
    // Attaching a program is enough to replace the unknown state in the text; no SetState follows.
    slot.AttachProgram(store.FindProgram("ALGO"), nullptr);
    EXPECT_EQ(wyx::WyxCoreItemText(0, 16, &slot), "#63 (83Fh, ALGO)");
    // Slot 4 is past the end when there are four cores, slots 0 to 3. The backslashes keep the
    // question marks and the bracket from being read as a trigraph.
    EXPECT_EQ(wyx::WyxCoreItemText(4, 4, &store.Slot(4)), "#59 (83Bh, ?\?\?)");
    // Skips the nine characters of number and address, so the test does not fix what they are for
    // a slot that does not exist.
    EXPECT_EQ(wyx::WyxCoreItemText(-1, 4, nullptr).substr(9), ", ?\?\?)");
    EXPECT_EQ(wyx::WyxCoreStateColour(3), 0xFF00FFu);
    EXPECT_EQ(wyx::WyxCoreStateColour(-1), wyx::WyxStockGrey);
}

// Core 63 (slot 0) of a QORC242 halted at a break at 0x10, running the program ALGO, with known
// scratch words 4-7 and known words at 0x10 and 0x11.
class WyxCoresOnKyvSim : public ::testing::Test {
protected:
    // Members are built in the order they are declared: prompt comes out of target, and control is
    // given store, views and prompt. Moving control or prompt further up would hand over objects
    // that are not yet built.
    test::HaltedTarget target{"QORC242"};
    wyx::WyxBreakpointStore store;
    test::RecordingWyxViews views;
    test::TablePositions positions;
    ScriptedPrompt& prompt = target.sim.Prompt();
    WyxCoreControl control{store, views, prompt};

    void SetUp() override {
        ASSERT_TRUE(target.ok);
        // The -1 stands where SIG has the address of its identification word, so ALGO cannot be
        // recognised from core memory and has to be attached by hand.
        store.SetProgram("ALGO", "", 0, 0, -1, 0);
        views.programEntries = {"<unassigned>", "<unknown>", "ALGO"};
        views.programText = "ALGO";
        control.SetSession(&target.Access(), wyx::WyxChip{16, true, false, false});
        control.SetPositions(&positions);
    }

    // Sets up the simulated core first and the slot second, since ReadRegisters takes its values
    // from the target. The program counter is stored shifted left by eight bits, 0x10 as 1000, and
    // the check at the end proves that it is read back correctly. Words 0x10 and 0x11 are
    // rewritten on each call, so a test that wants other contents there has to write them
    // afterwards.
    void HaltAt(uint32_t pc, uint32_t base = 0) {
        for (const std::string& command : std::vector<std::string>{
                 "set-dsp 83F0004 111111", "set-dsp 83F0005 222222", "set-dsp 83F0006 333333", "set-dsp 83F0007 444444",
                 "set-dsp 83F0010 0A0B0C", "set-dsp 83F0011 0D0E0F", "set-wyx-status 3F 100",
                 "set-wyx-break 3F E0 " + Hex(pc << 8), "set-wyx-break 3F F0 " + Hex(base)})
            ASSERT_EQ(target.Ask(command), "ok") << command;
        WyxCoreSlot& slot = Slot();
        slot.AttachProgram(store.FindProgram("ALGO"), &target.Access());
        slot.SetState(WyxCoreSlot::AtBreak);
        ASSERT_TRUE(slot.ReadRegisters(target.Access()));
        ASSERT_EQ(slot.registers.pc, pc);
    }
    WyxCoreSlot& Slot() { return store.Slot(0); }
    static std::string Hex(uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }
    // Core memory is addressed with the core in the upper half: word 0x10 of core 83F is 83F0010.
    std::string Words(uint32_t address, int count) {
        return target.Dump("dsp " + Hex((0x83Fu << 16) | address) + " " + Hex(static_cast<uint32_t>(count)));
    }
    // The instructions injected, in order: what was written into word 6.
    Lines Injected() {
        target.sim.Settle();
        Lines words;
        // The prefix is 21 characters long, so the six digits of the value start at index 21.
        // Writes of 333333 are taken as the scratch word being restored, so a test must not inject
        // that value.
        for (const std::string& line : target.sim.Transcript()) {
            // Word 6 holds 333333 between the injections.
            if (line.rfind("WDsp a=0006 b=083F v=", 0) == 0 && line.substr(21, 6) != "333333")
                words.push_back(line.substr(21, 6));
        }
        return words;
    }
};

TEST_F(WyxCoresOnKyvSim, XRegisterWriteInjectsAndRestoresTheScratchWords) {
    HaltAt(0x10);
    ASSERT_TRUE(control.SetWyxXRegister(Slot(), 3, 0x1234));
    // The value travels in the instruction itself, in its low 16 bits, so one injection will do.
    EXPECT_EQ(Injected(), (Lines{"F61234"}));
    EXPECT_EQ(Slot().registers.x[3], 0x1234u);
    EXPECT_EQ(Slot().registers.pc, 0x10u);
    EXPECT_EQ(Words(4, 4), "111111 222222 333333 444444");
    EXPECT_EQ(Words(0x10, 1), "0A0B0C");
    // Nothing is left to restore: the scratch words were put back during the call, not merely
    // noted for later.
    EXPECT_EQ(control.PendingWords(), 0u);
}

TEST_F(WyxCoresOnKyvSim, RRegisterWriteClearsAndRestoresBase) {
    HaltAt(0x10, 0x40);
    ASSERT_EQ(Slot().registers.statusA, 0x40u);
    ASSERT_TRUE(control.SetWyxRRegister(Slot(), 2, 0xABCDEF));
    // The value is read from scratch word 4, which is reached only with the base at 0. So the base
    // is set to 0, R2 is loaded, and the base is set back to 0x40. Leaving out the last step would
    // change the program's own addressing.
    EXPECT_EQ(Injected(), (Lines{"312000", "002004", "312040"}));
    EXPECT_EQ(Slot().registers.r[2], 0xABCDEF);
    EXPECT_EQ(Slot().registers.statusA, 0x40u);
    EXPECT_EQ(Words(4, 4), "111111 222222 333333 444444");
}

TEST_F(WyxCoresOnKyvSim, RRegisterWriteWithBaseZeroInjectsOnce) {
    HaltAt(0x10, 0);
    ASSERT_TRUE(control.SetWyxRRegister(Slot(), 2, 0x123));
    // With the base at 0 already, both base instructions fall away and the load remains.
    EXPECT_EQ(Injected(), (Lines{"002004"}));
    EXPECT_EQ(Slot().registers.r[2], 0x123);
}

TEST_F(WyxCoresOnKyvSim, AccumulatorWriteOnAPlainQorcCoreTakesTheTopBits) {
    HaltAt(0x10, 0);
    ASSERT_TRUE(control.CommitWyxAccumulator(Slot(), 6, 0x123456));
    EXPECT_EQ(Injected(), (Lines{"008804"}));
    EXPECT_EQ(Slot().registers.r[6], 0x123456);
}

TEST_F(WyxCoresOnKyvSim, AWriteOnACoreNotAtABreakInjectsNothing) {
    HaltAt(0x10);
    // Only the slot's state changes; the simulated core is still halted. The refusal therefore
    // rests on the slot.
    Slot().SetState(WyxCoreSlot::Running);
    EXPECT_FALSE(control.SetWyxBase(Slot(), 0x40));
    EXPECT_TRUE(Injected().empty());
}

TEST_F(WyxCoresOnKyvSim, LoadWritesThreeBytesPerWordAndHaltsTheCoreAtZero) {
    struct Case {
        std::string bytes;
        int32_t offset, length;
        std::string words;
    };
    // Offset and length count 16-bit words, while a core word takes three bytes, lowest first.
    // Offset 1 skips the two EE bytes, and 01 02 03 become 030201. The fifth word dumped lies
    // behind both images and must stay zero.
    const Case cases[] = {
        // A 6-word image behind one word of something else: 12 bytes, 4 core words.
        {std::string("\xEE\xEE\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 14), 1, 6,
         "030201 060504 090807 0C0B0A 000000"},
        // 7 bytes where 4 words were named: the third word is zero-filled, nothing past the file.
        {std::string("\x01\x02\x03\x04\x05\x06\x07", 7), 0, 4, "030201 060504 000007 000000 000000"},
    };
    for (const Case& c : cases) {
        // Each case gets its own target, so words loaded by the first cannot hide a gap in the
        // second.
        test::HaltedTarget fresh("QORC242");
        ASSERT_TRUE(fresh.ok);
        wyx::WyxBreakpointStore freshStore;
        freshStore.SetProgram("ALGO", "", 0, 0, -1, 0);
        WyxCoreControl load(freshStore, views, fresh.sim.Prompt());
        load.SetSession(&fresh.Access(), wyx::WyxChip{16, true, false, false});
        positions.images["ALGO"] = {c.offset, c.length};
        load.SetPositions(&positions);
        const std::string file = test::ScratchFolder() + "/algo.bin";
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before OnWyxLoad opens the file.
        std::ofstream(file, std::ios::binary) << c.bytes;
        load.SetBinaryFile(file);

        load.OnWyxLoad();
        EXPECT_EQ(fresh.Dump("dsp 83F0000 5"), c.words);
        EXPECT_EQ(freshStore.Slot(0).Program(), freshStore.FindProgram("ALGO"));
        EXPECT_EQ(freshStore.Slot(0).State(), WyxCoreSlot::AtBreak);
        EXPECT_EQ(freshStore.Slot(0).registers.pc, 0u);
        EXPECT_TRUE(fresh.sim.Prompt().Messages().empty());
    }
}

TEST_F(WyxCoresOnKyvSim, AMissingBinaryFileIsReported) {
    // The image's position is known, so the missing file is the one thing that can stop this load.
    positions.images["ALGO"] = {0, 3};
    control.SetBinaryFile(test::ScratchFolder() + "/none.bin");
    control.OnWyxLoad();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot find binary file " + test::ScratchFolder() + "/none.bin");
    EXPECT_EQ(Words(0, 1), "000000");
}

TEST_F(WyxCoresOnKyvSim, AStepStopsAtTheNextWordAndTakesItsBreakAway) {
    HaltAt(0x10);
    control.StepWyx(false, false, false);
    EXPECT_EQ(Slot().registers.pc, 0x11u);
    EXPECT_EQ(Slot().State(), WyxCoreSlot::AtBreak);
    // The step runs to a temporary break at 0x11, the word after 0x10. Both words must read as
    // before, or the break would stay in the program.
    EXPECT_EQ(Words(0x10, 2), "0A0B0C 0D0E0F");
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(WyxCoresOnKyvSim, AStepOnAJumpToItselfIsRefused) {
    ASSERT_EQ(target.Ask("set-dsp 83F0010 30A810"), "ok");
    HaltAt(0x10);
    // HaltAt has just written 0A0B0C to 0x10, so the jump has to be put there again. Its low bits
    // hold the target, 0x10, which is its own address.
    ASSERT_EQ(target.Ask("set-dsp 83F0010 30A810"), "ok");
    control.StepWyx(false, false, false);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, WyxCoreControl::JumpToSelfText);
    // Word 0x11 is unchanged: the step was refused and no break is left behind.
    EXPECT_EQ(Words(0x11, 1), "0D0E0F");
}

// The line dies at each command of the step in turn (reading the word, planting the break,
// starting the core, waiting, reading the registers): once the line is back the temporary break
// is gone from the core.
TEST(WyxCoresDeadLine, AFailedStepLeavesNoTemporaryBreak) {
    for (int command = 2; command <= 5; ++command) {
        test::HaltedTarget t("QORC242");
        ASSERT_TRUE(t.ok);
        wyx::WyxBreakpointStore store;
        store.SetProgram("ALGO", "", 0, 0, -1, 0);
        test::RecordingWyxViews views;
        views.programText = "ALGO";
        WyxCoreControl control(store, views, t.sim.Prompt());
        control.SetSession(&t.Access(), wyx::WyxChip{16, true, false, false});
        for (const char* setup :
             {"set-dsp 83F0010 0A0B0C", "set-dsp 83F0011 0D0E0F", "set-wyx-status 3F 100", "set-wyx-break 3F E0 1000"})
            ASSERT_EQ(t.Ask(setup), "ok");
        // The slot is read while the line still works; the fault is armed after that, so that the
        // count covers the commands of the step.
        WyxCoreSlot& slot = store.Slot(0);
        slot.AttachProgram(store.FindProgram("ALGO"), &t.Access());
        slot.SetState(WyxCoreSlot::AtBreak);
        ASSERT_TRUE(slot.ReadRegisters(t.Access()));

        ASSERT_EQ(t.Ask("fault dead cmd " + std::to_string(command)), "ok");
        control.StepWyx(false, false, false);
        bool failed = false;
        for (const auto& shown : t.sim.Prompt().Messages())
            failed = failed || shown.text == WyxCoreControl::StepFailedText;
        // Up to the wait the step itself fails; later the core has halted and only the reads
        // after it are lost.
        EXPECT_EQ(failed, command <= 4) << command;
        EXPECT_FALSE(t.Link().Linked()) << command;

        ASSERT_EQ(t.Ask("fault clear"), "ok");
        // Clearing the fault does not bring the link back by itself, so the test marks the session
        // as linked before it asks for the words to be restored.
        t.Link().Session().linked = true;
        // Has to succeed in every round, also in those where the line died before a break was
        // planted.
        EXPECT_TRUE(control.RestorePendingWords()) << command;
        EXPECT_EQ(t.Dump("dsp 83F0010 2"), "0A0B0C 0D0E0F") << command;
    }
}

TEST_F(WyxCoresOnKyvSim, CoreStatesFollowTheIdentificationWords) {
    // SIG is recognised by the value 0x00ABCD at word 5, which the next lines put into core 83E,
    // slot 1.
    store.SetProgram("SIG", "", 0, 0, 5, 0x00ABCD);
    for (const char* setup : {"set-dsp 83E0005 00ABCD", "set-wyx-status 3E 100", "set-dsp 83D0003 000001"})
        ASSERT_EQ(target.Ask(setup), "ok");
    views.selectedSlot = 1;
    // Replaces the session of SetUp and cuts the chip down to four cores, so slots 0 to 3 are the
    // ones looked at.
    control.SetSession(&target.Access(), wyx::WyxChip{4, true, false, false});
    control.FillWyxProgramCombo();
    control.UpdateWyxCoreStates();
    // Slots 0 and 3 have empty memory and count as having no program. Slot 2 has a non-zero word
    // but no matching identification, which makes it unknown.
    EXPECT_EQ(store.Slot(0).State(), WyxCoreSlot::NoProgram);
    EXPECT_EQ(store.Slot(1).Program(), store.FindProgram("SIG"));
    EXPECT_EQ(store.Slot(1).State(), WyxCoreSlot::AtBreak);
    EXPECT_EQ(store.Slot(2).State(), WyxCoreSlot::UnknownProgram);
    EXPECT_EQ(store.Slot(3).State(), WyxCoreSlot::NoProgram);
    // The text was ALGO after SetUp and follows the selected slot, 1.
    EXPECT_EQ(views.programText, "SIG");
    EXPECT_TRUE(views.Called("FillWyxCoreCombo"));
    EXPECT_EQ(wyx::WyxCoreItemText(2, 4, &store.Slot(2)), "#61 (83Dh, <unknown>)");
}

TEST_F(WyxCoresOnKyvSim, GoRunsTheCoreToAStopAddress) {
    HaltAt(0x10);
    ASSERT_EQ(target.Ask("set-wyx-stop 3F 14"), "ok");
    control.GoWyx();
    // GoWyx returns without waiting: the slot is marked as running and the poll is started, so the
    // halt at 0x14 has to be awaited separately.
    EXPECT_EQ(Slot().State(), WyxCoreSlot::Running);
    EXPECT_TRUE(views.Called("StartPoll"));
    // Takes the core number, 63, and not the slot, 0.
    const uint32_t status = target.Access().WaitWyxBreak(1, 63);
    EXPECT_NE(status & WyxCoreControl::HaltedAtBreak, 0u);
    ASSERT_TRUE(Slot().ReadRegisters(target.Access()));
    EXPECT_EQ(Slot().registers.pc, 0x14u);
}

} // namespace
} // namespace qor
