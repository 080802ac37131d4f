// The location counter, the segment and area switch, the one-word advance with its stop, the
// pending DB half word and the word write into the code image.
#include "support/ScriptedAsm16.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Runs the assembler's segment, area and image-write code directly, with a lambda in place of a
// source statement. SegmentAsm makes the protected calls public and overrides the two line hooks,
// and SegmentBench builds a two-line source whose first line triggers the lambda. By default the
// lambda runs in both passes, so its expectations must hold twice and whatever it does to the
// counter must match between passes. Tests that move to another segment put CODE back before they
// return.
class SegmentAsm : public CAsm16 {
public:
    using CAsm16::AdvanceWord;
    using CAsm16::CAsm16;
    using CAsm16::EmitWord;
    using CAsm16::FlushPendingByte;
    using CAsm16::SwitchSegment;

    std::function<void(SegmentAsm&, int32_t)> pass1;
    std::function<void(SegmentAsm&, int32_t)> pass2;

    bool InPass1() const { return passIndex_ == 0; }
    int32_t& Location() { return Segments().LocationCounter(); }
    int32_t& CurrentSegment() { return Segments().CurrentSegment(); }
    bool Stopped() const { return stopFlag_; }
    uint32_t DollarFlags() const { return dollar_->flags; }
    int64_t DollarValue() const { return dollar_->value.IntValue(); }
    const AreaTable& Areas() const { return Segments().Areas(); }
    void PendHalfWord(uint16_t value) { Segments().LeavePendingByte(value); }
    // Pass 1 only counts; pass 2 also writes. The write comes before the advance because it uses
    // the current counter: after the advance the word would land one address too high.
    void Word(uint32_t value) {
        if (!InPass1())
            EmitWord(LocationCounter(), value, "", 0);
        AdvanceWord();
    }

protected:
    int Pass1Line(int32_t index) override {
        if (pass1)
            pass1(*this, index);
        // As pass 1 does, so that the phase check finds pass 2 in step.
        Segments().RaiseHighestCode();
        return 0;
    }
    void Pass2Line(int32_t index) override {
        if (pass2)
            pass2(*this, index);
    }
};

// The assembler is declared after the bench, so it is destroyed first, while the environment,
// directory and cache it was built with still exist.
struct SegmentBench {
    AsmBench bench;
    std::unique_ptr<SegmentAsm> a;

    explicit SegmentBench(const std::string& name = "prog.asm") {
        a = std::make_unique<SegmentAsm>(bench.env, bench.directory, bench.env.target, bench.env.optionWord,
                                         bench.cache);
        a->options.sourceFolder = "/work/src/";
        a->options.sourceFileName = name;
        a->options.outputFolder = bench.env.outputFolder;
    }
    // Runs the statement in both passes (or only in pass 2).
    void Build(const std::function<void(SegmentAsm&)>& statement, bool pass2Only = false) {
        // The statement is captured by value because the step is stored in the assembler. The
        // index test keeps the END line, index 1, from running it again.
        const auto step = [statement](SegmentAsm& s, int32_t index) {
            if (index == 0)
                statement(s);
        };
        // With pass2Only the pass 1 hook stays empty and is skipped. That suits lambdas that give
        // EmitWord explicit addresses and leave the counter alone.
        if (!pass2Only)
            a->pass1 = step;
        a->pass2 = step;
        AsmSourcefile source = Source({"\tstatement", "\tEND"});
        a->Build(source);
    }
    std::vector<std::string> Diagnostics() const { return {a->Diagnostics().begin(), a->Diagnostics().end()}; }
};

TEST(CodeImage, OverlappingWrites) {
    SegmentBench b;
    b.Build(
        [](SegmentAsm& s) {
            s.EmitWord(1, 0x1111, "", 0);
            s.EmitWord(1, 0x2222, "", 0);
            s.EmitWord(2, 0x3333, "", 0);
            // Only the low 16 bits are kept: 0x14444 is stored as 0x4444.
            s.EmitWord(2, 0x14444, "", 0);
            // The signature word counts as written; the same warning on one line is given once.
            s.EmitWord(0, 0x5555, "", 0);
        },
        true);
    EXPECT_EQ(b.a->CodeImage()[1], 0x2222u);
    EXPECT_EQ(b.a->CodeImage()[2], 0x4444u);
    EXPECT_EQ(b.a->CodeImage()[0], 0x5555u);
    EXPECT_EQ(b.a->WarningCount(), 2);
    // The overlaps at words 1 and 2 share one "Data overlap" line. The header warning is expected
    // first although its write came last, so this list is not in the order of the writes.
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!W1 /work/src/prog.asm(1): .bin header overlap",
                                        "!W1 /work/src/prog.asm(1): Data overlap", "0 error(s) 2 warning(s)"}));
}

