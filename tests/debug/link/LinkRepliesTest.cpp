// How the link gets over lost, corrupted, duplicated and late reply bytes on the simulated target
// program: the resynchronisation, the resend and the replay of the whole reply.
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/LinkWords.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::Concat;
using test::Dump;
using test::FamilyTraits;
using test::HexBytes;
using test::LinkOnKyvSim;
using test::LittleEndian;
using test::Pattern;
using test::Preload;
using test::ResyncPair;
using Bytes = std::vector<uint8_t>;

// One fault on the line per row; the call still gives the right answer, the transcript shows the
// resynchronisation and the resend, and the next command gets its own reply.
TEST(LinkReplies, NoisyLineIsResynchronisedAndTheCommandResent) {
    const std::vector<uint16_t> block = Pattern(512, 0x0F00);
    const Bytes readIo = {0x04, 0x10}, writeIo = {0x05, 0x11, 0x78, 0x56};
    // A block read goes out twice.
    const Bytes readBlock =
        Concat({{0x0B, 0x00, 0x40, 0x00, 0x00, 0x00, 0x02}, {0x0B, 0x00, 0x40, 0x00, 0x00, 0x00, 0x02}});
    struct Case {
        const char* fault;
        Bytes command;
        // The reply time-out passes on a stepping clock where the reply never comes by itself.
        bool stepping;
    };
    const Case cases[] = {
        {"drop out byte 2", readIo, true},
        {"corrupt 01 out byte 1", writeIo, false},
        {"dup out byte 300", readBlock, false},
        {"late 1500 out byte 1", readIo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        test::SteppingClock stepping(10);
        LinkOnKyvSim target(c.stepping ? &stepping : nullptr);
        std::string error;
        // A slow line (the target does not pace it): two character times are long enough to see a
        // surplus byte even on a busy machine.
        ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", c.fault}, FamilyTraits(monitor::FamilyQorB6xx), error,
                                 "2400,N,8,2"))
            << error;
        ASSERT_EQ(target.Control().Ask("set-io 10 1234"), "ok");
        ASSERT_EQ(target.Control().Ask("set-io 12 9ABC"), "ok");
        Preload(target, 0x4000, block);
        MSComm& link = target.Link();

        if (c.command == readIo) {
            EXPECT_EQ(link.ReadIo(0x10), 0x1234u);
        } else if (c.command == writeIo) {
            EXPECT_TRUE(link.WriteIo(0x11, 0x5678));
            EXPECT_EQ(target.Control().Ask("dump io 11"), "5678");
        } else {
            std::vector<uint16_t> read(512);
            EXPECT_TRUE(link.Download().ReadBlock(0x4000, 0, 512, read.data()));
            EXPECT_EQ(read, block);
        }
        EXPECT_EQ(link.ReadIo(0x12), 0x9ABCu);
        EXPECT_TRUE(link.Linked());
        EXPECT_EQ(target.ComIf().Losses(), 0);
        EXPECT_TRUE(target.Prompt().Messages().empty());
        EXPECT_EQ(HexBytes(target.Capture().hostBytes),
                  HexBytes(Concat({c.command, ResyncPair, c.command, {0x04, 0x12}})));
    }
}

// The read is asked for twice in one record: both replies are replayed.
TEST(LinkReplies, A512WordReadRetriedAfterALostByteIsReplayedWhole) {
    test::SteppingClock stepping(10);
    LinkOnKyvSim target(&stepping);
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "drop out byte 700"},
                             FamilyTraits(monitor::FamilyQorB6xx), error))
        << error;
    std::vector<uint16_t> words = Pattern(512, 0x7700);
    Preload(target, 0x26000, words);

    std::vector<uint16_t> read(512);
    ASSERT_TRUE(target.Link().Download().ReadBlock(0x6000, 0x0002, 512, read.data()));
    EXPECT_EQ(read, Dump(target, 0x26000, 512));
    EXPECT_EQ(read, words);
    test::LinkCaptureContents capture = target.Capture();
    const Bytes request = {0x0B, 0x00, 0x60, 0x02, 0x00, 0x00, 0x02};
    const Bytes command = Concat({request, request});
    EXPECT_EQ(HexBytes(capture.hostBytes), HexBytes(Concat({command, ResyncPair, command})));
    // 2047 bytes of the two replies, the answer to the pair, then both replies again.
    ASSERT_EQ(capture.targetBytes.size(), 2047u + 2u + 2048u);
    EXPECT_EQ(Bytes(capture.targetBytes.end() - 1024, capture.targetBytes.end()), LittleEndian(words));
}

TEST(LinkReplies, AStopRequestedDuringAWaitLosesTheTargetWithoutAMessage) {
    test::SteppingClock stepping(1);
    LinkOnKyvSim target(&stepping);
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "dead"}, FamilyTraits(monitor::FamilyQorB6xx), error))
        << error;
    target.ComIf().AbortAfter(5);
    EXPECT_EQ(target.Link().ReadIo(0x10), UnknownValue);
    EXPECT_FALSE(target.Link().Linked());
    EXPECT_EQ(target.ComIf().Losses(), 1);
    EXPECT_TRUE(target.Prompt().Messages().empty());
    EXPECT_EQ(HexBytes(target.Capture().hostBytes), "04 10");
}

} // namespace
} // namespace qor
