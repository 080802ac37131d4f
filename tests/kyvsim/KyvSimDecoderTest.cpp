/*
 * Sends raw command bytes to the simulated monitor and compares the reply bytes, the transcript
 * line and the memories afterwards with worked-out values. Most tests go through one helper that
 * delivers the bytes at time 0 and collects what is due at time 0, so they rely on a simulator
 * without latency or byte time. The pacing test sets both and steps the clock itself. State such
 * as memory contents, a half-received command or a running core carries over between sends on one
 * simulator, so the order of the sends within a test matters.
 */
#include "tests/support/kyvsim/KyvSim.h"

#include <gtest/gtest.h>

namespace qor::kyvsim {
namespace {

// An empty reply means that the command must answer nothing, not that its reply goes unchecked.
struct Exchange {
    const char* chip;
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply;
    const char* transcript; // the last line written
};

std::vector<uint8_t> ImmediateReply(KyvSim& sim, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes)
        sim.Receive(byte, 0);
    return sim.TakeDue(0);
}

TEST(KyvSimDecoder, AnswersEachCommandByTheChipsLayout) {
    // The accepted block read asks for E8 01, which is 0x01E8 = 488 words or 976 bytes; external
    // memory that was never written reads as FF.
    const std::vector<uint8_t> ffWords(976, 0xFF);
    // One opcode can have a different layout on each chip: 0x02 is followed by an address alone on
    // the QORB621 but by an address and a word count on the QORA421, and 0x0F writes flash on two
    // chips and reads a fuse on the QORC242.
    const Exchange cases[] = {
        {"QORB621", {0x05, 0x10, 0x34, 0x12}, {0xAC}, "WrIo r=10 v=1234 -> AC"},
        {"QORB621", {0x04, 0x10}, {0x00, 0x00}, "RdIo r=10 -> 00 00"},
        {"QORB621", {0x0B, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x03}, {}, "RdBlock lo=0200 hi=0000 n=1000 -> refused"},
        {"QORB621", {0x0B, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x01}, ffWords, "RdBlock lo=0200 hi=0000 n=488 -> 976 bytes"},
        {"QORB621", {0x02, 0x34, 0x12, 0x01, 0x00}, {0xFF, 0xFF}, "RdXtMem lo=1234 hi=0001 -> FF FF"},
        {"QORB621", {0x00, 0x20}, {0x00, 0x00}, "RdIram a=20 -> 00 00"},
        {"QORB621", {0x06, 0x01, 0x00, 0x02, 0x00}, {0, 0, 0}, "RDsp a=0001 b=0002 -> 00 00 00"},
        {"QORB621", {0x09, 0x00, 0x01}, {}, "GO a=0100 -> none"},
        {"QORB621", {0x10}, {0xAC}, "BlowEnter -> AC"},
        {"QORA430", {0x06, 0x01, 0x00}, {0, 0}, "RDsp a=0001 -> 00 00"},
        {"QORA421", {0x05, 0x10, 0x34, 0x12}, {}, "WrIo r=10 v=1234 -> none"},
        {"QORA421",
         {0x02, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00},
         {0xFF, 0xFF, 0xFF, 0xFF},
         "RdXtMem lo=1000 hi=0000 n=2 -> FF FF FF FF"},
        {"QORC242", {0x00, 0xE0, 0x83}, {0, 0, 0}, "RdIram a=3E0 -> 00 00 00"},
        {"QORC242", {0x0F, 0x08}, {0xFF, 0xFF}, "RdFuse i=08 -> FF FF"},
        {"QORC242", {0x0E, 0x01, 0x00, 0x02}, {0, 0, 0}, "RDspBkData a=0001 b=02 -> 00 00 00"},
        {"QORB720", {0x0F, 0x40, 0x00, 0x01, 0x11, 0x22}, {0xAC}, "WrFlash a=0040 n=1 -> AC"},
        {"QORB621", {0x0F, 0x80, 0x00, 0x02, 0x11, 0x22}, {0xAC}, "WrFlash a=0080 bytes=2 -> AC"},
    };
    for (const Exchange& c : cases) {
        // Each case needs its own simulator: the GO case leaves the core running, which would
        // swallow the next command.
        KyvSim sim(*FindChip(c.chip));
        std::string last;
        sim.SetTranscript([&](const std::string& line) { last = line; });
        EXPECT_EQ(ImmediateReply(sim, c.request), c.reply) << c.transcript;
        // The text up to the first space is cut off because the expected strings start at the
        // command name.
        EXPECT_EQ(last.substr(last.find(' ') + 1), c.transcript);
    }
}

TEST(KyvSimDecoder, WritesLandInTheMemoriesTheyName) {
    KyvSim qorb(*FindChip("QORB621"));
    EXPECT_EQ(ImmediateReply(qorb, {0x0C, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x11, 0x11, 0x22, 0x22}),
              std::vector<uint8_t>{0xAC});
    // Reading four words from 0x0FFF takes in one word on either side of the two written, so a
    // write that spilled over would show.
    EXPECT_EQ(ImmediateReply(qorb, {0x0B, 0xFF, 0x0F, 0x00, 0x00, 0x04, 0x00}),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x11, 0x11, 0x22, 0x22, 0xFF, 0xFF}));
    EXPECT_EQ(ImmediateReply(qorb, {0x03, 0x05, 0x00, 0x02, 0x00, 0x78, 0x56}), std::vector<uint8_t>{0xAC});
    EXPECT_EQ(qorb.Memory().ReadWord(0x20005), 0x5678);
    EXPECT_EQ(ImmediateReply(qorb, {0x01, 0x10, 0x34, 0x12}), std::vector<uint8_t>{0xAC});
    EXPECT_EQ(qorb.Memory().ReadIram(0x10), 0x1234u);
    // Byte-addressed flash: byte address 0x80 is word 0x40.
    EXPECT_EQ(ImmediateReply(qorb, {0x0F, 0x80, 0x00, 0x02, 0x11, 0x22}), std::vector<uint8_t>{0xAC});
    EXPECT_EQ(qorb.Memory().ReadWord(0x40), 0x2211);

    KyvSim qorc(*FindChip("QORC242"));
    qorc.Memory().WriteIram(0x3E0, 0x123456);
    EXPECT_EQ(ImmediateReply(qorc, {0x00, 0xE0, 0x83}), (std::vector<uint8_t>{0x56, 0x34, 0x12}));
    EXPECT_EQ(ImmediateReply(qorc, {0x01, 0xE1, 0x83, 0xEF, 0xCD, 0xAB}), std::vector<uint8_t>{0xAC});
    EXPECT_EQ(qorc.Memory().ReadIram(0x3E1), 0xABCDEFu);

    // This chip acknowledges no write, so the memory is the only evidence; the command also
    // carries a count, and 0x1001 holds the second of its two words.
    KyvSim noAck(*FindChip("QORA421"));
    EXPECT_TRUE(ImmediateReply(noAck, {0x03, 0x00, 0x10, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00}).empty());
    EXPECT_EQ(noAck.Memory().ReadWord(0x1001), 0x0002);
}

