// The location counter, the segment and area switch, the one-word advance with its stop, the
// pending DB half word and the word write into the code image.
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/base/SymbolRecord.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvWordOutput.h"
#include "support/KyvPartsRig.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Drives words and location counters through scripted two-pass runs and checks what reaches the
// code image, the diagnostics and the listing. SegmentBench turns a lambda into the statement on
// the first source line; the lambda moves counters, switches segments or emits words, and checks
// there what can be seen only during the pass. What outlasts the run is read from the bench after
// Build. Dollar hands out the symbol table's `$` record, whose flags and value follow the segment
// or area switched to; it dereferences the lookup result directly, so `$` must already be in the
// table.
const SymbolRecord& Dollar(KyvAssemblerParts& s) {
    return *s.symbolTable->Records().Lookup("$");
}

// Scripted passes over the real segments, code image and object writer.
struct SegmentBench {
    // Declared ahead of rig because members are built in declaration order and the rig's
    // constructor takes this pointer. Sharing it lets Build fill in the passes after the rig
    // exists.
    std::shared_ptr<KyvPassScript> script = std::make_shared<KyvPassScript>();
    KyvPartsRig rig;
    KyvAssemblerParts& p = rig.Parts();

    // The extension of the name picks the kind of assembly: the .asm default is absolute with
    // numbered segments, while a .s name gives a relocatable module with named areas.
    explicit SegmentBench(const std::string& name = "prog.asm") : rig(name, "QOR_GENERIC", script) {}
    // Runs the statement in both passes (or only in pass 2).
    void Build(const std::function<void(KyvAssemblerParts&)>& statement, bool pass2Only = false) {
        // The statement is captured by value because the script keeps this closure after Build has
        // returned. Index 0 is the statement line; index 1, the END line, does nothing here.
        const auto step = [statement](KyvAssemblerParts& s, int32_t index) {
            if (index == 0)
                statement(s);
        };
        // With pass2Only set the statement runs once in the whole build, so warnings it causes and
        // results it stores come from a single run.
        script->pass1 = [step, pass2Only](KyvAssemblerParts& s, int32_t index) {
            if (!pass2Only)
                step(s, index);
            // As pass 1 does, so that the phase check finds pass 2 in step.
            s.segments->RaiseHighestCode();
        };
        script->pass2 = step;
        rig.Build({"\tstatement", "\tEND"});
    }
    // The last entry is the summary line with the error and warning counts, so tests read messages
    // from the front and the summary from the back.
    std::vector<std::string> Diagnostics() const { return {p.reporter->Lines().begin(), p.reporter->Lines().end()}; }
};

TEST(CodeImage, OverlappingWrites) {
    SegmentBench b;
    b.Build(
        [](KyvAssemblerParts& s) {
            s.words->EmitWord(KyvSourceLocation{}, 1, 0x1111, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, 1, 0x2222, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, 2, 0x3333, "", 0);
            // The value has 17 bits and a cell holds 16: 0x14444 & 0xFFFF leaves 0x4444 in cell 2.
            s.words->EmitWord(KyvSourceLocation{}, 2, 0x14444, "", 0);
            // The signature word counts as written; the same warning on one line is given once.
            s.words->EmitWord(KyvSourceLocation{}, 0, 0x5555, "", 0);
        },
        true);
    // The later write wins although it is warned about: cell 1 got 0x1111 and then 0x2222.
    EXPECT_EQ(b.p.image->Word(1), 0x2222u);
    EXPECT_EQ(b.p.image->Word(2), 0x4444u);
    EXPECT_EQ(b.p.image->Word(0), 0x5555u);
    EXPECT_EQ(b.p.reporter->WarningCount(), 2);
    EXPECT_EQ(b.Diagnostics(),
              (std::vector<std::string>{"!W1 /work/src/prog.asm(1): .bin header overlap",
                                        "!W1 /work/src/prog.asm(1): Data overlap", "0 error(s) 2 warning(s)"}));
}

