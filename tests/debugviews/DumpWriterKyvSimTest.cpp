// A binary dump of 300 000 words read from the simulated target over the link: pieces of at most
// 512 words, progress as they arrive, and a cancel that leaves no file.
#include "debugviews/DumpWriter.h"

#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qor {
namespace {

// Both tests dump the same range from the simulator, differing in where the progress callbacks let
// it go. The fixture starts the simulator, puts a halted TargetAccess on its link and plants
// marker words near both ends of the range; each test then calls WriteBinaryDump and checks the
// callback values against the file or folder left behind. The count is no multiple of 512, so the
// last piece is a short one: 585 full pieces make 299520 words and the 586th holds 480.
constexpr uint32_t Words = 300000;
constexpr uint32_t Start = 0x10000;

class DumpWriterOnKyvSim : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<test::LinkOnKyvSim>();
        TargetProfile profile;
        ASSERT_FALSE(ParseTargetProfile(profile, "QORC242").has_value());
        std::string error;
        ASSERT_TRUE(sim->Start({"--chip", "QORC242"}, TargetLinkTraits{}, error)) << error;
        sim->Link().UseProfile(profile);
        access = std::make_unique<TargetAccess>(sim->Link());
        access->BindChip(profile);
        // Set before any dump, since WriteBinaryDump refuses a target that is not halted.
        access->SetRunState(ITargetAccess::RunStateHalted);
        ASSERT_EQ(sim->Control().Ask("set-mem 10000 1234 5678"), "ok");
        ASSERT_EQ(sim->Control().Ask("set-mem 59384 ABCD"), "ok"); // word 299 908 of the dump
        location.Set(LocationKind::FullAddress, Start);
        std::filesystem::create_directories(folder);
    }

    std::unique_ptr<test::LinkOnKyvSim> sim;
    // Built on the link that sim owns, so it is declared after sim and destroyed before it.
    std::unique_ptr<TargetAccess> access;
    TargetLocation location;
    std::string folder = test::ScratchFolder() + "dumps/";
};

TEST_F(DumpWriterOnKyvSim, ABigDumpIsReadInPiecesWithProgress) {
    uint32_t total = 0, last = 0, steps = 0;
    bool bounded = true;
    const DumpProgress progress{[&](uint32_t words) { total = words; },
                                [&](uint32_t done) {
                                    // The subtraction is unsigned, so a count that went backwards
                                    // would wrap to a huge value and fail the bound too.
                                    bounded = bounded && done - last <= BinaryDumpPieceWords;
                                    last = done;
                                    ++steps;
                                },
                                {}};
    std::string error;
    ASSERT_TRUE(WriteBinaryDump(folder + "big.bin", {*access, location, 2, Words}, progress, error)) << error;
    EXPECT_EQ(total, Words);
    EXPECT_EQ(last, Words);
    EXPECT_TRUE(bounded);
    // Rounds up: (300000 + 511) / 512 gives 586 calls, one for each piece.
    EXPECT_EQ(steps, (Words + BinaryDumpPieceWords - 1) / BinaryDumpPieceWords);
    const std::string bytes = test::ReadFileBytes(folder + "big.bin");
    ASSERT_EQ(bytes.size(), 2u * Words);
    EXPECT_EQ(bytes.substr(0, 4), "\x34\x12\x78\x56");
    // Address 0x59384 less the start 0x10000 is word 0x49384, at twice that in bytes. It lies in
    // the short last piece, so this also shows that the tail reaches the file.
    EXPECT_EQ(bytes.substr(2 * 0x49384, 2), "\xCD\xAB");
}

TEST_F(DumpWriterOnKyvSim, ACancelledDumpLeavesNoFile) {
    uint32_t done = 0;
    // Turns true once 20 pieces, 10240 words, are reported. The exact count checked below shows
    // that no further piece is reported after that.
    const DumpProgress progress{{}, [&](uint32_t words) { done = words; }, [&] { return done >= 20 * 512; }};
    std::string error;
    EXPECT_FALSE(WriteBinaryDump(folder + "cut.bin", {*access, location, 2, Words}, progress, error));
    EXPECT_EQ(error, "Cancelled");
    EXPECT_EQ(done, 20u * 512);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
} // namespace qor