TEST(KyvSimDecoder, OverLimitBlocksAndUnknownBytesLeaveTheNextCommandReadable) {
    KyvSim sim(*FindChip("QORB621"));
    // The count 81 00 is 129 words. Their 258 data bytes have to be consumed although the block is
    // refused, or they would be taken for commands.
    std::vector<uint8_t> tooLong = {0x0C, 0x00, 0x10, 0x00, 0x00, 0x81, 0x00};
    tooLong.insert(tooLong.end(), 129 * 2, 0x55);
    EXPECT_TRUE(ImmediateReply(sim, tooLong).empty());
    EXPECT_EQ(sim.Memory().WrittenWords(), 0u);
    EXPECT_EQ(ImmediateReply(sim, {0x77, 0xC0, 0x04, 0x10}), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(sim.Decoder().PendingBytes(), 0u);
}

TEST(KyvSimDecoder, HookedRegistersAnswerThroughTheirHooks) {
    KyvSim sim(*FindChip("QORB621"));
    int reads = 0;
    // A status register that counts its reads and keeps only the low byte written to it.
    sim.Memory().HookIo(
        0x20, [&](uint16_t stored) { return static_cast<uint16_t>(stored + ++reads); },
        [](uint16_t value) { return static_cast<uint16_t>(value & 0xFF); });
    EXPECT_EQ(ImmediateReply(sim, {0x05, 0x20, 0x34, 0x12}), std::vector<uint8_t>{0xAC});
    // The write kept 0x34 of 0x1234; the first read adds 1 to give 0x35 and the second adds 2 to
    // the same stored value, so a read result is not stored back.
    EXPECT_EQ(ImmediateReply(sim, {0x04, 0x20}), (std::vector<uint8_t>{0x35, 0x00}));
    EXPECT_EQ(ImmediateReply(sim, {0x04, 0x20}), (std::vector<uint8_t>{0x36, 0x00}));
    EXPECT_EQ(reads, 2);
}

TEST(KyvSimDecoder, ResetForgetsAPartialCommandAndSaysSo) {
    KyvSim sim(*FindChip("QORB621"));
    EXPECT_TRUE(ImmediateReply(sim, {0x05, 0x10}).empty());
    sim.Reset(0);
    EXPECT_EQ(sim.TakeDue(0), std::vector<uint8_t>{0xAC});
    // Had the two bytes before the reset survived, 04 10 would complete them as a write of 0x1004
    // and the answer would be AC.
    EXPECT_EQ(ImmediateReply(sim, {0x04, 0x10}), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST(KyvSimDecoder, PacedRepliesTakeTheirTimeOnTheLine) {
    KyvSim sim(*FindChip("QORB621"));
    sim.SetLatency(5);
    sim.SetByteTime(1.0);
    // Both bytes of the command take their time on the line from 100 on, so the monitor has the
    // command at 102, answers at 107, and each reply byte crosses the line in one byte time more.
    for (uint8_t byte : {0x04, 0x10})
        sim.Receive(byte, 100);
    // Written together when the last of a batch is due, never before any byte of it is.
    EXPECT_EQ(sim.BatchDue(1.0), 109);
    // The two reply bytes are due at 108 and 109, so with 0.5 the batch ends at the first of them.
    EXPECT_EQ(sim.BatchDue(0.5), 108);
    EXPECT_TRUE(sim.TakeDue(107).empty());
    EXPECT_EQ(sim.TakeDue(108).size(), 1u);
    EXPECT_EQ(sim.TakeDue(109).size(), 1u);
    // A negative time means that nothing is left to send.
    EXPECT_LT(sim.NextDue(), 0);
}

TEST(KyvSimDecoder, TheCacheModelCountsLinesWhoseTagsWereNotAllRewritten) {
    KyvSimChip chip = *FindChip("QORC242");
    // The fields are two ways, tags from 0x40000 and a cached range up to 0x8000, the last two in
    // hex.
    ASSERT_TRUE(ParseCacheLayout("2,40000,8000", chip.cache));
    KyvSim sim(chip);
    std::string last;
    sim.SetTranscript([&](const std::string& line) { last = line.substr(line.find(' ') + 1); });
    auto writeWord = [&](uint32_t address) {
        ImmediateReply(sim, {0x03, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 24), 0x34, 0x12});
    };
    // Lines 0x10 and 0x11; above the limit nothing is cached.
    writeWord(0x80);
    writeWord(0x88);
    writeWord(0x9000);
    // Line 0x10 dropped in both ways, line 0x11 in one only.
    writeWord(0x40010);
    writeWord(0x40410);
    writeWord(0x40011);
    ImmediateReply(sim, {0x0A, 0x00});
    EXPECT_EQ(last, "GR v=00 stale=1 -> none");
    // The core runs free until the stop request; only then does the monitor take the next GR.
    ImmediateReply(sim, {0xFF});
    ImmediateReply(sim, {0x0A, 0x00});
    EXPECT_EQ(last, "GR v=00 stale=0 -> none");

    // Among the refused texts are five ways with otherwise valid fields, a missing limit and a
    // digit that is not hex.
    KyvSimCacheLayout layout;
    for (const char* text : {"", "5,40000,8000", "0,1,2", "2,40000", "2,4000G,8000", "two,1,2"})
        EXPECT_FALSE(ParseCacheLayout(text, layout)) << text;
}

} // namespace
} // namespace qor::kyvsim
