// Loading the selected Wyx program from the Kyv image in target memory into the selected Wyx core:
// the core's status read and reset, three bytes of Kyv words to each 24-bit Wyx word (the last
// one zero-filled), the refusals, and showing the core's position afterwards.
#include "tests/debug/support/DebuggerCommandRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// This is the word address of the first image word, and word i of the image lies at ImageStart +
// i, so ImageStart + 1 is the second word.
constexpr uint32_t ImageStart = 0x1000;

// Every test starts from an arrangement that the load accepts: run state 4, a selected core and a
// readable program of three Kyv words. A test then changes only the condition it is about, so a
// refusal can be traced to that one change.
class WyxLoad : public ::testing::Test, public test::DebuggerCommandRig {
protected:
    WyxLoad() : DebuggerCommandRig(test::ScratchFolder()) {
        target.SetRunState(4);
        // Combo indexes and core numbers run in opposite directions: the core is 63 minus the
        // index, so 3 gives core 60 and 15 gives core 48.
        bar.selectedCore = 0; // core 63
        SetImage({0x2211, 0x4433, 0x6655});
    }

    void SetImage(const std::vector<uint16_t>& words) {
        for (size_t i = 0; i < words.size(); ++i)
            target.SetMemory(ImageStart + static_cast<uint32_t>(i), words[i]);
        // The length counts 16-bit words, not bytes. It is taken from the same vector as the
        // memory contents, so image and length cannot disagree.
        cores.selectedProgram = WyxProgramImage{"FILTER", ImageStart, static_cast<int32_t>(words.size())};
    }
    // The status word of core c lies at word 0x880 + c.
    void SetStatus(int core, uint16_t status) {
        // The word number goes into the upper half of the address. For core 63 that is 0x8BF <<
        // 16, and the reset writes show the same place as "0000 08BF".
        target.SetMemory((0x880u + static_cast<uint32_t>(core)) << 16, status);
    }
};

