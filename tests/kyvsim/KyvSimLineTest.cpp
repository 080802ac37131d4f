// The simulated monitor's side of the line as a chip has it: a receive buffer of bounded size
// that loses what comes while it is full, nothing read while the core runs but the QORCxxx stop
// request, a reset that brings the memories back to power-on, and faults aimed at one byte of a
// command as the host sent it.
#include "tests/support/kyvsim/KyvSim.h"
#include "tests/support/kyvsim/KyvSimControl.h"

#include <gtest/gtest.h>

namespace qor::kyvsim {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes BlockCommand(uint8_t opcode, uint32_t address, uint16_t count) {
    return {opcode,
            static_cast<uint8_t>(address),
            static_cast<uint8_t>(address >> 8),
            static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 24),
            static_cast<uint8_t>(count),
            static_cast<uint8_t>(count >> 8)};
}

Bytes WriteBlock(uint32_t address, const std::vector<uint16_t>& words) {
    Bytes bytes = BlockCommand(0x0C, address, static_cast<uint16_t>(words.size()));
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

struct TranscribedSim {
    KyvSim sim;
    std::vector<std::string> lines;
    explicit TranscribedSim(const char* chip) : sim(*FindChip(chip)) {
        sim.SetTranscript([this](const std::string& line) { lines.push_back(line.substr(line.find(' ') + 1)); });
    }
    void Send(const Bytes& bytes, double now = 0) {
        for (uint8_t byte : bytes)
            sim.Receive(byte, now);
    }
    std::string Control(const std::string& line) {
        bool quit = false;
        return HandleControl(sim, line, 0, quit);
    }
};

// A block read of 100 words keeps the monitor sending for 200 byte times; a block write sent
// right behind it arrives meanwhile. What the buffer holds is taken once the reply is out.
TEST(KyvSimLine, TheReceiveBufferHoldsWhatComesWhileTheMonitorAnswersAndLosesTheRest) {
    struct Case {
        size_t buffer;
        uint64_t lost;
        bool acknowledged;
    };
    // 1 ms per byte: the read is in at 7, its reply goes out from 8 to 207; the write's bytes
    // arrive from 8 on, the 199 of them before 207 wait.
    const Case cases[] = {{256, 0, true}, {199, 0, true}, {198, 1, false}, {16, 183, false}};
    std::vector<uint16_t> words(120);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x4000 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        TranscribedSim s("QORB621");
        s.sim.SetByteTime(1.0);
        s.sim.SetReceiveBuffer(c.buffer);
        s.Send(BlockCommand(0x0B, 0x2000, 100));
        s.Send(WriteBlock(0x3000, words));
        const Bytes out = s.sim.TakeDue(1000);
        ASSERT_GE(out.size(), 200u);
        EXPECT_EQ(out.size(), c.acknowledged ? 201u : 200u);
        EXPECT_EQ(s.sim.Overruns(), c.lost);
        EXPECT_EQ(s.sim.Memory().ReadWord(0x3000 + 119), c.acknowledged ? 0x4000 + 119 : 0xFFFF);
        EXPECT_EQ(s.Control("overruns"), std::to_string(c.lost));
        const bool noted = std::any_of(s.lines.begin(), s.lines.end(), [](const std::string& line) {
            return line.rfind("receive buffer full:", 0) == 0;
        });
        EXPECT_EQ(noted, c.lost > 0);
    }
}

// Unpaced, a reply takes no time and nothing ever waits: the old behaviour of every test that
// does not ask for the line rate.
TEST(KyvSimLine, WithoutLineTimeNothingWaits) {
    TranscribedSim s("QORB621");
    s.sim.SetReceiveBuffer(1);
    s.Send(BlockCommand(0x0B, 0x2000, 100));
    s.Send(WriteBlock(0x3000, std::vector<uint16_t>(120, 0x1111)));
    EXPECT_EQ(s.sim.TakeDue(0).size(), 201u);
    EXPECT_EQ(s.sim.Overruns(), 0u);
}

// Bytes that waited are taken when the reply is out, even when nothing else comes: the program
// wakes for it.
TEST(KyvSimLine, WaitingBytesAreTakenWhenTheReplyIsOut) {
    TranscribedSim s("QORB621");
    s.sim.SetByteTime(1.0);
    s.Send(BlockCommand(0x0B, 0x2000, 4));
    s.Send({0x04, 0x10});
    // The read is in at 7 and answered from 8 to 15; the I/O read arrived at 9 and waits.
    EXPECT_EQ(s.sim.NextDue(), 8);
    EXPECT_EQ(s.sim.TakeDue(15).size(), 8u);
    EXPECT_EQ(s.sim.NextDue(), 16);
    EXPECT_EQ(s.sim.TakeDue(16), (Bytes{0x00}));
    EXPECT_EQ(s.sim.TakeDue(17), (Bytes{0x00}));
}

