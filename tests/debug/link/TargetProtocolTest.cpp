// The command layer of the link against the simulated target program on a pseudo-terminal: what
// crosses the line (the link's capture), what the target made of it (its transcript), and how
// the link gets over lost, corrupted, duplicated and late bytes and a dead line.
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace qor {
namespace {

using test::Concat;
using test::HexBytes;
using test::LinkOnKyvSim;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

TargetLinkTraits Traits(uint16_t family) {
    TargetLinkTraits traits;
    traits.familyId = family;
    traits.noAcknowledge = family == monitor::FamilyQorA42x;
    traits.wordAddressedFlash = family == monitor::FamilyQorB7x0;
    return traits;
}

std::vector<uint16_t> Pattern(size_t count, uint16_t seed) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(seed + i * 0x0101 + (i >> 3));
    return words;
}

using test::Hex;

// Fills external memory through the control socket, 64 words per line.
void Preload(LinkOnKyvSim& target, uint32_t address, const std::vector<uint16_t>& words) {
    for (size_t at = 0; at < words.size(); at += 64) {
        std::string line = "set-mem " + Hex(address + static_cast<uint32_t>(at), 1);
        for (size_t i = at; i < std::min(words.size(), at + 64); ++i)
            line += " " + Hex(words[i]);
        ASSERT_EQ(target.Control().Ask(line), "ok");
    }
}

std::vector<uint16_t> Dump(LinkOnKyvSim& target, uint32_t address, size_t count) {
    std::istringstream answer(
        target.Control().Ask("dump mem " + Hex(address, 1) + " " + Hex(static_cast<uint32_t>(count), 1)));
    std::vector<uint16_t> words;
    for (std::string word; answer >> word;)
        words.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
    return words;
}

Bytes LittleEndian(const std::vector<uint16_t>& words) {
    Bytes bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

const Bytes Resync = {0x00, 0x55};

// Each request goes out twice in one write: the two answers must agree.
TEST(TargetProtocol, ReadBlockOf1000WordsAsksTwiceFor512ThenTheRestWithCarryIntoHi) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, Traits(monitor::FamilyQorB6xx), error)) << error;
    std::vector<uint16_t> words = Pattern(1000, 0x1234);
    Preload(target, 0x1FE00, words);

    std::vector<uint16_t> read(1000);
    ASSERT_TRUE(target.Link().ReadBlock(0xFE00, 0x0001, 1000, read.data()));
    EXPECT_EQ(read, words);
    EXPECT_EQ(target.Transcript(),
              (Lines{"RdBlock lo=FE00 hi=0001 n=512 -> 1024 bytes", "RdBlock lo=FE00 hi=0001 n=512 -> 1024 bytes",
                     "RdBlock lo=0000 hi=0002 n=488 -> 976 bytes", "RdBlock lo=0000 hi=0002 n=488 -> 976 bytes"}));
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 2u);
    EXPECT_EQ(HexBytes(capture.hostWrites[0]), "0B 00 FE 01 00 00 02 0B 00 FE 01 00 00 02");
    EXPECT_EQ(HexBytes(capture.hostWrites[1]), "0B 00 00 02 00 E8 01 0B 00 00 02 00 E8 01");
    EXPECT_TRUE(target.Link().ReadBlock(0, 0, 0, nullptr));
}

TEST(TargetProtocol, WriteBlockOf300WordsGoesIn128_128_44AndReadsEveryPieceBack) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, Traits(monitor::FamilyQorB6xx), error)) << error;
    std::vector<uint16_t> words = Pattern(300, 0xA000);

    // Below address 1024 too: every word of every piece is verified.
    ASSERT_TRUE(target.Link().WriteBlock(0x0200, 0, 300, words.data(), true));
    EXPECT_EQ(target.Transcript(), (Lines{
                                       "WrBlock lo=0200 hi=0000 n=128 -> AC",
                                       "RdBlock lo=0200 hi=0000 n=128 -> 256 bytes",
                                       "WrBlock lo=0280 hi=0000 n=128 -> AC",
                                       "RdBlock lo=0280 hi=0000 n=128 -> 256 bytes",
                                       "WrBlock lo=0300 hi=0000 n=44 -> AC",
                                       "RdBlock lo=0300 hi=0000 n=44 -> 88 bytes",
                                       // The monitor is in step: it answers the last words.
                                       "RdBlock lo=0328 hi=0000 n=4 -> 4D C9 4E CA 4F CB 50 CC",
                                   }));
    EXPECT_EQ(Dump(target, 0x200, 300), words);
    // Each piece went out in one write with the request that reads it back.
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 4u);
    EXPECT_EQ(capture.hostWrites[0].size(), 7u + 256u + 7u);
    EXPECT_EQ(HexBytes(Bytes(capture.hostWrites[2].end() - 7, capture.hostWrites[2].end())), "0B 00 03 00 00 2C 00");
    EXPECT_EQ(capture.hostWrites[2].size(), 7u + 88u + 7u);
}