TEST_F(WyxLoad, SixBytesMakeTwoWyxWords) {
    ASSERT_TRUE(build.LoadWyxProgram());
    // Each Kyv word gives its low byte first, so 0x2211, 0x4433, 0x6655 become 11 22 33 44 55 66.
    // Three of these bytes make one Wyx word, again lowest first: 332211, then 665544. The second
    // number is 0x800 plus the core.
    EXPECT_EQ(target.Calls(), (Lines{"WriteWyx 0000 083F 332211", "WriteWyx 0001 083F 665544"}));
    EXPECT_EQ(cores.calls, (Lines{"AttachLoadedProgram 0 FILTER", "FillWyxCoreCombo"}));
    EXPECT_EQ(refreshes, std::vector<bool>{true});
    EXPECT_EQ(prompt.StatusTexts(), (Lines{"Loading Target with Wyx program", "Ready"}));
    // Progress counts bytes, so three Kyv words give 6. The position is back at 0 once the load
    // ends.
    EXPECT_EQ(prompt.ProgressUpper(), 6);
    EXPECT_EQ(prompt.ProgressPosition(), 0);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(WyxLoad, TheLastWordOfFourBytesIsZeroFilled) {
    // A word past the program must not reach the core.
    SetImage({0x2211, 0x4433});
    // If the loader read on to fill its last word, the second write would be FFFF44 instead of
    // 000044.
    target.SetMemory(ImageStart + 2, 0xFFFF);
    bar.selectedCore = 3; // core 60
    ASSERT_TRUE(build.LoadWyxProgram());
    EXPECT_EQ(target.Calls(), (Lines{"WriteWyx 0000 083C 332211", "WriteWyx 0001 083C 000044"}));
    EXPECT_EQ(cores.calls.front(), "AttachLoadedProgram 3 FILTER");
}

TEST_F(WyxLoad, AStoppedCoreIsResetFirst) {
    for (uint16_t status : {0x40, 0x80}) {
        // The new target has neither the recorded calls nor the memory of the round before, so run
        // state, image and status must be set again.
        target = test::RecordingTargetAccess();
        target.SetRunState(4);
        SetImage({0x2211});
        SetStatus(63, status);
        ASSERT_TRUE(build.LoadWyxProgram());
        // The reset is a pair of writes to the status word, 004000 and then 000000, and both come
        // before the first program word.
        EXPECT_EQ(target.Calls(),
                  (Lines{"WriteWyx 0000 08BF 004000", "WriteWyx 0000 08BF 000000", "WriteWyx 0000 083F 002211"}))
            << status;
    }
}

TEST_F(WyxLoad, AWordTheCoreRefusesEndsTheLoad) {
    target.FailWyxWriteAt(1, 0x83F);
    EXPECT_FALSE(build.LoadWyxProgram());
    // The refused write is recorded too, so both words appear. The effect shows in what does not
    // follow: no program is attached and no view is refreshed.
    EXPECT_EQ(target.Calls(), (Lines{"WriteWyx 0000 083F 332211", "WriteWyx 0001 083F 665544"}));
    EXPECT_TRUE(cores.calls.empty());
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(prompt.StatusTexts().back(), "Ready");
    EXPECT_EQ(prompt.ProgressPosition(), 0);

    // A reset the core refuses loads nothing.
    target = test::RecordingTargetAccess();
    target.SetRunState(4);
    SetImage({0x2211});
    SetStatus(63, 0x40);
    target.FailWyxWriteAt(0, 0x8BF);
    EXPECT_FALSE(build.LoadWyxProgram());
    // The first reset write fails, so neither the second one nor a program word may follow.
    EXPECT_EQ(target.Calls(), Lines{"WriteWyx 0000 08BF 004000"});
}

TEST_F(WyxLoad, ARunningCoreIsRefused) {
    bar.selectedCore = 15; // core 48
    // 0x1C0 contains the bits 0x40 and 0x80, which on their own lead to a reset. The running core
    // must be recognised all the same, or the load would reset it unasked.
    SetStatus(48, 0x1C0);
    // True does not mean that a program was loaded: here the load returns true although nothing
    // was written.
    EXPECT_TRUE(build.LoadWyxProgram());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Wyx #48 is currently running\nPlease reset it first");
    EXPECT_TRUE(target.Calls().empty());
    EXPECT_TRUE(cores.calls.empty());
}

TEST_F(WyxLoad, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(WyxLoad&)> arrange;
        bool result;
        // Null means that no message box may appear.
        const char* box;
    };
    const std::vector<Case> cases = {
        {"no project", [](WyxLoad& t) { t.projectOpen = false; }, false, nullptr},
        {"core running", [](WyxLoad& t) { t.target.SetRunState(3); }, true, nullptr},
        {"deflated", [](WyxLoad& t) { t.cores.deflated = true; }, false, "Cannot load a deflated Wyx firmware"},
        {"no core selected", [](WyxLoad& t) { t.bar.selectedCore = -1; }, false, nullptr},
        {"no program", [](WyxLoad& t) { t.cores.selectedProgram.reset(); }, false, nullptr},
        {"empty program", [](WyxLoad& t) { t.cores.selectedProgram->length = 0; }, false, nullptr},
        {"status unreadable", [](WyxLoad& t) { t.target.FailMemoryAt(0x8BFu << 16); }, false, nullptr},
        {"image unreadable", [](WyxLoad& t) { t.target.FailMemoryAt(ImageStart + 1); }, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        projectOpen = true;
        target = test::RecordingTargetAccess();
        target.SetRunState(4);
        bar.selectedCore = 0;
        cores = test::FakeWyxCores();
        SetImage({0x2211, 0x4433, 0x6655});
        // The prompt is the one part that is not renewed between cases, so its boxes add up and
        // each case compares against the count before it.
        const size_t boxes = prompt.Messages().size();
        // The case spoils one condition after the defaults are back in place; arranged earlier,
        // its change would be overwritten.
        c.arrange(*this);
        EXPECT_EQ(build.LoadWyxProgram(), c.result);
        EXPECT_TRUE(target.Calls().empty());
        EXPECT_TRUE(cores.calls.empty());
        if (c.box != nullptr) {
            ASSERT_EQ(prompt.Messages().size(), boxes + 1);
            EXPECT_EQ(prompt.Messages().back().text, c.box);
        } else {
            EXPECT_EQ(prompt.Messages().size(), boxes);
        }
    }
}

TEST_F(WyxLoad, TheLoadedCoreShowsItsPosition) {
    cores.slotPosition = WyxSlotPosition{"FILTER", Source("filter.wyx"), 30, 2};
    ASSERT_TRUE(build.LoadWyxProgram());
    // The position holds both lines: the source view is centred on 2, the listing view further
    // down on 30.
    EXPECT_EQ(views.calls,
              (Lines{"OpenDocumentFile " + Source("filter.wyx"), "RefreshDebugMarkers", "ShowLineCentered 2"}));

    // A listing view stays and shows the listing line.
    views.calls.clear();
    views.active = ActiveSourceView{folder + "build/app.lst", true, 0};
    EXPECT_TRUE(build.ShowWyxLocation());
    EXPECT_EQ(views.calls, (Lines{"RefreshDebugMarkers", "ShowLineCentered 30"}));

    // A position without a line fails; a slot without a program, a file that does not open, and
    // a core that is not halted show nothing.
    views.calls.clear();
    views.active.reset();
    // The source line stays -1 to the end of the test. The later calls answer true nevertheless,
    // so they must stop before the line is judged.
    cores.slotPosition->sourceLine = -1;
    EXPECT_FALSE(build.ShowWyxLocation());
    views.openFails = true;
    EXPECT_TRUE(build.ShowWyxLocation());
    cores.slotPosition->program.clear();
    EXPECT_TRUE(build.ShowWyxLocation());
    cores.slotPosition->program = "FILTER";
    target.SetRunState(3);
    EXPECT_TRUE(build.ShowWyxLocation());
    // Four calls leave just two attempts to open the file, and none of them refreshes markers or
    // centres a line.
    EXPECT_EQ(views.calls,
              (Lines{"OpenDocumentFile " + Source("filter.wyx"), "OpenDocumentFile " + Source("filter.wyx")}));
}

} // namespace
} // namespace qor
