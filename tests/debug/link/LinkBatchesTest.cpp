// Batches of commands against the simulated target program: each batch one write, a second batch
// behind the first before its replies are in, the replies taken apart in order; chips whose
// commands cannot share the line run a batch one command after the other; a batch that goes
// wrong loses every batch behind it and leaves the line quiet for the next command.
#include "debug/link/CommandBatch.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/LinkWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using test::FamilyTraits;
using test::HexBytes;
using test::LinkOnKyvSim;
using Lines = std::vector<std::string>;

TEST(LinkBatches, TwoBatchesShareTheLineAndTheirRepliesAreTakenInOrder) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, FamilyTraits(monitor::FamilyQorB6xx), error)) << error;
    ASSERT_EQ(target.Control().Ask("set-io 10 1234"), "ok");
    ASSERT_EQ(target.Control().Ask("set-iram 20 4321"), "ok");
    LinkBatches& batches = target.Link().Batches();

    CommandBatch first;
    first.WriteIo(0x11, 0x5678);
    const size_t io = first.ReadIo(0x10);
    CommandBatch second;
    second.WriteWord(0x00014000, 0xBEEF);
    const size_t word = second.ReadWord(0x00014000);
    const size_t iram = second.ReadIram(0x20);
    ASSERT_TRUE(batches.SendBatch(first));
    ASSERT_TRUE(batches.SendBatch(second));
    ASSERT_TRUE(batches.TakeBatch(first));
    ASSERT_TRUE(batches.TakeBatch(second));

    EXPECT_EQ(first.Value(io), 0x1234u);
    EXPECT_EQ(second.Value(word), 0xBEEFu);
    EXPECT_EQ(second.Value(iram), 0x4321u);
    EXPECT_EQ(target.Control().Ask("dump io 11"), "5678");
    const test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 2u);
    EXPECT_EQ(HexBytes(capture.hostWrites[0]), "05 11 78 56 04 10");
    EXPECT_EQ(HexBytes(capture.hostWrites[1]), "03 00 40 01 00 EF BE 02 00 40 01 00 00 20");
    // The line is free again for single commands.
    EXPECT_EQ(target.Link().ReadIo(0x10), 0x1234u);
}

TEST(LinkBatches, ChipsWithoutAcknowledgesRunTheBatchOneCommandAfterTheOther) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORA420"}, FamilyTraits(monitor::FamilyQorA42x), error)) << error;
    CommandBatch batch;
    batch.WriteIo(5, 0x1234);
    const size_t read = batch.ReadIo(5);
    ASSERT_TRUE(target.Link().Batches().RunBatch(batch));
    EXPECT_EQ(batch.Value(read), 0x1234u);
    EXPECT_EQ(target.Transcript(), (Lines{"WrIo r=05 v=1234 -> none", "RdIo r=05 -> 34 12"}));
}

// A corrupted acknowledge in the first batch: neither batch counts, the second is not resent,
// and the next command finds the line quiet.
TEST(LinkBatches, ABatchThatGoesWrongLosesTheBatchesBehindIt) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "corrupt 01 out byte 1"},
                             FamilyTraits(monitor::FamilyQorB6xx), error))
        << error;
    ASSERT_EQ(target.Control().Ask("set-io 10 1234"), "ok");
    LinkBatches& batches = target.Link().Batches();
    CommandBatch first;
    first.WriteIo(0x11, 0x5678);
    CommandBatch second;
    second.WriteIo(0x12, 0x9ABC);
    ASSERT_TRUE(batches.SendBatch(first));
    ASSERT_TRUE(batches.SendBatch(second));
    EXPECT_FALSE(batches.TakeBatch(first));
    EXPECT_FALSE(batches.TakeBatch(second));

    EXPECT_TRUE(target.Link().Linked());
    EXPECT_EQ(target.Link().ReadIo(0x10), 0x1234u);
    const test::LinkCaptureContents capture = target.Capture();
    bool noted = false;
    for (const std::string& note : capture.notes)
        noted = noted || note.find("a batch of 1 commands went wrong (2 on the line)") != std::string::npos;
    EXPECT_TRUE(noted);
    // Only the resynchronisation pair follows the two batches: nothing was resent.
    EXPECT_EQ(HexBytes(capture.hostBytes), "05 11 78 56 05 12 BC 9A 00 55 04 10");
}

} // namespace
} // namespace qor