// A piece and its read-back are one command for the retry: a corrupted acknowledge or a byte
// lost from the read's reply resends both, and the words read back are the ones of the resend.
// The recovery has the piece read back once more at the end, asked for twice, and is reported.
TEST(TargetProtocol, AVerifiedPieceIsResentWithItsReadBack) {
    const std::vector<uint16_t> words = Pattern(16, 0x5A00);
    const Bytes piece = Concat(
        {{0x0C, 0x00, 0x30, 0x00, 0x00, 0x10, 0x00}, LittleEndian(words), {0x0B, 0x00, 0x30, 0x00, 0x00, 0x10, 0x00}});
    struct Case {
        const char* fault;
        bool stepping;
    };
    for (const Case& c : {Case{"corrupt 01 out byte 1", false}, Case{"drop out byte 9", true}}) {
        SCOPED_TRACE(c.fault);
        test::SteppingClock stepping(10);
        LinkOnKyvSim target(c.stepping ? &stepping : nullptr);
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", c.fault}, Traits(monitor::FamilyQorB6xx), error))
            << error;
        ASSERT_TRUE(target.Link().WriteBlock(0x3000, 0, 16, words.data(), true));
        EXPECT_EQ(Dump(target, 0x3000, 16), words);
        // The monitor answers the pair as a command of its own between the two.
        Lines blocks;
        for (const std::string& line : target.Transcript()) {
            if (line.rfind("WrBlock", 0) == 0 || line.rfind("RdBlock", 0) == 0)
                blocks.push_back(line);
        }
        const std::string read = "RdBlock lo=3000 hi=0000 n=16 -> 32 bytes";
        EXPECT_EQ(blocks, (Lines{"WrBlock lo=3000 hi=0000 n=16 -> AC", read, "WrBlock lo=3000 hi=0000 n=16 -> AC", read,
                                 "RdBlock lo=300C hi=0000 n=4 -> 0D 66 0E 67 0F 68 10 69", read, read}));
        const Bytes readBack(piece.end() - 7, piece.end());
        const Bytes inStep = {0x0B, 0x0C, 0x30, 0x00, 0x00, 0x04, 0x00};
        EXPECT_EQ(HexBytes(target.Capture().hostBytes),
                  HexBytes(Concat({piece, Resync, piece, inStep, readBack, readBack})));
        EXPECT_TRUE(target.Link().Linked());
        EXPECT_TRUE(target.Link().LastDownloadRecovered());
        ASSERT_EQ(target.Prompt().Messages().size(), 1u);
        EXPECT_EQ(target.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
    }
}

TEST(TargetProtocol, ChipsWithoutBlockCommandsReadWordByWordAndWriteWithACount) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORA420"}, Traits(monitor::FamilyQorA42x), error)) << error;
    MSComm& link = target.Link();
    // No acknowledge comes: the write returns without waiting for a byte.
    EXPECT_TRUE(link.WriteIo(5, 0x1234));
    EXPECT_EQ(target.ComIf().Polls(), 0);
    EXPECT_EQ(link.ReadIo(5), 0x1234u);

    std::vector<uint16_t> words = {0x1111, 0x2222, 0x3333};
    ASSERT_TRUE(link.WriteBlock(0x0100, 0, 3, words.data(), false));
    std::vector<uint16_t> read(3);
    ASSERT_TRUE(link.ReadBlock(0x0100, 0, 3, read.data()));
    EXPECT_EQ(read, words);
    EXPECT_EQ(target.Transcript(), (Lines{
                                       "WrIo r=05 v=1234 -> none",
                                       "RdIo r=05 -> 34 12",
                                       "WrXtMem lo=0100 hi=0000 n=3 -> none",
                                       "RdXtMem lo=0100 hi=0000 n=1 -> 11 11",
                                       "RdXtMem lo=0101 hi=0000 n=1 -> 22 22",
                                       "RdXtMem lo=0102 hi=0000 n=1 -> 33 33",
                                       "RdXtMem lo=0100 hi=0000 n=1 -> 11 11",
                                       "RdXtMem lo=0101 hi=0000 n=1 -> 22 22",
                                       "RdXtMem lo=0102 hi=0000 n=1 -> 33 33",
                                   }));
}