TEST(CodeImage, WritesOutsideTheImageAreErrors) {
    SegmentBench b;
    b.Build(
        [](KyvAssemblerParts& s) {
            // The address is signed, so -1 must be refused as such; the message prints it as the
            // unsigned FFFFFFFF. CodeCells, 0x80000, is the first address past the end and
            // CodeCells - 1 the last good one. The third write still lands, so these errors do not
            // stop the run.
            s.words->EmitWord(KyvSourceLocation{}, -1, 0x1111, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, static_cast<int32_t>(KyvCodeImage::CodeCells), 0x2222, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, static_cast<int32_t>(KyvCodeImage::CodeCells) - 1, 0x3333, "", 0);
        },
        true);
    EXPECT_EQ(b.p.reporter->ErrorCount(), 2);
    EXPECT_EQ(b.Diagnostics()[0], "!E /work/src/prog.asm(1): Word address FFFFFFFF outside the code image");
    EXPECT_EQ(b.Diagnostics()[1], "!E /work/src/prog.asm(1): Word address 00080000 outside the code image");
    EXPECT_EQ(b.p.image->Word(KyvCodeImage::CodeCells - 1), 0x3333u);
}

// Cells on both sides of a page boundary (4096 cells), one far off, and the untouched cells between:
// the checksum sums the words below its end only, a reservation marks a cell written without
// changing its word, and a cell nobody wrote reads 0.
TEST(CodeImage, CellsAcrossTheImageKeepTheirWords) {
    SegmentBench b;
    // Filled by reference during pass 2 and compared after Build, because checksum and reservation
    // depend on what has been written at that moment.
    uint32_t sums[4] = {};
    bool reservedBefore[2] = {};
    b.Build(
        [&](KyvAssemblerParts& s) {
            // 0x0FFF is the last cell of the first page and 0x1000 the first of the next; 0x7FFFF
            // is the last cell of the image.
            s.words->EmitWord(KyvSourceLocation{}, 0x0FFF, 0x1001, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, 0x1000, 0x2002, "", 0);
            s.words->EmitWord(KyvSourceLocation{}, 0x7FFFF, 0x4004, "", 0);
            // Reserve tells whether the cell was taken before the call: true for 0x1000, written
            // just above, and false for 0x3000.
            reservedBefore[0] = s.image->Reserve(0x1000);
            reservedBefore[1] = s.image->Reserve(0x3000);
            sums[0] = s.image->Checksum(0x0FFF);
            sums[1] = s.image->Checksum(0x1000);
            sums[2] = s.image->Checksum(0x1001);
            sums[3] = s.image->Checksum(KyvCodeImage::CodeCells);
        },
        true);
    const KyvCodeImage& image = *b.p.image;
    EXPECT_EQ(image.Cells(), KyvCodeImage::CodeCells);
    EXPECT_TRUE(reservedBefore[0]);
    EXPECT_FALSE(reservedBefore[1]);
    // Cell 0 holds the marker word; the header cells take the code size after pass 1.
    const uint32_t below = image.Word(0) + image.Word(1) + image.Word(2) + image.Word(3);
    // Sums wrap at 16 bits, hence the mask. The end is exclusive: Checksum(0x0FFF) leaves out the
    // word at 0x0FFF, and Checksum(0x1000) is the first to add its 0x1001.
    EXPECT_EQ(sums[0], below & 0xFFFF);
    EXPECT_EQ(sums[1], (below + 0x1001) & 0xFFFF);
    EXPECT_EQ(sums[2], (below + 0x1001 + 0x2002) & 0xFFFF);
    EXPECT_EQ(sums[3], (below + 0x1001 + 0x2002 + 0x4004) & 0xFFFF);
    EXPECT_EQ(image.Word(0x1000), 0x2002u);
    EXPECT_EQ(image.Word(0x7FFFF), 0x4004u);
    EXPECT_TRUE(image.IsWritten(0x3000));
    EXPECT_EQ(image.Word(0x3000), 0u);
    // The direct neighbour of the reserved cell stays unwritten, so the mark is kept per cell and
    // not per page.
    EXPECT_FALSE(image.IsWritten(0x2FFF));
    EXPECT_FALSE(image.IsWritten(0x40000));
    EXPECT_EQ(image.Word(0x40000), 0u);
    EXPECT_EQ(b.p.reporter->WarningCount(), 0);
}