TEST(CodeImage, WritesOutsideTheImageAreErrors) {
    SegmentBench b;
    b.Build(
        [](SegmentAsm& s) {
            s.EmitWord(-1, 0x1111, "", 0);
            // ImageCells is the first address past the end, 0x80000 in the message below; the next
            // write, to ImageCells - 1, must succeed.
            s.EmitWord(static_cast<int32_t>(CAsm16::ImageCells), 0x2222, "", 0);
            s.EmitWord(static_cast<int32_t>(CAsm16::ImageCells) - 1, 0x3333, "", 0);
        },
        true);
    EXPECT_EQ(b.a->ErrorCount(), 2);
    EXPECT_EQ(b.Diagnostics()[0], "!E /work/src/prog.asm(1): Word address FFFFFFFF outside the code image");
    EXPECT_EQ(b.Diagnostics()[1], "!E /work/src/prog.asm(1): Word address 00080000 outside the code image");
    EXPECT_EQ(b.a->CodeImage()[CAsm16::ImageCells - 1], 0x3333u);
}

TEST(CodeImage, SegmentSwitchKeepsEachCounter) {
    SegmentBench b;
    b.Build([](SegmentAsm& s) {
        const SegmentTarget code{SegmentCode, "", "", ""};
        const SegmentTarget xdata{SegmentXdata, "", "", ""};
        s.Word(1);
        s.Word(2);
        // The caller changes the current segment itself; SwitchSegment then takes the segment
        // being left and the one entered, saves the old counter and loads the new one.
        s.CurrentSegment() = SegmentXdata;
        s.SwitchSegment(code, xdata);
        EXPECT_EQ(s.Location(), 0);
        EXPECT_EQ(s.DollarFlags(), 0x09u);
        s.AdvanceWord();
        s.SwitchSegment(xdata, xdata); // to the current segment: nothing happens
        EXPECT_EQ(s.Location(), 1);
        s.CurrentSegment() = SegmentCode;
        s.SwitchSegment(xdata, code);
        // CODE was left at 2 after two words, and the single advance in XDATA did not touch it.
        EXPECT_EQ(s.Location(), 2);
        EXPECT_EQ(s.DollarFlags(), 0x21u);
        EXPECT_EQ(s.DollarValue(), 2);
        EXPECT_EQ(s.SavedCounter(SegmentXdata), 1);
    });
    EXPECT_EQ(b.a->ErrorCount(), 0);
}

TEST(CodeImage, AreaSwitch) {
    SegmentBench b("mod.s");
    b.Build([](SegmentAsm& s) {
        if (!s.InPass1())
            return;
        const SegmentTarget text{-1, "text", "ROM", "REL"};
        // Differs from the first target only in the case of its attribute, which must not count as
        // a change.
        const SegmentTarget textAgain{-1, "text", "ROM", "rel"};
        const SegmentTarget vect{-1, "vect", "ROM", "ABS"};
        const SegmentTarget textCon{-1, "text", "ROM", "CON"};
        s.AdvanceWord();
        s.SwitchSegment(text, textAgain); // same area: nothing happens
        EXPECT_EQ(s.Location(), 1);
        s.SwitchSegment(text, vect);
        EXPECT_EQ(s.Location(), 0);
        // The area number sits from bit 16 up and the low bit marks ABS: area 2 gives 0x80020001,
        // while relocatable area 1 gives 0x80010000 below.
        EXPECT_EQ(s.DollarFlags(), 0x80020001u); // area 2, ABS
        s.AdvanceWord();
        s.AdvanceWord();
        s.SwitchSegment(vect, text);
        EXPECT_EQ(s.Location(), 1);
        EXPECT_EQ(s.DollarFlags(), 0x80010000u);
        s.AdvanceWord();
        s.SwitchSegment(text, textCon); // another attribute: the same counter is saved and reloaded
        EXPECT_EQ(s.Location(), 2);
        // Entry 0 comes on top of text (1) and vect (2); switching text to CON adds no entry.
        EXPECT_EQ(s.Areas().Count(), 3u);
        EXPECT_TRUE(s.Areas()[2].absolute);
    });
}