TEST(TargetProtocol, WriteFlashSplitsAtPageEndsByTheFlashAddressing) {
    struct Case {
        const char* chip;
        uint16_t family;
        Lines transcript;
    };
    const Case cases[] = {
        {"QORB720",
         monitor::FamilyQorB7x0,
         {"WrFlash a=003E n=1 -> AC", "WrFlash a=003F n=1 -> AC", "WrFlash a=0040 n=64 -> AC",
          "WrFlash a=0080 n=1 -> AC", "WrFlash a=0081 n=1 -> AC", "WrFlash a=0082 n=1 -> AC",
          "WrFlash a=0083 n=1 -> AC"}},
        {"QORB621",
         monitor::FamilyQorB6xx,
         {"WrFlash a=007C bytes=4 -> AC", "WrFlash a=0080 bytes=128 -> AC", "WrFlash a=0100 bytes=8 -> AC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", c.chip}, Traits(c.family), error)) << error;
        std::vector<uint16_t> words = Pattern(70, 0x5A00);
        ASSERT_TRUE(target.Link().WriteFlash(0x3E, 70, words.data()));
        EXPECT_EQ(target.Transcript(), c.transcript);
        EXPECT_EQ(Dump(target, 0x3E, 70), words);

        std::vector<uint16_t> tooMany(65);
        EXPECT_FALSE(target.Link().WriteFlashPage(0, 65, tooMany.data()));
        ASSERT_EQ(target.Prompt().Messages().size(), 1u);
        EXPECT_EQ(target.Prompt().Messages()[0].text, "Too big buffer for WrFlash");
        EXPECT_EQ(target.Prompt().Messages()[0].caption, "Alert");
        EXPECT_EQ(target.Transcript().size(), c.transcript.size());
    }
}

TEST(TargetProtocol, QorcInternalRamTravelsWithBit15SetAndAnswers24Bits) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORC242"}, Traits(monitor::FamilyQorCxxx), error)) << error;
    ASSERT_EQ(target.Control().Ask("set-iram 3E0 ABCDEF"), "ok");
    EXPECT_EQ(target.Link().ReadIram(0x3E0), 0xABCDEFu);
    EXPECT_TRUE(target.Link().WriteIram(0x3E1, 0x123456));
    EXPECT_EQ(target.Control().Ask("dump iram 3E1"), "123456");
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 2u);
    EXPECT_EQ(HexBytes(capture.hostWrites[0]), "00 E0 83");
    EXPECT_EQ(HexBytes(capture.hostWrites[1]), "01 E1 83 56 34 12");
    EXPECT_EQ(HexBytes(capture.targetBytes), "EF CD AB AC");
}