TEST(KyvSimLine, ARunningCoreTakesNothingButTheQorcStopRequest) {
    struct Case {
        const char* chip;
        bool stopsOnRequest;
    };
    for (const Case& c : {Case{"QORC242", true}, Case{"QORB621", false}}) {
        SCOPED_TRACE(c.chip);
        TranscribedSim s(c.chip);
        ASSERT_EQ(s.Control("set-io 10 1234"), "ok");
        // No trap word anywhere: the core runs free.
        s.Send({0x09, 0x00, 0x01});
        ASSERT_TRUE(s.sim.Decoder().Running());
        s.Send({0x04, 0x10});
        EXPECT_TRUE(s.sim.TakeDue(0).empty());
        EXPECT_EQ(s.lines.back(), "core running: 10 lost");
        s.Send({0xFF});
        EXPECT_EQ(s.sim.Decoder().Running(), !c.stopsOnRequest);
        if (!c.stopsOnRequest) {
            EXPECT_TRUE(s.sim.TakeDue(0).empty());
            ASSERT_EQ(s.Control("halt"), "ok");
        }
        EXPECT_EQ(s.sim.TakeDue(0), (Bytes{0xAA, 0x55}));
        s.Send({0x04, 0x10});
        EXPECT_EQ(s.sim.TakeDue(0), (Bytes{0x34, 0x12}));
    }
}

// What the host wrote is gone after a reset; what the target started with, the internal flash
// and the fuses are not.
TEST(KyvSimLine, AResetBringsTheMemoriesBackToPowerOn) {
    TranscribedSim s("QORB621");
    ASSERT_EQ(s.Control("set-mem 200 1234"), "ok");
    ASSERT_EQ(s.Control("set-io 20 0042"), "ok");
    s.sim.KeepAsPowerOn();
    s.Send(WriteBlock(0x200, {0xAAAA, 0xBBBB}));
    s.Send({0x01, 0x10, 0x34, 0x12});             // internal RAM 0x10
    s.Send({0x05, 0x20, 0x78, 0x56});             // I/O 0x20
    s.Send({0x0F, 0x80, 0x00, 0x02, 0x11, 0x22}); // internal flash word 0x40
    ASSERT_EQ(s.Control("set-fuse 8 7F7F"), "ok");
    s.Send({0x09, 0x00, 0x01});
    ASSERT_TRUE(s.sim.Decoder().Running());
    s.sim.TakeDue(0);

    s.sim.Reset(0);
    EXPECT_EQ(s.sim.TakeDue(0), Bytes{0xAC});
    EXPECT_FALSE(s.sim.Decoder().Running());
    KyvSimMemory& memory = s.sim.Memory();
    EXPECT_EQ(memory.ReadWord(0x200), 0x1234);
    EXPECT_EQ(memory.ReadWord(0x201), 0xFFFF);
    EXPECT_EQ(memory.ReadIram(0x10), 0u);
    EXPECT_EQ(memory.ReadIo(0x20), 0x0042);
    EXPECT_EQ(memory.ReadWord(0x40), 0x2211);
    EXPECT_EQ(memory.ReadFuse(8), 0x7F7F);
    EXPECT_EQ(memory.ReadIo(250), s.sim.Chip().packageCode);
}

