// The word output is what the passes hand their words, listing lines and object names to: each
// request reaches its part of the output (image, listing, object writer) as the assembler wires
// them, and a stopped run's words reach none.
#include "asm/kyv/output/KyvWordOutput.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "support/KyvPartsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qor::test {
namespace {

bool HasExternal(const KyvObjectWriter& objectWriter, const std::string& name) {
    const auto& chain = objectWriter.Externals().Chain();
    return std::any_of(chain.begin(), chain.end(), [&](const auto& node) { return node.name == name; });
}

TEST(KyvWordOutput, AbsoluteWordsAndReservedCellsGoToTheImage) {
    KyvPartsRig rig("x.asm", "QORB740");
    rig.BeginRun(false);
    KyvAssemblerParts& a = rig.Parts();
    KyvWordEmitter& out = *a.words;
    out.EmitWord(KyvSourceLocation{}, 0x120, 0x1234, "", 1);
    EXPECT_EQ(a.image->Word(0x120), 0x1234u);
    EXPECT_TRUE(out.IsCellWritten(0x120));
    EXPECT_EQ(out.CodeCells(), a.image->Cells());
    // DS: a cell reserved once is taken; a written one was taken already.
    EXPECT_FALSE(out.ReserveCell(0x121));
    EXPECT_TRUE(out.ReserveCell(0x121));
    EXPECT_TRUE(out.ReserveCell(0x120));
    // An included image's word: the second at an address finds the first.
    EXPECT_FALSE(out.PlaceImageWord(0x200, 7));
    EXPECT_TRUE(out.PlaceImageWord(0x200, 8));
    EXPECT_EQ(a.image->Word(0x200), 8u);
}

TEST(KyvWordOutput, AStoppedRunPlacesNoWords) {
    KyvPartsRig rig("x.asm", "QORB740");
    rig.BeginRun(false);
    KyvAssemblerParts& a = rig.Parts();
    a.data.position.stopped = true;
    a.words->EmitWord(KyvSourceLocation{}, 0x120, 0x1234, "", 1);
    EXPECT_FALSE(a.image->IsWritten(0x120));
}

TEST(KyvWordOutput, RelocatableWordsInAnAreaBecomeRecordsNotImageCells) {
    KyvPartsRig rig("x.s", "QORB740");
    rig.BeginRun(true);
    KyvAssemblerParts& a = rig.Parts();
    const size_t before = a.objectWriter->Text().Count();
    a.words->EmitWord(KyvSourceLocation{}, 0x300, 0x1234, "", 1);
    EXPECT_FALSE(a.image->IsWritten(0x300));
    EXPECT_GT(a.objectWriter->Text().Count(), before);
    a.words->AddObjectLine("; included");
    EXPECT_EQ(std::string(a.objectWriter->Text()[a.objectWriter->Text().Count() - 1]), "; included");
}

TEST(KyvWordOutput, ListingLinesAndSwitchesReachTheListing) {
    KyvPartsRig rig("x.asm", "QORB740");
    rig.BeginRun(false);
    KyvAssemblerParts& a = rig.Parts();
    KyvWordEmitter& out = *a.words;
    const int32_t count = out.ListingLineCount();
    out.ListLine(KyvSourceLocation{}, "00010\t1234", 0x10);
    EXPECT_EQ(out.ListingLineCount(), count + 1);
    EXPECT_EQ(out.ListingLineCount(), a.listing->Count());
    EXPECT_EQ(&out.ListingBuffer(), &a.listing->LineBuffer());
    // $NOLIST: nothing more is listed until $LIST.
    out.SetListingOff(true);
    out.ListText(KyvSourceLocation{}, "\tNOP");
    EXPECT_EQ(out.ListingLineCount(), count + 1);
    out.SetListingOff(false);
    out.ListText(KyvSourceLocation{}, "\tNOP");
    EXPECT_EQ(out.ListingLineCount(), count + 2);
}

TEST(KyvWordOutput, PublicAndExternalNamesReachTheObject) {
    KyvPartsRig rig("x.s", "QORB740");
    rig.BeginRun(true);
    KyvAssemblerParts& a = rig.Parts();
    KyvWordEmitter& out = *a.words;
    EXPECT_FALSE(out.IsDeclaredPublic("entry"));
    out.DeclarePublic("entry", 1, 0x40);
    EXPECT_TRUE(out.IsDeclaredPublic("entry"));
    EXPECT_TRUE(a.objectWriter->Publics().Contains("entry"));
    out.DeclareExternal("helper");
    EXPECT_TRUE(HasExternal(*a.objectWriter, "helper"));
}

} // namespace
} // namespace qor::test