TEST(TargetProtocol, GoRunDropsEveryWayOfTheCacheLinesWrittenSinceTheLastRun) {
    LinkOnKyvSim target;
    std::string error;
    TargetLinkTraits traits = Traits(monitor::FamilyQorCxxx);
    traits.codeMapping = static_cast<int>(CodeMapping::Cache);
    traits.cachedLimit = 0x8000;
    // The target's own cache model reports lines still stale when the core starts.
    ASSERT_TRUE(target.Start({"--chip", "QORC242", "--cache", "3,40000,8000"}, traits, error)) << error;
    MSComm& link = target.Link();
    link.SetCacheLayout(3, 0x40000, {0x1111, 0x2222, 0x3333, 0});

    // The core runs free after each run until the debugger's stop request halts it.
    auto stop = [&] {
        link.BeginCommand(2);
        ASSERT_TRUE(link.SendCommand(monitor::StopRequest, true, true));
        EXPECT_EQ(link.ReadReplyWord(), 0x55AAu);
    };

    // Two words of one line, and one above the cached range.
    ASSERT_TRUE(link.WriteXtMem(0x1230, 1));
    ASSERT_TRUE(link.WriteXtMem(0x1235, 2));
    ASSERT_TRUE(link.WriteXtMem(0x9000, 3));
    EXPECT_TRUE(link.CacheLineDirty(0x246));
    size_t before = target.Capture().hostBytes.size();
    ASSERT_TRUE(link.GoRun());
    Bytes host = target.Capture().hostBytes;
    ASSERT_GE(host.size(), before);
    EXPECT_EQ(HexBytes(Bytes(host.begin() + static_cast<std::ptrdiff_t>(before), host.end())),
              "03 46 02 04 00 11 11 03 46 06 04 00 22 22 03 46 0A 04 00 33 33 0A 00");
    EXPECT_FALSE(link.CacheLineDirty(0x246));
    stop();

    // Nothing written since: the next run goes at once.
    before = target.Capture().hostBytes.size();
    ASSERT_TRUE(link.GoRun());
    host = target.Capture().hostBytes;
    EXPECT_EQ(HexBytes(Bytes(host.begin() + static_cast<std::ptrdiff_t>(before), host.end())), "0A 00");
    stop();

    // A block written into the cached range leaves its lines as stale as single words do.
    std::vector<uint16_t> code = Pattern(20, 0x4000);
    ASSERT_TRUE(link.WriteBlock(0x2004, 0, 20, code.data(), false));
    ASSERT_TRUE(link.GoRun());
    target.Settle();
    Lines transcript = target.Transcript();
    size_t runs = 0, tags = 0;
    for (const std::string& line : transcript) {
        if (line.rfind("GR ", 0) == 0) {
            ++runs;
            EXPECT_EQ(line, "GR v=00 stale=0 -> none");
        }
        tags += line.find("hi=0004") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(runs, 3u);
    // One line of the words, three of the block (0x2004-0x2017), each in three ways.
    EXPECT_EQ(tags, 3u + 3u * 3u);
}

// The single-word commands whose layout depends on the chip family, as the target reads them.
TEST(TargetProtocol, DspFuseRunAndConfigurationCommandsFollowTheChipsLayout) {
    {
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", "QORA430"}, Traits(monitor::FamilyQorA43x), error)) << error;
        MSComm& link = target.Link();
        EXPECT_EQ(link.ReadDsp(1, 2), 0u);
        EXPECT_TRUE(link.WriteDsp(1, 2, 0x123456));
        EXPECT_EQ(link.ReadDsp(1, 2), 0x3456u);
        // The QORAxxx monitor answers the high half of the word.
        EXPECT_EQ(link.SetDspBreak(1, 2), 0x12u);
        EXPECT_EQ(link.WaitDspBreak(1, 2), 0u);
        EXPECT_EQ(link.ReadDspBreakData(1, 2), 0u);
        // Fuses exist on QORCxxx chips only: nothing is sent.
        EXPECT_EQ(link.ReadFuse(8), 0u);
        EXPECT_EQ(target.Transcript(), (Lines{
                                           "RDsp a=0001 -> 00 00",
                                           "WDsp a=0001 v=123456 -> AC",
                                           "RDsp a=0001 -> 56 34",
                                           "SetDspBrk a=0001 -> 12 00",
                                           "WaitDspBk a=0001 b=02 -> 00 00",
                                           "RDspBkData a=01 b=02 -> 00 00 00",
                                       }));
    }
    {
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", "QORC242"}, Traits(monitor::FamilyQorCxxx), error)) << error;
        MSComm& link = target.Link();
        EXPECT_TRUE(link.WriteDsp(1, 2, 0x123456));
        EXPECT_EQ(link.ReadDsp(1, 2), 0x123456u);
        EXPECT_EQ(link.SetDspBreak(1, 2), 0u);
        EXPECT_EQ(link.ReadDspBreakData(1, 2), 0u);
        EXPECT_EQ(link.ReadFuse(8), 0xFFFFu);
        EXPECT_TRUE(link.Go(0x0100));
        target.Settle();
        EXPECT_EQ(target.Transcript(), (Lines{
                                           "WDsp a=0001 b=0002 v=123456 -> AC",
                                           "RDsp a=0001 b=0002 -> 56 34 12",
                                           "SetDspBrk a=0001 b=02 -> 00 00 00",
                                           "RDspBkData a=0001 b=02 -> 00 00 00",
                                           "RdFuse i=08 -> FF FF",
                                           "GO a=0100 -> none",
                                       }));
    }
    {
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", "QORB720"}, Traits(monitor::FamilyQorB7x0), error)) << error;
        MSComm& link = target.Link();
        EXPECT_TRUE(link.WriteConfigWords(true, false, true, 5, 2));
        EXPECT_TRUE(link.SetSecurityBit(true));
        EXPECT_FALSE(link.SetSecurityBit(false));
        Lines expected;
        for (const char* word : {"8001", "8008", "8000", "8002", "8003", "8004", "8005", "8006", "8007", "8010"})
            expected.push_back(std::string("WrFlash a=") + word + " n=1 -> AC");
        EXPECT_EQ(target.Transcript(), expected);
        EXPECT_EQ(target.Control().Ask("dump mem 8000 9"), "0000 0001 0000 0001 0000 0001 0000 0001 0000");
        EXPECT_EQ(target.Control().Ask("dump mem 8010"), "0000");
    }
}

// One fault on the line per row; the call still gives the right answer, the transcript shows the
// resynchronisation and the resend, and the next command gets its own reply.
TEST(TargetProtocol, NoisyLineIsResynchronisedAndTheCommandResent) {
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
        ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", c.fault}, Traits(monitor::FamilyQorB6xx), error,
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
            EXPECT_TRUE(link.ReadBlock(0x4000, 0, 512, read.data()));
            EXPECT_EQ(read, block);
        }
        EXPECT_EQ(link.ReadIo(0x12), 0x9ABCu);
        EXPECT_TRUE(link.Linked());
        EXPECT_EQ(target.ComIf().Losses(), 0);
        EXPECT_TRUE(target.Prompt().Messages().empty());
        EXPECT_EQ(HexBytes(target.Capture().hostBytes), HexBytes(Concat({c.command, Resync, c.command, {0x04, 0x12}})));
    }
}