// Three one-word writes to 0x100, 0x101 and 0x102 with I/O reads between them; each fault is
// aimed at one byte of one command by its opcode and place.
TEST(KyvSimLine, AFaultFindsTheByteOfTheCommandItNames) {
    struct Case {
        const char* fault;
        std::vector<uint16_t> memory; // 0x100 to 0x102 afterwards
        Bytes replies;
    };
    const Bytes ioReply = {0x00, 0x00};
    const Case cases[] = {
        {"", {0x1111, 0x2222, 0x3333}, {0xAC, 0, 0, 0xAC, 0, 0, 0xAC}},
        // The second write's low address byte 01 becomes 00: it lands on the first word.
        {"corrupt 01 in WrBlock 2 at 2", {0x2222, 0xFFFF, 0x3333}, {0xAC, 0, 0, 0xAC, 0, 0, 0xAC}},
        // The second write's high data byte flips a bit.
        {"corrupt 80 in WrBlock 2 at 9", {0x1111, 0xA222, 0x3333}, {0xAC, 0, 0, 0xAC, 0, 0, 0xAC}},
        // The third command (the second write) by its place among all commands, counting the
        // I/O read: its opcode is lost and the rest is read as two internal-RAM writes.
        {"drop in cmd 3 at 1", {0x1111, 0xFFFF, 0x3333}, {0xAC, 0, 0, 0xAC, 0xAC, 0, 0, 0xAC}},
        // The I/O read's opcode twice: 04 04 reads register 4, then 10 is BlowEnter.
        {"dup in RdIo 1 at 1", {0x1111, 0x2222, 0x3333}, {0xAC, 0, 0, 0xAC, 0xAC, 0, 0, 0xAC}},
        // The target resets at the second write's first data byte: the first write is gone.
        {"reset in WrBlock 2 at 8", {0xFFFF, 0xFFFF, 0x3333}, {0xAC, 0, 0, 0xAC, 0, 0, 0xAC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TranscribedSim s("QORB621");
        if (*c.fault) {
            ASSERT_EQ(s.Control(std::string("fault ") + c.fault), "ok");
        }
        s.Send(WriteBlock(0x100, {0x1111}));
        s.Send({0x04, 0x10});
        s.Send(WriteBlock(0x101, {0x2222}));
        s.Send({0x04, 0x10});
        s.Send(WriteBlock(0x102, {0x3333}));
        EXPECT_EQ(s.sim.TakeDue(0), c.replies);
        KyvSimMemory& memory = s.sim.Memory();
        EXPECT_EQ((std::vector<uint16_t>{memory.ReadWord(0x100), memory.ReadWord(0x101), memory.ReadWord(0x102)}),
                  c.memory);
    }
}

TEST(KyvSimLine, FaultsThatCannotBeAimedSoAreRefused) {
    TranscribedSim s("QORB621");
    for (const char* bad : {"fault dead out RdBlock 1", "fault reset in cmd 2", "fault drop in Nothing 1",
                            "fault drop in cmd 1 at 0", "fault drop in at 2"}) {
        EXPECT_EQ(s.Control(bad).rfind("error:", 0), 0u) << bad;
    }
    EXPECT_EQ(s.Control("fault drop in WrFlash 1 at 3"), "ok");
    EXPECT_EQ(s.Control("fault corrupt 01 out RdBlock 1 at 2"), "ok");
    EXPECT_EQ(s.Control("fault late 5 out cmd 2 at 3"), "ok");
    EXPECT_EQ(s.Control("fault reset in rdblock 2 at 7"), "ok");
}

// A fault towards the host named by an opcode counts only the replies to that opcode's commands.
TEST(KyvSimLine, AReplyFaultNamedByItsCommandFindsThatCommandsReply) {
    TranscribedSim s("QORB621");
    ASSERT_EQ(s.Control("fault corrupt FF out RdBlock 2 at 1"), "ok");
    for (int round = 0; round < 2; ++round) {
        s.Send({0x04, 0x10});
        s.Send(BlockCommand(0x0B, 0x2000, 2));
    }
    EXPECT_EQ(s.sim.TakeDue(1000), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x00, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(s.Control("faults"), "0");
}

// One byte of a reply late: it and the bytes behind it come that much later, and the monitor
// reads nothing meanwhile, so what the host sent behind the command waits in the buffer.
TEST(KyvSimLine, AReplyByteLateKeepsTheMonitorFromReadingUntilTheReplyIsOut) {
    TranscribedSim s("QORB621");
    s.sim.SetByteTime(1.0);
    ASSERT_EQ(s.Control("fault late 50 out cmd 1 at 3"), "ok");
    // The read is in at 7; its reply's bytes 1 and 2 are due at 8 and 9, byte 3 at 60.
    s.Send(BlockCommand(0x0B, 0x2000, 4));
    s.Send(WriteBlock(0x3000, {0x1111}));
    EXPECT_EQ(s.sim.TakeDue(9).size(), 2u);
    EXPECT_EQ(s.sim.TakeDue(59).size(), 0u);
    EXPECT_EQ(s.sim.Memory().ReadWord(0x3000), 0xFFFFu);
    // The rest of the reply, then the write's acknowledge once the reply is out.
    EXPECT_EQ(s.sim.TakeDue(70).size(), 7u);
    EXPECT_EQ(s.sim.Memory().ReadWord(0x3000), 0x1111u);
    EXPECT_EQ(s.Control("faults"), "0");
}

} // namespace
} // namespace qor::kyvsim
