// The word output is what the passes hand their words, listing lines and object names to: each
// request reaches its part of the output (image, listing, object writer) as the assembler wires
// them, and a stopped run's words reach none.
#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "support/ScriptedAsm16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qor::test {
namespace {

bool HasExternal(const CAsm16& a, const std::string& name) {
    const auto& chain = a.ObjectWriter().Externals().Chain();
    return std::any_of(chain.begin(), chain.end(), [&](const auto& node) { return node.name == name; });
}

TEST(KyvWordOutput, AbsoluteWordsAndReservedCellsGoToTheImage) {
    AsmBench bench("QORB740");
    auto a = bench.MakePlain("x.asm");
    a->BeginRun(false);
    KyvWordEmitter& out = a->Words();
    out.EmitWord(KyvSourceLocation{}, 0x120, 0x1234, "", 1);
    EXPECT_EQ(a->Image().Word(0x120), 0x1234u);
    EXPECT_TRUE(out.IsCellWritten(0x120));
    EXPECT_EQ(out.CodeCells(), a->Image().Cells());
    // DS: a cell reserved once is taken; a written one was taken already.
    EXPECT_FALSE(out.ReserveCell(0x121));
    EXPECT_TRUE(out.ReserveCell(0x121));
    EXPECT_TRUE(out.ReserveCell(0x120));
    // An included image's word: the second at an address finds the first.
    EXPECT_FALSE(out.PlaceImageWord(0x200, 7));
    EXPECT_TRUE(out.PlaceImageWord(0x200, 8));
    EXPECT_EQ(a->Image().Word(0x200), 8u);
}

TEST(KyvWordOutput, AStoppedRunPlacesNoWords) {
    AsmBench bench("QORB740");
    auto a = bench.MakePlain("x.asm");
    a->BeginRun(false);
    a->Run().stopped = true;
    a->Words().EmitWord(KyvSourceLocation{}, 0x120, 0x1234, "", 1);
    EXPECT_FALSE(a->Image().IsWritten(0x120));
}

TEST(KyvWordOutput, RelocatableWordsInAnAreaBecomeRecordsNotImageCells) {
    AsmBench bench("QORB740");
    auto a = bench.MakePlain("x.s");
    a->BeginRun(true);
    const size_t before = a->ObjectWriter().Text().Count();
    a->Words().EmitWord(KyvSourceLocation{}, 0x300, 0x1234, "", 1);
    EXPECT_FALSE(a->Image().IsWritten(0x300));
    EXPECT_GT(a->ObjectWriter().Text().Count(), before);
    a->Words().AddObjectLine("; included");
    EXPECT_EQ(std::string(a->ObjectWriter().Text()[a->ObjectWriter().Text().Count() - 1]), "; included");
}

TEST(KyvWordOutput, ListingLinesAndSwitchesReachTheListing) {
    AsmBench bench("QORB740");
    auto a = bench.MakePlain("x.asm");
    a->BeginRun(false);
    KyvWordEmitter& out = a->Words();
    const int32_t count = out.ListingLineCount();
    out.ListLine("00010\t1234", 0x10);
    EXPECT_EQ(out.ListingLineCount(), count + 1);
    EXPECT_EQ(out.ListingLineCount(), a->ListingWriter().Count());
    EXPECT_EQ(&out.ListingBuffer(), &a->ListingWriter().LineBuffer());
    // $NOLIST: nothing more is listed until $LIST.
    out.SetListingOff(true);
    out.ListText("\tNOP");
    EXPECT_EQ(out.ListingLineCount(), count + 1);
    out.SetListingOff(false);
    out.ListText("\tNOP");
    EXPECT_EQ(out.ListingLineCount(), count + 2);
}

TEST(KyvWordOutput, PublicAndExternalNamesReachTheObject) {
    AsmBench bench("QORB740");
    auto a = bench.MakePlain("x.s");
    a->BeginRun(true);
    KyvWordEmitter& out = a->Words();
    EXPECT_FALSE(out.IsDeclaredPublic("entry"));
    out.DeclarePublic("entry", 1, 0x40);
    EXPECT_TRUE(out.IsDeclaredPublic("entry"));
    EXPECT_TRUE(a->ObjectWriter().Publics().Contains("entry"));
    out.DeclareExternal("helper");
    EXPECT_TRUE(HasExternal(*a, "helper"));
}

} // namespace
} // namespace qor::test