// A download keeps several pieces on the line, each with the request that reads it back: the
// first write carries as many as the monitor's buffer holds behind the first command. One
// fault per row: the streaming stops, the monitor is resynchronised, and the pieces that went out
// are read again (and written again only where they differ), then the whole download is read
// back once more, each read twice, so every word ends up right with the link still up and the
// recovery reported; a dead line ends the download at the piece that got no answer with one
// alert, which says that stray commands may have run.
TEST(TargetProtocol, ADownloadKeepsPiecesOnTheLineAndGetsOverEveryFault) {
    constexpr size_t Pieces = 10, Words = 16;
    // Command bytes of a piece (the write with its words and the read) and reply bytes.
    constexpr size_t PieceBytes = 7 + 2 * Words + 7, ReplyBytes = 1 + 2 * Words;
    const std::vector<uint16_t> words = Pattern(Pieces * Words, 0x6100);
    std::vector<MSComm::DownloadPiece> pieces;
    for (size_t i = 0; i < Pieces; ++i)
        pieces.push_back({0x15000 + static_cast<uint32_t>(i * Words), words.data() + i * Words, Words});
    struct Case {
        const char* fault;
        bool stepping;
        // Writes and reads of the first piece in the target's transcript.
        size_t firstWrites, firstReads;
        // Index answered; Pieces when all were written.
        size_t result;
    };
    const Case cases[] = {
        {"", false, 1, 1, Pieces},
        // Its data arrives wrong: read again (twice), still wrong, written again and read back.
        {"corrupt 01 in byte 14", false, 2, 7, Pieces},
        // The monitor starts again at the write's last byte: the piece is found unwritten.
        {"reset-at 39", false, 1, 7, Pieces},
        // A reply byte lost shifts the next reply; a byte too many after the last reply is only
        // seen once the line is quiet: every piece that went out is read again.
        {"drop out byte 40", false, 1, 5, Pieces},
        {"dup out byte 330", false, 1, 5, Pieces},
        {"corrupt 01 out byte 34", false, 1, 5, Pieces},
        // The last reply comes after its time-out: the resynchronisation waits it out.
        {"late 2000 out byte 298", false, 1, 5, Pieces},
        {"dead cmd 3", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        test::SteppingClock stepping(10);
        LinkOnKyvSim target(c.stepping ? &stepping : nullptr);
        std::string error;
        std::vector<std::string> arguments = {"--chip", "QORB621"};
        if (*c.fault)
            arguments.insert(arguments.end(), {"--fault", c.fault});
        ASSERT_TRUE(target.Start(arguments, Traits(monitor::FamilyQorB6xx), error, "2400,N,8,2")) << error;
        std::vector<size_t> progress;
        EXPECT_EQ(target.Link().WriteVerifiedPieces(pieces, [&](size_t verified) { progress.push_back(verified); }),
                  c.result);
        size_t writes = 0, reads = 0;
        for (const std::string& line : target.Transcript()) {
            writes += line.rfind("WrBlock lo=5000 hi=0001 n=16", 0) == 0;
            reads += line.rfind("RdBlock lo=5000 hi=0001 n=16", 0) == 0;
        }
        EXPECT_EQ(writes, c.firstWrites);
        EXPECT_EQ(reads, c.firstReads);
        const test::LinkCaptureContents capture = target.Capture();
        ASSERT_FALSE(capture.hostWrites.empty());
        EXPECT_GT(capture.hostWrites[0].size(), PieceBytes);
        EXPECT_LE(capture.hostWrites[0].size() - (PieceBytes - 7), monitor::MonitorReceiveBytes);
        if (c.result < Pieces) {
            EXPECT_FALSE(target.Link().Linked());
            EXPECT_EQ(target.ComIf().Losses(), 1);
            ASSERT_EQ(target.Prompt().Messages().size(), 1u);
            EXPECT_EQ(target.Prompt().Messages()[0].text, std::string("Timeout\n") + MSComm::StrayCommandsText);
            EXPECT_TRUE(progress.empty());
            continue;
        }
        EXPECT_EQ(Dump(target, 0x15000, words.size()), words);
        EXPECT_TRUE(target.Link().Linked());
        EXPECT_EQ(target.Link().LastDownloadRecovered(), *c.fault != 0);
        if (*c.fault) {
            ASSERT_EQ(target.Prompt().Messages().size(), 1u);
            EXPECT_EQ(target.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
        } else {
            EXPECT_TRUE(target.Prompt().Messages().empty());
        }
        EXPECT_EQ(progress, std::vector<size_t>{Pieces});
        const bool resynchronised = HexBytes(capture.hostBytes).find(HexBytes(Resync)) != std::string::npos;
        EXPECT_EQ(resynchronised, *c.fault != 0);
        if (!*c.fault) {
            // The replies, and the last four words read back by the check that the monitor is
            // in step.
            EXPECT_EQ(capture.targetBytes.size(), Pieces * ReplyBytes + 2 * 4);
        }
    }
}

// The read is asked for twice in one record: both replies are replayed.
TEST(TargetProtocol, A512WordReadRetriedAfterALostByteIsReplayedWhole) {
    test::SteppingClock stepping(10);
    LinkOnKyvSim target(&stepping);
    std::string error;
    ASSERT_TRUE(
        target.Start({"--chip", "QORB621", "--fault", "drop out byte 700"}, Traits(monitor::FamilyQorB6xx), error))
        << error;
    std::vector<uint16_t> words = Pattern(512, 0x7700);
    Preload(target, 0x26000, words);

    std::vector<uint16_t> read(512);
    ASSERT_TRUE(target.Link().ReadBlock(0x6000, 0x0002, 512, read.data()));
    EXPECT_EQ(read, Dump(target, 0x26000, 512));
    EXPECT_EQ(read, words);
    test::LinkCaptureContents capture = target.Capture();
    const Bytes request = {0x0B, 0x00, 0x60, 0x02, 0x00, 0x00, 0x02};
    const Bytes command = Concat({request, request});
    EXPECT_EQ(HexBytes(capture.hostBytes), HexBytes(Concat({command, Resync, command})));
    // 2047 bytes of the two replies, the answer to the pair, then both replies again.
    ASSERT_EQ(capture.targetBytes.size(), 2047u + 2u + 2048u);
    EXPECT_EQ(Bytes(capture.targetBytes.end() - 1024, capture.targetBytes.end()), LittleEndian(words));
}

TEST(TargetProtocol, ADeadLineIsReportedOnceAndLaterCallsSendNothing) {
    test::SteppingClock stepping(20);
    LinkOnKyvSim target(&stepping);
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "dead"}, Traits(monitor::FamilyQorB6xx), error)) << error;
    MSComm& link = target.Link();

    EXPECT_EQ(link.ReadIo(0x10), UnknownValue);
    EXPECT_FALSE(link.Linked());
    EXPECT_EQ(target.ComIf().Losses(), 1);
    ASSERT_EQ(target.Prompt().Messages().size(), 1u);
    EXPECT_EQ(target.Prompt().Messages()[0].text, "Timeout\nPlease Reset");
    EXPECT_EQ(target.Prompt().Messages()[0].caption, "Alert");

    uint64_t sent = link.Transport().BytesSent();
    std::vector<uint16_t> words(4, 0x1234);
    EXPECT_EQ(link.ReadIo(0x10), 0xFFFFFFFFu);
    EXPECT_EQ(link.ReadIram(0x10), UnknownValue);
    EXPECT_EQ(link.ReadXtMem(0x10, 0), UnknownValue);
    EXPECT_EQ(link.ReadDsp(1, 2), UnknownValue);
    EXPECT_FALSE(link.ReadBlock(0, 0, 4, words.data()));
    EXPECT_FALSE(link.WriteIo(0x10, 1));
    EXPECT_FALSE(link.WriteBlock(0, 0, 4, words.data(), true));
    EXPECT_FALSE(link.WriteFlash(0, 4, words.data()));
    EXPECT_FALSE(link.GoRun());
    uint8_t byte = 0;
    double stamp = 0;
    EXPECT_FALSE(link.ReceiveByte(byte, stamp));
    EXPECT_EQ(link.ReadReplyWord(), UnknownValue);
    EXPECT_EQ(link.Transport().BytesSent(), sent);
    EXPECT_EQ(target.ComIf().Losses(), 1);
    EXPECT_EQ(target.Prompt().Messages().size(), 1u);
    // The command, then the pair of each resynchronisation attempt.
    EXPECT_EQ(HexBytes(target.Capture().hostBytes), "04 10 00 55 00 55 00 55 00 55");
}