TEST(CodeImage, CodeLimitIsTheFirstInvalidAddress) {
    // The generic row's CODE space holds 0x10000 words: the word at 0xFFFF is the last.
    SegmentBench fits;
    fits.Build([](SegmentAsm& s) {
        s.Location() = 0xFFFF;
        // The advance leaves the counter at 0x10000, which is still accepted; only a further
        // advance overflows.
        s.Word(0xABCD);
    });
    EXPECT_EQ(fits.a->ErrorCount(), 0);
    EXPECT_EQ(fits.a->CodeImage()[0xFFFF], 0xABCDu);

    SegmentBench over;
    over.Build([](SegmentAsm& s) {
        s.Location() = 0xFFFF;
        s.Word(1);
        s.Word(2);
        s.Word(3);
    });
    // The second word's advance overflows; the third adds no second error.
    EXPECT_EQ(over.a->ErrorCount(), 1);
    EXPECT_EQ(over.Diagnostics()[0], "!E /work/src/prog.asm(1): CODE segment overflow, Cannot continue");
    EXPECT_EQ(over.Diagnostics().back(), "1 error(s) 0 warning(s)");
    const auto boxes = over.bench.env.EventsOf(HeadlessBuildEnvironment::EventKind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "CODE segment overflow, Cannot continue");
    // The run stopped in pass 1: nothing of pass 2 reached the image.
    EXPECT_EQ(over.a->CodeImage()[0xFFFF], 0u);
}

TEST(CodeImage, IdataLimit) {
    SegmentBench b;
    b.Build([](SegmentAsm& s) {
        s.CurrentSegment() = SegmentIdata;
        s.Location() = 0xFF;
        if (s.InPass1()) {
            s.AdvanceWord();
            EXPECT_FALSE(s.Stopped());
            // The first advance reaches 0x100 and passes; this one goes beyond it and stops the
            // run.
            s.AdvanceWord();
            EXPECT_TRUE(s.Stopped());
        }
        // Pass1Line calls RaiseHighestCode right after the lambda, so the segment and counter are
        // restored first.
        s.CurrentSegment() = SegmentCode;
        s.Location() = 0;
    });
    EXPECT_EQ(b.Diagnostics()[0], "!E /work/src/prog.asm(1): IDATA segment overflow, Cannot continue");
}

TEST(CodeImage, AreasAndXdataHaveNoLimitHere) {
    SegmentBench area("mod.s");
    area.Build([](SegmentAsm& s) {
        // 0x20000 lies well above the 0x10000 limit that stops a CODE segment.
        s.Location() = 0x20000;
        s.AdvanceWord();
    });
    EXPECT_EQ(area.a->ErrorCount(), 0);

    SegmentBench xdata;
    xdata.Build([](SegmentAsm& s) {
        s.CurrentSegment() = SegmentXdata;
        s.Location() = 0x20000;
        s.AdvanceWord();
        s.CurrentSegment() = SegmentCode;
        s.Location() = 0;
    });
    EXPECT_EQ(xdata.a->ErrorCount(), 0);
}

TEST(CodeImage, PendingHalfWord) {
    SegmentBench b;
    b.Build([](SegmentAsm& s) {
        s.Location() = 0x10;
        s.PendHalfWord(0x41);
        // The argument is true only in pass 2, where the word is written; the counter moves on in
        // both passes.
        s.FlushPendingByte(!s.InPass1());
        EXPECT_EQ(s.Location(), 0x11);
        s.FlushPendingByte(!s.InPass1()); // nothing pending any more
        EXPECT_EQ(s.Location(), 0x11);
        s.Location() = 0;
    });
    EXPECT_EQ(b.a->CodeImage()[0x10], 0x41u);
    // Entry 0 is the listing's heading line.
    EXPECT_EQ(b.a->Listing()[1], "00010\t00..");
    EXPECT_EQ(b.a->WarningCount(), 1);
    EXPECT_EQ(b.Diagnostics()[0], "!W3 /work/src/prog.asm(1): DB filled with zero byte");
}

} // namespace
} // namespace qor::test
