// Downloads against the simulated target with one fault on the line: a byte the host sent lost,
// sent twice or with a bit flipped, or the target reset as it arrives, at each place of a block
// write and of the read that verifies it. Every run ends with the image in memory and success,
// or with a failure; never with a success over memory that differs, and never with a plain
// success once the fault was met. The monitor's receive buffer bounds what the link keeps on
// the line, so a reply byte that comes late by any time costs nothing.
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/DownloadFaultRuns.h"
#include "tests/debug/support/LinkOnKyvSim.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace qor {
namespace {

using test::DownloadFault;
using test::DownloadOutcome;
using test::DownloadPath;
using test::LinkOnKyvSim;

void RunTable(DownloadPath path) {
    for (const DownloadFault& fault : test::FaultTable(1024)) {
        if (fault.path != path)
            continue;
        SCOPED_TRACE(test::Describe(fault));
        const test::DownloadRunResult result = test::RunFaultedDownload(fault, {});
        EXPECT_EQ(test::JudgeRun(result), "")
            << test::OutcomeName(result.outcome) << " " << ::testing::PrintToString(result.messages);
        EXPECT_NE(result.outcome, DownloadOutcome::Clean);
    }
}

TEST(DownloadFaults, WriteMemoryEndsRightOrFailsWhateverTheFaultAndPlace) {
    RunTable(DownloadPath::WriteMemory);
}

TEST(DownloadFaults, StreamedPiecesEndRightOrFailWhateverTheFaultAndPlace) {
    RunTable(DownloadPath::Pieces);
}

// A few seeded runs on a line paced as a real one, where the monitor's receive buffer fills while
// it answers. The soak program (bench_download_faults) runs hundreds of them.
TEST(DownloadFaults, SeededFaultsOnAPacedLine) {
    std::mt19937 random(140);
    for (int run = 0; run < 4; ++run) {
        const DownloadFault fault = test::RandomFault(random, 1024);
        SCOPED_TRACE(test::Describe(fault));
        const test::DownloadRunResult result = test::RunFaultedDownload(fault, {921600, 1024});
        EXPECT_EQ(test::JudgeRun(result), "")
            << test::OutcomeName(result.outcome) << " " << ::testing::PrintToString(result.messages);
    }
}

// A monitor that pauses inside a reply reads nothing meanwhile: what the host sent behind the
// command waits in its receive buffer however long the pause. A late reply byte holds the
// download back and costs nothing: plain success, no byte lost, at both rates.
TEST(DownloadFaults, AReplyByteLateByAnyTimeCostsNothing) {
    for (unsigned baud : {921600u, 115200u}) {
        for (const DownloadFault& fault : test::LateReplyTable(1024)) {
            SCOPED_TRACE(test::Describe(fault) + " at " + std::to_string(baud));
            const test::DownloadRunResult result = test::RunFaultedDownload(fault, {baud, 1024});
            EXPECT_EQ(test::JudgeRun(result), "")
                << test::OutcomeName(result.outcome) << " " << ::testing::PrintToString(result.messages);
            EXPECT_EQ(result.outcome, DownloadOutcome::Clean);
            EXPECT_EQ(result.overruns, 0u);
        }
    }
}

std::vector<uint16_t> DownloadPattern(size_t count) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(0x2000 + i * 0x0101 + (i >> 5));
    return words;
}

// While the monitor sends a reply the paced line brings it no more bytes than the reply is long,
// and the streamed pieces keep their replies apart: however much is on the way, what waits in
// the monitor's buffer is one reply's worth. At 115200 baud nothing is lost and nothing needs
// recovering. A monitor with a buffer shorter than a reply loses bytes, and the download then
// ends right after a recovery, or fails.
TEST(DownloadFaults, WhatWaitsInTheMonitorsBufferIsOneReplyHoweverMuchIsOnTheLine) {
    struct Case {
        const char* buffer;
        bool overruns;
    };
    const std::vector<uint16_t> words = DownloadPattern(2048);
    std::vector<MSComm::DownloadPiece> pieces;
    for (size_t at = 0; at < words.size(); at += 64)
        pieces.push_back({0x20000 + static_cast<uint32_t>(at), words.data() + at, 64});
    for (const Case& c : {Case{"256", false}, Case{"40", true}}) {
        SCOPED_TRACE(c.buffer);
        LinkOnKyvSim target;
        std::string error;
        TargetLinkTraits traits;
        traits.familyId = monitor::FamilyQorB6xx;
        ASSERT_TRUE(target.Start({"--chip", "QORB621", "--line-rate", "auto", "--rx-buffer", c.buffer}, traits, error,
                                 "115200,N,8,1"))
            << error;
        const size_t written = target.Link().WriteVerifiedPieces(pieces, {});
        const bool lost = target.Control().Ask("overruns") != "0";
        EXPECT_EQ(lost, c.overruns);
        if (!c.overruns) {
            EXPECT_EQ(written, pieces.size());
            EXPECT_FALSE(target.Link().Download().LastDownloadRecovered());
            EXPECT_TRUE(target.Prompt().Messages().empty());
            continue;
        }
        if (written == pieces.size()) {
            EXPECT_TRUE(target.Link().Download().LastDownloadRecovered());
            std::istringstream answer(target.Control().Ask("dump mem 20000 800"));
            std::vector<uint16_t> back;
            for (std::string word; answer >> word;)
                back.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
            EXPECT_EQ(back, words);
        }
    }
}