TEST(TargetProtocol, AStopRequestedDuringAWaitLosesTheTargetWithoutAMessage) {
    test::SteppingClock stepping(1);
    LinkOnKyvSim target(&stepping);
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "dead"}, Traits(monitor::FamilyQorB6xx), error)) << error;
    target.ComIf().AbortAfter(5);
    EXPECT_EQ(target.Link().ReadIo(0x10), UnknownValue);
    EXPECT_FALSE(target.Link().Linked());
    EXPECT_EQ(target.ComIf().Losses(), 1);
    EXPECT_TRUE(target.Prompt().Messages().empty());
    EXPECT_EQ(HexBytes(target.Capture().hostBytes), "04 10");
}

TEST(TargetProtocol, BytesNobodyAskedForAreThrownAwayBeforeTheNextCommand) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, Traits(monitor::FamilyQorB6xx), error)) << error;
    // The monitor starts again and announces itself with an acknowledge nobody waits for.
    ASSERT_EQ(target.Control().Ask("reset"), "ok");
    ASSERT_TRUE(test::WaitUntil([&] { return target.Link().Transport().BytesAvailable() > 0; }));
    ASSERT_EQ(target.Control().Ask("set-io 10 1234"), "ok");

    EXPECT_EQ(target.Link().ReadIo(0x10), 0x1234u);
    EXPECT_EQ(target.Link().StaleBytesDiscarded(), 1u);
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.notes.size(), 1u);
    EXPECT_NE(capture.notes[0].find("discarded 1 stale bytes"), std::string::npos) << capture.notes[0];
}

