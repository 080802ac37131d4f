// The framing of commands on the simulated target program: a dead line, and bytes that came
// unasked before a command.
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/LinkWords.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::FamilyTraits;
using test::HexBytes;
using test::LinkOnKyvSim;

TEST(LinkProtocol, ADeadLineIsReportedOnceAndLaterCallsSendNothing) {
    test::SteppingClock stepping(20);
    LinkOnKyvSim target(&stepping);
    std::string error;
    // The dead fault leaves every command without an answer, so the stepping clock has to carry
    // the call through its time-outs.
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "dead"}, FamilyTraits(monitor::FamilyQorB6xx), error))
        << error;
    MSComm& link = target.Link();

    EXPECT_EQ(link.ReadIo(0x10), UnknownValue);
    EXPECT_FALSE(link.Linked());
    EXPECT_EQ(target.ComIf().Losses(), 1);
    ASSERT_EQ(target.Prompt().Messages().size(), 1u);
    EXPECT_EQ(target.Prompt().Messages()[0].text, "Timeout\nPlease Reset");
    EXPECT_EQ(target.Prompt().Messages()[0].caption, "Alert");

    // The count is taken after the link was lost. Each call below has to fail on the lost link by
    // itself, without adding to this count, to the losses or to the messages.
    uint64_t sent = link.Transport().BytesSent();
    std::vector<uint16_t> words(4, 0x1234);
    // The literal pins the value callers get for UnknownValue: all 32 bits set, which no 16-bit
    // register content such as 0x1234 can equal.
    EXPECT_EQ(link.ReadIo(0x10), 0xFFFFFFFFu);
    EXPECT_EQ(link.ReadIram(0x10), UnknownValue);
    EXPECT_EQ(link.Commands().ReadXtMem(0x10, 0), UnknownValue);
    EXPECT_EQ(link.ReadDsp(1, 2), UnknownValue);
    EXPECT_FALSE(link.Download().ReadBlock(0, 0, 4, words.data()));
    EXPECT_FALSE(link.WriteIo(0x10, 1));
    EXPECT_FALSE(link.Download().WriteBlock(0, 0, 4, words.data(), true));
    EXPECT_FALSE(link.Flash().WriteFlash(0, 4, words.data()));
    EXPECT_FALSE(link.Commands().GoRun());
    uint8_t byte = 0;
    double stamp = 0;
    // Receiving fails too, so a loop that waits for bytes from a lost target comes to an end.
    EXPECT_FALSE(link.ReceiveByte(byte, stamp));
    EXPECT_EQ(link.Protocol().ReadReplyWord(), UnknownValue);
    EXPECT_EQ(link.Transport().BytesSent(), sent);
    EXPECT_EQ(target.ComIf().Losses(), 1);
    EXPECT_EQ(target.Prompt().Messages().size(), 1u);
    // The command, then the pair of each resynchronisation attempt.
    EXPECT_EQ(HexBytes(target.Capture().hostBytes), "04 10 00 55 00 55 00 55 00 55");
}

TEST(LinkProtocol, BytesNobodyAskedForAreThrownAwayBeforeTheNextCommand) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, FamilyTraits(monitor::FamilyQorB6xx), error)) << error;
    // The monitor starts again and announces itself with an acknowledge nobody waits for.
    ASSERT_EQ(target.Control().Ask("reset"), "ok");
    // The stray byte must have arrived before the next command starts. Without this wait it could
    // come in after the command was sent and be taken for the first byte of the reply.
    ASSERT_TRUE(test::WaitUntil([&] { return target.Link().Transport().BytesAvailable() > 0; }));
    ASSERT_EQ(target.Control().Ask("set-io 10 1234"), "ok");

    // The reply to the read is 34 12. Had the waiting acknowledge been kept, it would have been
    // read as the low byte and the value would be wrong.
    EXPECT_EQ(target.Link().ReadIo(0x10), 0x1234u);
    EXPECT_EQ(target.Link().Protocol().StaleBytesDiscarded(), 1u);
    test::LinkCaptureContents capture = target.Capture();
    // The discard also leaves a note in the capture, so someone reading a recorded session can see
    // why a byte has no command.
    ASSERT_EQ(capture.notes.size(), 1u);
    EXPECT_NE(capture.notes[0].find("discarded 1 stale bytes"), std::string::npos) << capture.notes[0];
}

} // namespace
} // namespace qor