TEST(CodeImage, SegmentSwitchKeepsEachCounter) {
    SegmentBench b;
    b.Build([](KyvAssemblerParts& s) {
        // A numbered segment is named by the first field alone; the three strings describe an area
        // and stay empty here.
        const SegmentTarget code{SegmentCode, "", "", ""};
        const SegmentTarget xdata{SegmentXdata, "", "", ""};
        PlaceWord(s, 1);
        PlaceWord(s, 2);
        // The test changes the current segment itself; SwitchSegment then saves the counter of its
        // first target and loads that of the second.
        s.segments->CurrentSegment() = SegmentXdata;
        s.steps->SwitchSegment(code, xdata);
        // This runs in both passes. Pass 1 leaves XDATA at 1, so finding 0 again in pass 2 shows
        // that the saved counters start afresh.
        EXPECT_EQ(s.segments->LocationCounter(), 0);
        EXPECT_EQ(Dollar(s).flags, 0x09u);
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.steps->SwitchSegment(xdata, xdata); // to the current segment: nothing happens
        EXPECT_EQ(s.segments->LocationCounter(), 1);
        s.segments->CurrentSegment() = SegmentCode;
        s.steps->SwitchSegment(xdata, code);
        // CODE resumes at 2, after its two words, untouched by the word counted in XDATA.
        EXPECT_EQ(s.segments->LocationCounter(), 2);
        EXPECT_EQ(Dollar(s).flags, 0x21u);
        EXPECT_EQ(Dollar(s).value.IntValue(), 2);
        EXPECT_EQ(s.segments->SavedCounters()[SegmentXdata], 1);
    });
    EXPECT_EQ(b.p.reporter->ErrorCount(), 0);
}

TEST(CodeImage, AreaSwitch) {
    SegmentBench b("mod.s");
    b.Build([](KyvAssemblerParts& s) {
        if (!InPass1(s))
            return;
        // An index of -1 means that no numbered segment is meant and the area name, class and
        // attribute count instead.
        const SegmentTarget text{-1, "text", "ROM", "REL"};
        // Differs from text just in the case of the attribute, which the comparison ignores.
        const SegmentTarget textAgain{-1, "text", "ROM", "rel"};
        const SegmentTarget vect{-1, "vect", "ROM", "ABS"};
        const SegmentTarget textCon{-1, "text", "ROM", "CON"};
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.steps->SwitchSegment(text, textAgain); // same area: nothing happens
        EXPECT_EQ(s.segments->LocationCounter(), 1);
        s.steps->SwitchSegment(text, vect);
        EXPECT_EQ(s.segments->LocationCounter(), 0);
        // The area number starts at bit 16 and the lowest bit marks ABS: area 2 gives 0x80020001,
        // while the REL area 1 below gives 0x80010000.
        EXPECT_EQ(Dollar(s).flags, 0x80020001u); // area 2, ABS
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.steps->SwitchSegment(vect, text);
        EXPECT_EQ(s.segments->LocationCounter(), 1);
        EXPECT_EQ(Dollar(s).flags, 0x80010000u);
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.steps->SwitchSegment(text, textCon); // another attribute: the same counter is saved and reloaded
        EXPECT_EQ(s.segments->LocationCounter(), 2);
        // The three are cst, text and vect. Switching text to CON changed its attribute without
        // opening a fourth area.
        EXPECT_EQ(s.segments->Areas().Count(), 3u);
        EXPECT_TRUE(s.segments->Areas()[2].absolute);
    });
}