TEST(TargetProtocol, TheSessionKeyComesFromTheFirstFreeSessionAndNeverReachesTheCapture) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORC242"}, Traits(monitor::FamilyQorCxxx), error)) << error;
    // Session 1 is used up; session 2's key lies in fuses 16 to 23.
    ASSERT_EQ(target.Control().Ask("set-fuse 0 0100"), "ok");
    const std::array<uint16_t, 8> fused = {0xC0DE, 0xF00D, 0x1BAD, 0xB002, 0xDEAD, 0xBEEF, 0xCAFE, 0x0D15};
    for (size_t i = 0; i < fused.size(); ++i)
        ASSERT_EQ(target.Control().Ask("set-fuse " + Hex(static_cast<uint32_t>(16 + i), 2) + " " + Hex(fused[i])),
                  "ok");
    MSComm& link = target.Link();

    std::array<uint16_t, 8> key{};
    ASSERT_TRUE(link.ReadFuseKey(key));
    EXPECT_EQ(key, fused);
    const std::array<uint16_t, 8> session = {0x0A1B, 0x2C3D, 0x4E5F, 0x6071, 0x8293, 0xA4B5, 0xC6D7, 0xE8F9};
    ASSERT_TRUE(link.LoadSessionKey(session));
    EXPECT_EQ(target.Control().Ask("dump io 50 8"), "0A1B 2C3D 4E5F 6071 8293 A4B5 C6D7 E8F9");

    test::LinkCaptureContents capture = target.Capture();
    EXPECT_EQ(capture.withheldBytes, 8 * 2u + 8 * 2u + 8 * 4u + 8u);
    std::string seen = HexBytes(capture.hostBytes) + " | " + HexBytes(capture.targetBytes);
    EXPECT_EQ(seen.find("DE C0"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("1B 0A"), std::string::npos) << seen;

    // Every session used up: no key.
    ASSERT_EQ(target.Control().Ask("set-fuse 0 3F00"), "ok");
    EXPECT_FALSE(link.ReadFuseKey(key));
    EXPECT_FALSE(link.LoadSessionKey(session));
    EXPECT_TRUE(link.Linked());
}

