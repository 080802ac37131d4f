/*
 * Drives the transport's bit-by-bit mode, in which bytes travel over the modem lines, against a
 * fake target that counts clock edges and bits. Sending clocks a byte out at once, while receiving
 * advances by repeated calls of BitBangBytesAvailable, whose bytes are then fetched with
 * TakeReceivedByte. The tests cover both directions, the end of streaming, and a target that stops
 * answering. The clock is a stepping one, so time-outs pass without real waiting.
 */
#include "debug/link/SerialTransport.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/serial/FakeModemPort.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// Each test starts with an open port. The link is declared last because it is built from the
// opener, the prompt and the clock, and the opener in turn from the target.
class SerialTransportModemLines : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.OpenPort(true, true)); }

    // Empties the receive queue, so a second call shows only what has arrived since.
    std::vector<uint8_t> TakeAll() {
        std::vector<uint8_t> bytes;
        uint8_t byte = 0;
        double stamp = 0;
        while (link.TakeReceivedByte(byte, stamp))
            bytes.push_back(byte);
        return bytes;
    }

    test::FakeModemTarget target;
    test::FakeModemOpener opener{target};
    ScriptedPrompt prompt;
    test::SteppingClock clock{1};
    SerialTransport link{opener, prompt, clock};
};

TEST_F(SerialTransportModemLines, AByteIsClockedOutWithAHandshakePerBit) {
    ASSERT_TRUE(link.BitBangSendByte(0xA5));
    ASSERT_TRUE(link.BitBangSendByte(0x01));
    EXPECT_EQ(target.Received(), (std::vector<uint8_t>{0xA5, 0x01}));
    // Two bytes of 8 bits make 16 edges, one per bit. An even number of edges brings RTS back to
    // the level it had before the first bit.
    EXPECT_EQ(target.RtsEdges(), 16);
    EXPECT_FALSE(target.Dtr());
    EXPECT_TRUE(target.Rts());
    EXPECT_EQ(link.BytesSent(), 2u);
}

TEST_F(SerialTransportModemLines, TheFirstReceiveStepOnlyReleasesTheClock) {
    // Four bytes in frames of 16 bits make two frames. Each frame takes two calls: one that makes
    // a single RTS edge and reads nothing, and one that clocks in the 16 bits and reports 2 bytes.
    target.Send({0x34, 0x12, 0x78, 0x56}, 16);
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    EXPECT_EQ(target.RtsEdges(), 1);
    EXPECT_FALSE(target.Rts());
    EXPECT_EQ(target.BitsLeftToSend(), 32u);

    EXPECT_EQ(link.BitBangBytesAvailable(), 2u);
    EXPECT_EQ(TakeAll(), (std::vector<uint8_t>{0x34, 0x12}));
    // The next frame: the clock is released again first.
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    EXPECT_EQ(link.BitBangBytesAvailable(), 2u);
    EXPECT_EQ(TakeAll(), (std::vector<uint8_t>{0x78, 0x56}));
    // With both frames taken, further calls report nothing, however often they are made.
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
}

TEST_F(SerialTransportModemLines, ATargetHoldingDsrIsNeverClocked) {
    target.Send({0x34, 0x12}, 16);
    target.HoldDsr(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    // The single edge is the release of the clock. Since DSR stays held, the five calls add no
    // other, and all 16 bits remain with the target.
    EXPECT_EQ(target.RtsEdges(), 1);
    EXPECT_EQ(target.BitsLeftToSend(), 16u);
}

// Only AA directly followed by 55 ends the stream, and the pair itself is still delivered. In the
// first row 77 therefore stays behind. In the second the pair ends at the third byte, but an AA
// stands before it and streaming goes on. In the third, 20 separates the two.
TEST_F(SerialTransportModemLines, StreamingEndsOnlyAtAA55) {
    struct Case {
        std::vector<uint8_t> sent;
        std::vector<uint8_t> delivered;
        bool stillStreaming;
    } cases[] = {
        {{0x10, 0xAA, 0x55, 0x77}, {0x10, 0xAA, 0x55}, false},
        {{0xAA, 0xAA, 0x55, 0x66}, {0xAA, 0xAA, 0x55, 0x66}, true},
        {{0x55, 0xAA, 0x20, 0x55}, {0x55, 0xAA, 0x20, 0x55}, true},
    };
    for (const Case& c : cases) {
        test::FakeModemTarget fresh;
        test::FakeModemOpener freshOpener{fresh};
        SerialTransport streamLink{freshOpener, prompt, clock};
        ASSERT_TRUE(streamLink.OpenPort(true, true));
        fresh.Send(c.sent, 8);
        streamLink.SetStreamingReceive(true);
        std::vector<uint8_t> delivered;
        // The limit of 20 steps ends the loop if bytes stop coming; the size check ends it in the
        // rows where streaming continues.
        for (int step = 0; step < 20 && streamLink.StreamingReceive() && delivered.size() < c.sent.size(); ++step) {
            streamLink.BitBangBytesAvailable();
            uint8_t byte = 0;
            double stamp = 0;
            while (streamLink.TakeReceivedByte(byte, stamp))
                delivered.push_back(byte);
        }
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(streamLink.StreamingReceive(), c.stillStreaming);
    }
}

// The send has to give up no earlier than its time-out and less than 20 ms after it. It leaves DTR
// low and an error text, and the unfinished byte is not counted as sent.
TEST_F(SerialTransportModemLines, AnEdgeWithoutHandshakeEndsWithinItsTime) {
    target.Freeze();
    uint64_t before = clock.Peek();
    EXPECT_FALSE(link.BitBangSendByte(0x5A));
    EXPECT_GE(clock.Peek() - before, SerialTransport::SendHandshakeTimeoutMs);
    EXPECT_LT(clock.Peek() - before, SerialTransport::SendHandshakeTimeoutMs + 20);
    EXPECT_FALSE(target.Dtr());
    EXPECT_FALSE(link.LastError().empty());
    EXPECT_EQ(link.BytesSent(), 0u);
}

TEST_F(SerialTransportModemLines, AFrameWithoutHandshakeIsDroppedAfterItsTime) {
    target.Send({0x34, 0x12}, 16);
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    // The target freezes after the clock was released, so the second call begins a frame that
    // cannot be completed. It must return 0 within its time and leave no partial byte in the
    // queue.
    target.Freeze();
    uint64_t before = clock.Peek();
    EXPECT_EQ(link.BitBangBytesAvailable(), 0u);
    EXPECT_GE(clock.Peek() - before, SerialTransport::ReceiveHandshakeTimeoutMs);
    EXPECT_LT(clock.Peek() - before, SerialTransport::ReceiveHandshakeTimeoutMs + 20);
    EXPECT_TRUE(TakeAll().empty());
}

} // namespace
} // namespace qor
