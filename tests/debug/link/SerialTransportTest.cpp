/*
 * Runs SerialTransport against a pseudo-terminal, with the test playing the device at the master
 * end while the link opens the slave end by its port number. The fixture points an environment
 * variable at the slave path, so an ordinary open reaches it. Bytes written to the master come
 * back through the link's receive ring and ReadByte, and what the link sends is collected with
 * ReadMaster. Where a test depends on a time-out, a stepping clock replaces the real one and the
 * limits are counted in the link's own time. The scripted prompt records messages, which shows
 * what the user would have been told.
 */
#include "debug/link/SerialTransport.h"
#include "debug/link/LinkDeadline.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/PosixSerialPort.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/serial/PortHolder.h"
#include "tests/support/serial/PseudoTerminal.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

using namespace std::chrono_literals;

// Must be the number in the variable name that SetUp sets, or Open would look for a different
// port.
constexpr unsigned TestPort = 7;

// A link on COM7 with a pseudo-terminal behind it through the environment override.
class SerialTransportOnPty : public ::testing::Test {
protected:
    // A failed assertion here makes the test framework skip the test body, so no link is opened
    // without a terminal behind it.
    void SetUp() override {
        ASSERT_TRUE(pty.Valid());
        setenv("QOR_COMPORT_7", pty.SlavePath().c_str(), 1);
    }
    // The environment belongs to the whole process, so the path of a closed terminal would
    // otherwise be left for later tests.
    void TearDown() override { unsetenv("QOR_COMPORT_7"); }

    bool Open(SerialTransport& link, bool quiet = true) {
        link.SetPortNumber(TestPort);
        return link.OpenPort(true, quiet);
    }

    // Each link is a local of its test body and is therefore destroyed before these members, which
    // it is built on.
    test::PseudoTerminal pty;
    ComPortOpener opener{nullptr};
    ScriptedPrompt prompt;
    MonotonicClock clock;
};

// Counts the processor time of all threads, the link's reader included, while sleeping adds
// nothing. Only the difference of two readings is used.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(SerialTransportOnPty, ComNumberOpensThePseudoTerminalOfTheOverride) {
    SerialTransport link(opener, prompt, clock);
    ASSERT_TRUE(Open(link)) << link.LastError();
    ASSERT_TRUE(pty.WriteMaster({0x42}));
    uint8_t byte = 0;
    double stamp = -1;
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    EXPECT_EQ(byte, 0x42);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(SerialTransportOnPty, ABurstLargerThanTheRingWaitsForTheConsumerAndKeepsItsOrder) {
    SerialTransport link(opener, prompt, clock);
    ASSERT_TRUE(Open(link)) << link.LastError();
    link.StartRunTimer();
    constexpr size_t Total = 40000;
    std::vector<uint8_t> sent(Total);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1792 + 1, which gives 1. A lost run of 256 bytes therefore shows up as a mismatch.
    for (size_t i = 0; i < Total; ++i)
        sent[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    // Writes from a second thread, because the write can stall once the ring and the terminal's
    // buffers are full, and only the read loop below makes room again.
    std::thread writer([&] { EXPECT_TRUE(pty.WriteMaster(sent)); });

    // The reader fills the ring and then waits, holding at most the one block it read last; a
    // reader that dropped or overwrote bytes once the ring was full fails the ordered read below.
    ASSERT_TRUE(test::WaitUntil([&] { return link.BytesAvailable() >= ReceiveRing::Capacity; }));
    EXPECT_EQ(link.BytesAvailable(), ReceiveRing::Capacity);
    EXPECT_LE(link.BytesReceived(), ReceiveRing::Capacity + SerialTransport::ReadBlockBytes);

    // Starts below any run time, so the first comparison passes. Equal stamps are allowed, as
    // neighbouring bytes may arrive together.
    double previous = -1;
    for (size_t i = 0; i < Total; ++i) {
        uint8_t byte = 0;
        double stamp = 0;
        ASSERT_TRUE(link.ReadByte(byte, stamp)) << "byte " << i;
        ASSERT_EQ(byte, sent[i]) << "byte " << i;
        ASSERT_GE(stamp, previous) << "byte " << i;
        previous = stamp;
    }
    writer.join();
    EXPECT_EQ(link.BytesAvailable(), 0u);
}

TEST_F(SerialTransportOnPty, ReadingSilenceGivesUpAfterASecondOfTheLinksClock) {
    // At 50 per step a second is over after about 20 readings, and the upper limit of 1200 leaves
    // room for four more.
    test::SteppingClock stepping(50);
    SerialTransport link(opener, prompt, stepping);
    ASSERT_TRUE(Open(link)) << link.LastError();
    uint64_t before = stepping.Peek();
    auto realStart = std::chrono::steady_clock::now();
    uint8_t byte = 0;
    double stamp = 0;
    EXPECT_FALSE(link.ReadByte(byte, stamp));
    EXPECT_GE(stepping.Peek() - before, 1000u);
    EXPECT_LT(stepping.Peek() - before, 1200u);
    // Ended by the link's clock, long before the steady clock would have ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart,
              1000ms + std::chrono::milliseconds(LinkDeadline::StuckClockGraceMs));
}