// A flipped address bit sends a piece's write over a piece verified before it, on WriteMemory's
// path and across the runs of the streamed one. The read-back of the whole download at its end
// finds the piece and writes it once more; the download succeeds with every word right, and
// says that it needed a recovery.
TEST(DownloadFaults, AWriteSentOverAVerifiedPieceIsFoundWhenTheDownloadIsReadBack) {
    struct Case {
        DownloadPath path;
        size_t words;
        const char* fault;
        const char* overwritten; // the piece written over, as the transcript names its write
    };
    const Case cases[] = {
        // The sixth 128-word piece (0x10280) lands on the fifth (0x10200).
        {DownloadPath::WriteMemory, 1024, "corrupt 80 in WrBlock 6 at 2", "WrBlock lo=0200 hi=0001 n=128"},
        // The 71st 64-word piece (0x11180, second run) lands on the seventh (0x10180, first run).
        {DownloadPath::Pieces, 8192, "corrupt 10 in WrBlock 71 at 3", "WrBlock lo=0180 hi=0001 n=64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::vector<uint16_t> words = DownloadPattern(c.words);
        LinkOnKyvSim target;
        std::string error;
        TargetLinkTraits traits;
        traits.familyId = monitor::FamilyQorB6xx;
        ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", c.fault}, traits, error)) << error;
        MSComm& link = target.Link();
        if (c.path == DownloadPath::WriteMemory) {
            ASSERT_TRUE(link.WriteMemory(0x10000, static_cast<int>(words.size()), words.data(), true));
        } else {
            std::vector<MSComm::DownloadPiece> pieces;
            for (size_t at = 0; at < words.size(); at += 64)
                pieces.push_back({0x10000 + static_cast<uint32_t>(at), words.data() + at, 64});
            ASSERT_EQ(link.WriteVerifiedPieces(pieces, {}), pieces.size());
        }
        std::vector<uint16_t> back;
        for (size_t at = 0; at < words.size(); at += 0x400) {
            std::istringstream answer(
                target.Control().Ask("dump mem " + HexMinWidth(static_cast<uint32_t>(0x10000 + at), 1) + " 400"));
            for (std::string word; answer >> word;)
                back.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
        }
        EXPECT_EQ(back, words);
        // Its own write, the one sent over it, and the one that mends it.
        size_t writes = 0;
        for (const std::string& line : target.Transcript())
            writes += line.rfind(c.overwritten, 0) == 0;
        EXPECT_EQ(writes, 3u);
        EXPECT_TRUE(link.Download().LastDownloadRecovered());
        ASSERT_EQ(target.Prompt().Messages().size(), 1u);
        EXPECT_EQ(target.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
    }
}

// The read that verifies a piece is the one most exposed: its reply does not tell which address
// was read. A read asked for twice gives the words of the address asked for when one request's
// address bit flips on the way; a stream window is asked for once.
TEST(DownloadFaults, AReadWhoseAddressFlipsOnTheWayIsReadAgain) {
    LinkOnKyvSim target;
    std::string error;
    TargetLinkTraits traits;
    traits.familyId = monitor::FamilyQorB6xx;
    ASSERT_TRUE(target.Start({"--chip", "QORB621", "--fault", "corrupt 01 in RdBlock 1 at 2"}, traits, error)) << error;
    ASSERT_EQ(target.Control().Ask("set-mem 3000 1111 2222 3333 4444"), "ok");
    std::vector<uint16_t> words(3);
    ASSERT_TRUE(target.Link().ReadMemory(0x3001, 3, words.data()));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x2222, 0x3333, 0x4444}));
    EXPECT_EQ(target.Transcript(), (std::vector<std::string>{
                                       "RdBlock lo=3000 hi=0000 n=3 -> 11 11 22 22 33 33",
                                       "RdBlock lo=3001 hi=0000 n=3 -> 22 22 33 33 44 44",
                                       "RdBlock lo=3001 hi=0000 n=3 -> 22 22 33 33 44 44",
                                       "RdBlock lo=3001 hi=0000 n=3 -> 22 22 33 33 44 44",
                                   }));
    ASSERT_TRUE(target.Link().Download().ReadStream(0x3000, 2, words.data()));
    EXPECT_EQ(target.Transcript().back(), "RdBlock lo=3000 hi=0000 n=2 -> 11 11 22 22");
    EXPECT_EQ(target.Transcript().size(), 5u);
}

} // namespace
} // namespace qor
