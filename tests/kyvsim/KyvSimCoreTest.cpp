// The simulated Kyv core: runs that stop on a trap word or a hardware breakpoint and leave the
// stop frame the host's register table reads, free runs that stream trace bytes until stopped,
// and the QORCxxx monitor mailbox.
#include "tests/kyvsim/support/SimulatedChip.h"

#include <gtest/gtest.h>

namespace qor::kyvsim {
namespace {

using test::Bytes;
using test::StopReply;
using Sim = test::SimulatedChip;

TEST(KyvSimCore, StopFrameLiesWhereTheHostsRegisterTableReadsIt) {
    struct Case {
        const char* chip;
        uint32_t context; // frame base 0x60 (0x200 on QORCxxx) with Z and CY set
        uint32_t r3;      // where R3 lies
        uint32_t savedIp; // the word below SP
    };
    const Case cases[] = {
        {"QORB621", 0x0560, 0x67, 0x6C},
        {"QORA421", 0x0560, 0x6B, 0x70},
        {"QORC242", (0x12u << 10) | 0x200, 0x207, 0x20C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        Sim s(c.chip);
        ASSERT_EQ(s.Control("set-mem 120 E710"), "ok");
        ASSERT_EQ(s.Control("set-reg 3 BEEF"), "ok");
        ASSERT_EQ(s.Control(std::string("set-frame ") + (std::string(c.chip) == "QORC242" ? "200" : "60") + " 12"),
                  "ok");
        // GO 0100 (on the QORCxxx GO 15 takes the start from below the context word).
        if (std::string(c.chip) == "QORC242") {
            ASSERT_EQ(s.Control("set-iram C 5"), "ok");
            ASSERT_EQ(s.Control("set-iram 5 100"), "ok");
            EXPECT_EQ(s.Send({0x09, 0x0F, 0x00}), StopReply);
        } else {
            EXPECT_EQ(s.Send({0x09, 0x00, 0x01}), StopReply);
        }
        EXPECT_NE(s.last.find("stop=0120 trap -> AA 55"), std::string::npos) << s.last;
        KyvSimMemory& memory = s.sim.Memory();
        EXPECT_EQ(memory.ReadIram(12), c.context);
        EXPECT_EQ(memory.ReadIram(c.r3), 0xBEEFu);
        EXPECT_EQ(memory.ReadIram(c.savedIp), 0x121u);
    }
}

TEST(KyvSimCore, FreeRunStreamsTraceWithAaDoubledUntilTheStopRequest) {
    Sim s("QORC242");
    ASSERT_EQ(s.Control("set-trace 01 AA 55"), "ok");
    EXPECT_EQ(s.Send({0x09, 0x00, 0x01}), (Bytes{0x01, 0xAA, 0xAA, 0x55}));
    EXPECT_TRUE(s.sim.Decoder().Running());
    EXPECT_EQ(s.Send({0xFF}), StopReply);
    EXPECT_EQ(s.last, "halt start=0100 stop=0100 halt -> AA 55");
    EXPECT_FALSE(s.sim.Decoder().Running());
    // Once halted, 0xFF is no command again and is skipped.
    EXPECT_TRUE(s.Send({0xFF}).empty());
}

TEST(KyvSimCore, RepeatedTraceAndTheFifoTheStopLeaves) {
    Sim s("QORA420");
    ASSERT_EQ(s.Control("set-trace-repeat 3 AA 02"), "ok");
    // Two unread bytes from index 511 on (511 and 0): the next go to ring bytes 1, 2 and 3.
    ASSERT_EQ(s.Control("set-mem 18002 01FF 0002"), "ok");
    ASSERT_EQ(s.Control("set-trace-fifo 18000 11 22 33"), "ok");
    EXPECT_EQ(s.Send({0x09, 0x00, 0x01}), (Bytes{0xAA, 0xAA, 0x02, 0xAA, 0xAA, 0x02, 0xAA, 0xAA, 0x02}));
    // Only a QORCxxx monitor takes a stop request while the core runs: this one is stopped from
    // outside.
    EXPECT_TRUE(s.Send({0xFF}).empty());
    ASSERT_EQ(s.Control("halt"), "ok");
    EXPECT_EQ(s.sim.TakeDue(0), StopReply);
    KyvSimMemory& memory = s.sim.Memory();
    EXPECT_EQ(memory.ReadWord(0x18002), 0x01FF);
    EXPECT_EQ(memory.ReadWord(0x18003), 5);
    EXPECT_EQ(memory.ReadWord(0x18004) >> 8, 0x11); // ring byte 1
    EXPECT_EQ(memory.ReadWord(0x18005), 0x3322);    // ring bytes 2 and 3
    EXPECT_NE(s.Control("set-trace-fifo"), "ok");
}

TEST(KyvSimCore, MailboxOfTheNextStopAndItsAcknowledge) {
    Sim s("QORC242");
    ASSERT_EQ(s.Control("set-mailbox 414E 1234 0 0 8000"), "ok");
    ASSERT_EQ(s.Control("set-path 1234"), "ok");
    EXPECT_EQ(s.Send({0x09, 0x00, 0x01}), StopReply);
    EXPECT_NE(s.last.find("mailbox=414E"), std::string::npos) << s.last;
    EXPECT_EQ(s.sim.Memory().ReadIram(0x3E0), 0x414Eu);
    EXPECT_EQ(s.sim.Memory().ReadIram(0x3E4), 0x8000u);
    // The host acknowledges by writing 0x4149 over the code.
    EXPECT_EQ(s.Send({0x01, 0xE0, 0x83, 0x49, 0x41, 0x00}), Bytes{0xAC});
    EXPECT_EQ(s.last, "WrIram a=3E0 v=004149 mailbox acknowledged -> AC");
    // Only QORCxxx monitors have the mailbox.
    Sim older("QORB621");
    EXPECT_NE(older.Control("set-mailbox 414E 1234 0 0 8000"), "ok");
}

} // namespace
} // namespace qor::kyvsim