// A word written wrong on the way (a byte corrupted towards the target): it is read again (twice),
// RAM is written once more, flash never; what still differs fails at its address. A piece that
// was mended is read back once more when the download ends.
TEST(TargetProtocol, VerifyReadsEveryWordBackAndRewritesRamOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        uint16_t family;
        int codeMapping;
        uint32_t address;
        size_t count;
        bool ok;
        uint32_t mismatch;
        Lines transcript;
    };
    const Case cases[] = {
        {"RAM, written wrong once",
         {"--chip", "QORB621", "--fault", "corrupt 01 in byte 14"},
         monitor::FamilyQorB6xx,
         0,
         0x2000,
         16,
         true,
         UnknownValue,
         {"WrBlock lo=2000 hi=0000 n=16 -> AC", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "WrBlock lo=2000 hi=0000 n=16 -> AC", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes", "RdBlock lo=200C hi=0000 n=4 -> 0D 48 0E 49 0F 4A 10 4B",
          "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes"}},
        {"RAM, written wrong twice",
         {"--chip", "QORB621", "--fault", "corrupt 01 in byte 14", "--fault", "corrupt 01 in WrBlock 2 at 14"},
         monitor::FamilyQorB6xx,
         0,
         0x2000,
         16,
         false,
         0x2003,
         {"WrBlock lo=2000 hi=0000 n=16 -> AC", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "WrBlock lo=2000 hi=0000 n=16 -> AC", "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes",
          "RdBlock lo=2000 hi=0000 n=16 -> 32 bytes"}},
        {"flash",
         {"--chip", "QORB720", "--fault", "corrupt 01 in byte 11"},
         monitor::FamilyQorB7x0,
         2,
         0x0040,
         64,
         false,
         0x0043,
         {"WrFlash a=0040 n=64 -> AC", "RdBlock lo=0040 hi=0000 n=64 -> 128 bytes",
          "RdBlock lo=0040 hi=0000 n=64 -> 128 bytes", "RdBlock lo=0040 hi=0000 n=64 -> 128 bytes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkOnKyvSim target;
        std::string error;
        TargetLinkTraits traits = Traits(c.family);
        traits.codeMapping = c.codeMapping;
        traits.internalFlashWords = 0x1000;
        ASSERT_TRUE(target.Start(c.arguments, traits, error)) << error;
        std::vector<uint16_t> words = Pattern(c.count, 0x3C00);
        EXPECT_EQ(target.Link().WriteBlock(static_cast<uint16_t>(c.address), 0, static_cast<int>(c.count), words.data(),
                                           true),
                  c.ok);
        EXPECT_EQ(target.Link().VerifyMismatchAddress(), c.mismatch);
        EXPECT_EQ(target.Transcript(), c.transcript);
        EXPECT_TRUE(target.Link().Linked());
    }
}

} // namespace
} // namespace qor