TEST(CodeImage, CodeLimitIsTheFirstInvalidAddress) {
    // The generic row's CODE space holds 0x10000 words: the word at 0xFFFF is the last.
    SegmentBench fits;
    fits.Build([](KyvAssemblerParts& s) {
        // Placing the word moves the counter to 0x10000, one past the end. That is no error by
        // itself; only a further word is refused.
        s.segments->LocationCounter() = 0xFFFF;
        PlaceWord(s, 0xABCD);
    });
    EXPECT_EQ(fits.p.reporter->ErrorCount(), 0);
    EXPECT_EQ(fits.p.image->Word(0xFFFF), 0xABCDu);

    SegmentBench over;
    over.Build([](KyvAssemblerParts& s) {
        s.segments->LocationCounter() = 0xFFFF;
        PlaceWord(s, 1);
        PlaceWord(s, 2);
        PlaceWord(s, 3);
    });
    // Two words lie beyond the limit but one error is reported, because the first one stops the
    // run.
    EXPECT_EQ(over.p.reporter->ErrorCount(), 1);
    EXPECT_EQ(over.Diagnostics()[0], "!E /work/src/prog.asm(1): CODE segment overflow, Cannot continue");
    EXPECT_EQ(over.Diagnostics().back(), "1 error(s) 0 warning(s)");
    // A fatal error also raises a message box, whose text lacks the file and line prefix of the
    // diagnostic.
    const auto boxes = over.rig.env.EventsOf(HeadlessBuildEnvironment::EventKind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "CODE segment overflow, Cannot continue");
    // The run stopped in pass 1: nothing of pass 2 reached the image.
    EXPECT_EQ(over.p.image->Word(0xFFFF), 0u);
}

TEST(CodeImage, IdataLimit) {
    SegmentBench b;
    b.Build([](KyvAssemblerParts& s) {
        s.segments->CurrentSegment() = SegmentIdata;
        // 0xFF is the last IDATA address: the first advance to 0x100 passes and the second one
        // stops the run.
        s.segments->LocationCounter() = 0xFF;
        if (InPass1(s)) {
            s.segments->AdvanceWord(KyvSourceLocation{});
            EXPECT_FALSE(s.data.position.stopped);
            s.segments->AdvanceWord(KyvSourceLocation{});
            EXPECT_TRUE(s.data.position.stopped);
        }
        // Segment and counter were set by hand, so they are put back by hand; otherwise
        // RaiseHighestCode, which the bench calls right after the statement, would meet the IDATA
        // position.
        s.segments->CurrentSegment() = SegmentCode;
        s.segments->LocationCounter() = 0;
    });
    EXPECT_EQ(b.Diagnostics()[0], "!E /work/src/prog.asm(1): IDATA segment overflow, Cannot continue");
}

TEST(CodeImage, AreasAndXdataHaveNoLimitHere) {
    SegmentBench area("mod.s");
    area.Build([](KyvAssemblerParts& s) {
        // 0x20000 is twice the CODE limit of 0x10000, yet an open area takes the advance without
        // an error.
        s.segments->LocationCounter() = 0x20000;
        s.segments->AdvanceWord(KyvSourceLocation{});
    });
    EXPECT_EQ(area.p.reporter->ErrorCount(), 0);

    SegmentBench xdata;
    xdata.Build([](KyvAssemblerParts& s) {
        s.segments->CurrentSegment() = SegmentXdata;
        s.segments->LocationCounter() = 0x20000;
        s.segments->AdvanceWord(KyvSourceLocation{});
        s.segments->CurrentSegment() = SegmentCode;
        s.segments->LocationCounter() = 0;
    });
    EXPECT_EQ(xdata.p.reporter->ErrorCount(), 0);
}

TEST(CodeImage, PendingHalfWord) {
    SegmentBench b;
    b.Build([](KyvAssemblerParts& s) {
        s.segments->LocationCounter() = 0x10;
        s.segments->LeavePendingByte(0x41);
        // The flag is true in pass 2 only. Both passes must step the counter so that addresses
        // agree, but the padding warning appears once.
        s.segments->FlushPendingByte(KyvSourceLocation{}, !InPass1(s));
        EXPECT_EQ(s.segments->LocationCounter(), 0x11);
        s.segments->FlushPendingByte(KyvSourceLocation{}, !InPass1(s)); // nothing pending any more
        EXPECT_EQ(s.segments->LocationCounter(), 0x11);
        s.segments->LocationCounter() = 0;
    });
    // The pending byte is the low half and the zero filler the high one: 0x41 becomes 0x0041, and
    // the listing shows just the added 00 at address 00010.
    EXPECT_EQ(b.p.image->Word(0x10), 0x41u);
    EXPECT_EQ(b.p.listing->Lines()[1], "00010\t00..");
    EXPECT_EQ(b.p.reporter->WarningCount(), 1);
    EXPECT_EQ(b.Diagnostics()[0], "!W3 /work/src/prog.asm(1): DB filled with zero byte");
}

} // namespace
} // namespace qor::test