TEST_F(SerialTransportOnPty, HighBaudSettingsReachTheLineAndFlowControlBytesPassBothWays) {
    SerialTransport link(opener, prompt, clock);
    ASSERT_TRUE(Open(link)) << link.LastError();
    ASSERT_TRUE(link.ApplySettings("115200,N,8,1")) << link.LastError();
    termios state{};
    // Terminal settings belong to the device and not to one descriptor, so the test's own slave
    // descriptor shows what the link has set.
    ASSERT_EQ(tcgetattr(pty.Slave(), &state), 0);
    EXPECT_EQ(cfgetospeed(&state), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetispeed(&state), static_cast<speed_t>(B115200));
    EXPECT_EQ(state.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(state.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // Any of these would change the bytes sent below: IXON takes 0x11 and 0x13 as flow control,
    // ICRNL turns 0x0D into 0x0A, INLCR does the reverse, and ISTRIP cuts 0xFF to 0x7F.
    EXPECT_EQ(state.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
    // ICANON would hold input back until a line ends, and ISIG would take 0x03 as an interrupt.
    EXPECT_EQ(state.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(state.c_oflag & OPOST, 0u);

    const std::vector<uint8_t> bytes = {0x11, 0x13, 0x0D, 0x0A, 0x03, 0xFF, 0x00};
    ASSERT_TRUE(pty.WriteMaster(bytes));
    for (uint8_t expected : bytes) {
        uint8_t byte = 0;
        double stamp = 0;
        ASSERT_TRUE(link.ReadByte(byte, stamp));
        EXPECT_EQ(byte, expected);
    }
    ASSERT_TRUE(link.WriteBuffered(bytes.data(), bytes.size()));
    // Held until the link waits for a reply.
    EXPECT_TRUE(pty.ReadMaster(1, 50).empty());
    // Asking for received bytes counts as waiting for a reply, so this call is what sends the
    // seven buffered bytes; without it the next read would find nothing.
    EXPECT_EQ(link.BytesAvailable(), 0u);
    EXPECT_EQ(pty.ReadMaster(bytes.size(), 2000), bytes);
    EXPECT_EQ(link.BytesSent(), bytes.size());
}

TEST_F(SerialTransportOnPty, OutputGoesOutInBlocksOf512) {
    SerialTransport link(opener, prompt, clock);
    ASSERT_TRUE(Open(link)) << link.LastError();
    std::vector<uint8_t> bytes(700);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(link.WriteBuffered(bytes.data(), bytes.size()));
    // The first full block leaves by itself, and the other 700 - 512 = 188 bytes stay buffered
    // until FlushOutput.
    EXPECT_EQ(link.BytesSent(), 512u);
    EXPECT_EQ(pty.ReadMaster(512, 2000).size(), 512u);
    ASSERT_TRUE(link.FlushOutput());
    EXPECT_EQ(pty.ReadMaster(188, 2000).size(), 188u);
    EXPECT_EQ(link.BytesSent(), 700u);
}

TEST_F(SerialTransportOnPty, BytesCarryTheRunTimeAtWhichTheyArrived) {
    test::SteppingClock stepping(1);
    SerialTransport link(opener, prompt, stepping);
    ASSERT_TRUE(Open(link)) << link.LastError();
    link.StartRunTimer();
    // Freezes the run time at 123.5, a value a double holds exactly, so the stamps can be compared
    // for equality.
    link.StopRunTimer(123.5);
    ASSERT_TRUE(pty.WriteMaster({1, 2}));
    uint8_t byte = 0;
    double stamp = 0;
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    EXPECT_EQ(stamp, 123.5);
    // The second byte is read with the timer running again but still carries 123.5, because the
    // stamp is taken on arrival and not on reading.
    link.StartRunTimer();
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    EXPECT_EQ(stamp, 123.5);
    ASSERT_TRUE(pty.WriteMaster({3}));
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    // The timer goes on from where it stopped instead of starting again at zero.
    EXPECT_GT(stamp, 123.5);
}

TEST_F(SerialTransportOnPty, CaptureRecordsBothDirectionsWithTimes) {
    std::string path = test::ScratchFolder() + "capture.txt";
    SerialTransport link(opener, prompt, clock);
    link.SetCapturePath(path);
    ASSERT_TRUE(Open(link)) << link.LastError();
    ASSERT_TRUE(link.SendByte(0x05));
    // SendByte only buffers, so the flush puts the sent byte on the line, and into the capture,
    // before the reply.
    ASSERT_TRUE(link.FlushOutput());
    ASSERT_TRUE(pty.WriteMaster({0xAC, 0x01}));
    uint8_t byte = 0;
    double stamp = 0;
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    // Closes the port first, so that the file is not read while the capture is still being
    // written.
    link.OpenPort(false, true);
    std::ifstream in(path);
    std::string header, sent, received;
    std::getline(in, header);
    std::getline(in, sent);
    std::getline(in, received);
    EXPECT_EQ(header.rfind("; Qorlan link capture", 0), 0u);
    // H marks bytes sent by the link and T those it received. Only part of each line is compared,
    // since the times differ from run to run.
    EXPECT_NE(sent.find(" H 05"), std::string::npos) << sent;
    EXPECT_NE(received.find(" T AC 01"), std::string::npos) << received;
}

TEST_F(SerialTransportOnPty, HangUpIsReportedOnceAndLeavesTheReaderIdle) {
    // The link's clock counts its own readings, so "at once" below is told by the link's time,
    // whatever the machine's load.
    test::SteppingClock counting(1);
    SerialTransport link(opener, prompt, counting);
    ASSERT_TRUE(Open(link)) << link.LastError();
    ASSERT_TRUE(pty.WriteMaster({0x99}));
    // The byte is in the ring before the line goes.
    ASSERT_TRUE(test::WaitUntil([&] { return link.BytesAvailable() == 1; }));
    pty.CloseMaster();

    std::string reason;
    ASSERT_TRUE(test::WaitUntil([&] { return link.LineLost(); }));
    // LineLost only looks, while TakeLineLoss also clears the report, which is why the second call
    // further down gives false.
    ASSERT_TRUE(link.TakeLineLoss(reason));
    EXPECT_NE(reason.find("hung up"), std::string::npos) << reason;

    // What came before the hang-up is still there; then the read ends at once.
    uint8_t byte = 0;
    double stamp = 0;
    ASSERT_TRUE(link.ReadByte(byte, stamp));
    EXPECT_EQ(byte, 0x99);
    const uint64_t before = counting.Peek();
    EXPECT_FALSE(link.ReadByte(byte, stamp));
    // The clock moves by 1 per reading, so a read that waited its full second would use about 1000
    // and not fewer than 100.
    EXPECT_LT(counting.Peek() - before, 100u) << "the read waited out its second";

    // A hung-up line keeps reporting itself as ready, so a reader that went on polling it would
    // spin. The limit of 0.2 s over a 2 s sleep is a tenth of one processor.
    double cpuBefore = ProcessCpuSeconds();
    std::this_thread::sleep_for(2s);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.2);
    EXPECT_FALSE(link.TakeLineLoss(reason));

    // A write to the dead line fails and is not counted.
    ASSERT_TRUE(link.SendByte(0x05));
    // Sending succeeded because the byte was only buffered; the failure appears when it has to go
    // out.
    EXPECT_FALSE(link.FlushOutput());
    EXPECT_EQ(link.BytesSent(), 0u);
    EXPECT_FALSE(link.LastError().empty());
    EXPECT_TRUE(link.OpenPort(false, true) == false);
}

TEST_F(SerialTransportOnPty, APortHeldByAnotherProcessIsToldToTheUser) {
    test::PortHolder holder(pty.SlavePath());
    // Without this check a holder that failed to take the port would look like a fault in the
    // link.
    ASSERT_TRUE(holder.Holds());

    SerialTransport link(opener, prompt, clock);
    EXPECT_FALSE(Open(link, true));
    EXPECT_TRUE(prompt.Messages().empty());
    // The same failure as above, but not quiet, so exactly one message is expected from the two
    // attempts.
    EXPECT_FALSE(Open(link, false));
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Can't open " + pty.SlavePath() + "!");
    EXPECT_EQ(prompt.Messages()[0].caption, "Communication Error");
    EXPECT_NE(link.LastError().find("in use"), std::string::npos) << link.LastError();

    holder.Release();
    // The same link object is used again, which shows that failed attempts do not keep it from
    // opening later.
    EXPECT_TRUE(Open(link)) << link.LastError();
}

TEST_F(SerialTransportOnPty, ANumberWithoutADeviceIsToldByItsName) {
    SerialTransport link(opener, prompt, clock);
    // The fixture sets an override for port 7 only, so the message has no device path to name and
    // uses the COM name.
    link.SetPortNumber(200);
    EXPECT_FALSE(link.OpenPort(true, false));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Can't open COM200!");
}

} // namespace
} // namespace qor
