// Block reads and writes of external memory with their verify, and downloads of many pieces, against
// the simulated target program: what crosses the line (the link's capture) and what the target
// made of it (its transcript).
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
using Lines = std::vector<std::string>;

// Each request goes out twice in one write: the two answers must agree.
TEST(LinkDownload, ReadBlockOf1000WordsAsksTwiceFor512ThenTheRestWithCarryIntoHi) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, FamilyTraits(monitor::FamilyQorB6xx), error)) << error;
    std::vector<uint16_t> words = Pattern(1000, 0x1234);
    Preload(target, 0x1FE00, words);

    std::vector<uint16_t> read(1000);
    ASSERT_TRUE(target.Link().Download().ReadBlock(0xFE00, 0x0001, 1000, read.data()));
    EXPECT_EQ(read, words);
    EXPECT_EQ(target.Transcript(),
              (Lines{"RdBlock lo=FE00 hi=0001 n=512 -> 1024 bytes", "RdBlock lo=FE00 hi=0001 n=512 -> 1024 bytes",
                     "RdBlock lo=0000 hi=0002 n=488 -> 976 bytes", "RdBlock lo=0000 hi=0002 n=488 -> 976 bytes"}));
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 2u);
    EXPECT_EQ(HexBytes(capture.hostWrites[0]), "0B 00 FE 01 00 00 02 0B 00 FE 01 00 00 02");
    EXPECT_EQ(HexBytes(capture.hostWrites[1]), "0B 00 00 02 00 E8 01 0B 00 00 02 00 E8 01");
    EXPECT_TRUE(target.Link().Download().ReadBlock(0, 0, 0, nullptr));
}

TEST(LinkDownload, WriteBlockOf300WordsGoesIn128_128_44AndReadsEveryPieceBack) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORB621"}, FamilyTraits(monitor::FamilyQorB6xx), error)) << error;
    std::vector<uint16_t> words = Pattern(300, 0xA000);

    // Below address 1024 too: every word of every piece is verified.
    ASSERT_TRUE(target.Link().Download().WriteBlock(0x0200, 0, 300, words.data(), true));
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
TEST(LinkDownload, AVerifiedPieceIsResentWithItsReadBack) {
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
        ASSERT_TRUE(
            target.Start({"--chip", "QORB621", "--fault", c.fault}, FamilyTraits(monitor::FamilyQorB6xx), error))
            << error;
        ASSERT_TRUE(target.Link().Download().WriteBlock(0x3000, 0, 16, words.data(), true));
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
                  HexBytes(Concat({piece, ResyncPair, piece, inStep, readBack, readBack})));
        EXPECT_TRUE(target.Link().Linked());
        EXPECT_TRUE(target.Link().Download().LastDownloadRecovered());
        ASSERT_EQ(target.Prompt().Messages().size(), 1u);
        EXPECT_EQ(target.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
    }
}

TEST(LinkDownload, ChipsWithoutBlockCommandsReadWordByWordAndWriteWithACount) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORA420"}, FamilyTraits(monitor::FamilyQorA42x), error)) << error;
    MSComm& link = target.Link();
    // No acknowledge comes: the write returns without waiting for a byte.
    EXPECT_TRUE(link.WriteIo(5, 0x1234));
    EXPECT_EQ(target.ComIf().Polls(), 0);
    EXPECT_EQ(link.ReadIo(5), 0x1234u);

    std::vector<uint16_t> words = {0x1111, 0x2222, 0x3333};
    ASSERT_TRUE(link.Download().WriteBlock(0x0100, 0, 3, words.data(), false));
    std::vector<uint16_t> read(3);
    ASSERT_TRUE(link.Download().ReadBlock(0x0100, 0, 3, read.data()));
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

// A download keeps several pieces on the line, each with the request that reads it back: the
// first write carries as many as the monitor's buffer holds behind the first command. One
// fault per row: the streaming stops, the monitor is resynchronised, and the pieces that went out
// are read again (and written again only where they differ), then the whole download is read
// back once more, each read twice, so every word ends up right with the link still up and the
// recovery reported; a dead line ends the download at the piece that got no answer with one
// alert, which says that stray commands may have run.
TEST(LinkDownload, ADownloadKeepsPiecesOnTheLineAndGetsOverEveryFault) {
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
        ASSERT_TRUE(target.Start(arguments, FamilyTraits(monitor::FamilyQorB6xx), error, "2400,N,8,2")) << error;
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
        EXPECT_EQ(target.Link().Download().LastDownloadRecovered(), *c.fault != 0);
        if (*c.fault) {
            ASSERT_EQ(target.Prompt().Messages().size(), 1u);
            EXPECT_EQ(target.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
        } else {
            EXPECT_TRUE(target.Prompt().Messages().empty());
        }
        EXPECT_EQ(progress, std::vector<size_t>{Pieces});
        const bool resynchronised = HexBytes(capture.hostBytes).find(HexBytes(ResyncPair)) != std::string::npos;
        EXPECT_EQ(resynchronised, *c.fault != 0);
        if (!*c.fault) {
            // The replies, and the last four words read back by the check that the monitor is
            // in step.
            EXPECT_EQ(capture.targetBytes.size(), Pieces * ReplyBytes + 2 * 4);
        }
    }
}

// A word written wrong on the way (a byte corrupted towards the target): it is read again (twice),
// RAM is written once more, flash never; what still differs fails at its address. A piece that
// was mended is read back once more when the download ends.
TEST(LinkDownload, VerifyReadsEveryWordBackAndRewritesRamOnce) {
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
        TargetLinkTraits traits = FamilyTraits(c.family);
        traits.codeMapping = c.codeMapping;
        traits.internalFlashWords = 0x1000;
        ASSERT_TRUE(target.Start(c.arguments, traits, error)) << error;
        std::vector<uint16_t> words = Pattern(c.count, 0x3C00);
        EXPECT_EQ(target.Link().Download().WriteBlock(static_cast<uint16_t>(c.address), 0, static_cast<int>(c.count),
                                                      words.data(), true),
                  c.ok);
        EXPECT_EQ(target.Link().VerifyMismatchAddress(), c.mismatch);
        EXPECT_EQ(target.Transcript(), c.transcript);
        EXPECT_TRUE(target.Link().Linked());
    }
}

} // namespace
} // namespace qor
