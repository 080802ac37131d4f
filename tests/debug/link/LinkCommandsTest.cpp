// The single-word commands against the simulated target program: their layout by chip family,
// the cache lines dropped before a run, and the session key of a secured debug session.
#include "debug/link/MSComm.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/LinkWords.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::FamilyTraits;
using test::Hex;
using test::HexBytes;
using test::LinkOnKyvSim;
using test::Pattern;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Drives one read and one write of internal RAM and compares the raw bytes. Address 0x3E0 goes out
// as 0x83E0, low byte first, hence E0 83 behind the command byte; the values take three bytes
// instead of two.
TEST(LinkCommands, QorcInternalRamTravelsWithBit15SetAndAnswers24Bits) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORC242"}, FamilyTraits(monitor::FamilyQorCxxx), error)) << error;
    ASSERT_EQ(target.Control().Ask("set-iram 3E0 ABCDEF"), "ok");
    EXPECT_EQ(target.Link().ReadIram(0x3E0), 0xABCDEFu);
    EXPECT_TRUE(target.Link().WriteIram(0x3E1, 0x123456));
    EXPECT_EQ(target.Control().Ask("dump iram 3E1"), "123456");
    test::LinkCaptureContents capture = target.Capture();
    ASSERT_EQ(capture.hostWrites.size(), 2u);
    EXPECT_EQ(HexBytes(capture.hostWrites[0]), "00 E0 83");
    EXPECT_EQ(HexBytes(capture.hostWrites[1]), "01 E1 83 56 34 12");
    // EF CD AB is the read's answer 0xABCDEF, low byte first; the AC behind it acknowledges the
    // write.
    EXPECT_EQ(HexBytes(capture.targetBytes), "EF CD AB AC");
}

// Follows the dirty cache lines through three runs: after single-word writes, after no write at
// all, and after a block write. The host's bytes show which tags are written ahead of the run
// command, and the target's own count of stale lines confirms that they were enough.
TEST(LinkCommands, GoRunDropsEveryWayOfTheCacheLinesWrittenSinceTheLastRun) {
    LinkOnKyvSim target;
    std::string error;
    TargetLinkTraits traits = FamilyTraits(monitor::FamilyQorCxxx);
    traits.codeMapping = static_cast<int>(CodeMapping::Cache);
    traits.cachedLimit = 0x8000;
    // The target's own cache model reports lines still stale when the core starts.
    ASSERT_TRUE(target.Start({"--chip", "QORC242", "--cache", "3,40000,8000"}, traits, error)) << error;
    MSComm& link = target.Link();
    // Three ways with their tags from 0x40000 on. The values 0x1111, 0x2222 and 0x3333 differ so
    // that the bytes expected below show which way each tag write belongs to; the fourth value
    // belongs to no way and must not turn up on the line.
    link.Session().cache.SetLayout(3, 0x40000, {0x1111, 0x2222, 0x3333, 0});

    // The core runs free after each run until the debugger's stop request halts it.
    auto stop = [&] {
        // A failed ASSERT in this lambda leaves the lambda alone, and the test goes on behind the
        // call.
        link.Protocol().BeginCommand(2);
        ASSERT_TRUE(link.Protocol().SendCommand(monitor::StopRequest, true, true));
        EXPECT_EQ(link.Protocol().ReadReplyWord(), 0x55AAu);
    };

    // Two words of one line, and one above the cached range.
    ASSERT_TRUE(link.Commands().WriteXtMem(0x1230, 1));
    // A line holds eight words: 0x1230 >> 3 and 0x1235 >> 3 are both 0x246, so the two writes must
    // cost one set of tag writes, not two.
    ASSERT_TRUE(link.Commands().WriteXtMem(0x1235, 2));
    // 0x9000 lies above cachedLimit (0x8000), so it may add no tag write to the run below.
    ASSERT_TRUE(link.Commands().WriteXtMem(0x9000, 3));
    EXPECT_TRUE(link.Session().cache.Dirty(0x246));
    // The capture grows over the whole test, so its size is noted here to cut out what the run
    // alone sends.
    size_t before = target.Capture().hostBytes.size();
    ASSERT_TRUE(link.Commands().GoRun());
    Bytes host = target.Capture().hostBytes;
    ASSERT_GE(host.size(), before);
    EXPECT_EQ(HexBytes(Bytes(host.begin() + static_cast<std::ptrdiff_t>(before), host.end())),
              "03 46 02 04 00 11 11 03 46 06 04 00 22 22 03 46 0A 04 00 33 33 0A 00");
    // The run has to clear the mark as well, or the next one would send the same tags again.
    EXPECT_FALSE(link.Session().cache.Dirty(0x246));
    stop();

    // Nothing written since: the next run goes at once.
    before = target.Capture().hostBytes.size();
    ASSERT_TRUE(link.Commands().GoRun());
    host = target.Capture().hostBytes;
    EXPECT_EQ(HexBytes(Bytes(host.begin() + static_cast<std::ptrdiff_t>(before), host.end())), "0A 00");
    stop();

    // A block written into the cached range leaves its lines as stale as single words do.
    std::vector<uint16_t> code = Pattern(20, 0x4000);
    ASSERT_TRUE(link.Download().WriteBlock(0x2004, 0, 20, code.data(), false));
    ASSERT_TRUE(link.Commands().GoRun());
    // The run command gets no reply, so nothing the host has received tells that the target is
    // done with it; the transcript is read after settling.
    target.Settle();
    Lines transcript = target.Transcript();
    size_t runs = 0, tags = 0;
    for (const std::string& line : transcript) {
        if (line.rfind("GR ", 0) == 0) {
            ++runs;
            EXPECT_EQ(line, "GR v=00 stale=0 -> none");
        }
        // The tag addresses start at 0x40000 and so have 0004 as their high word; the test's data
        // writes all have 0000 there, which keeps them out of the count.
        tags += line.find("hi=0004") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(runs, 3u);
    // One line of the words, three of the block (0x2004-0x2017), each in three ways.
    EXPECT_EQ(tags, 3u + 3u * 3u);
}

// The single-word commands whose layout depends on the chip family, as the target reads them.
TEST(LinkCommands, DspFuseRunAndConfigurationCommandsFollowTheChipsLayout) {
    {
        LinkOnKyvSim target;
        std::string error;
        ASSERT_TRUE(target.Start({"--chip", "QORA430"}, FamilyTraits(monitor::FamilyQorA43x), error)) << error;
        MSComm& link = target.Link();
        EXPECT_EQ(link.ReadDsp(1, 2), 0u);
        // The write carries all 24 bits, but this family's read answers two bytes, so 0x123456
        // comes back as 0x3456.
        EXPECT_TRUE(link.Commands().WriteDsp(1, 2, 0x123456));
        EXPECT_EQ(link.ReadDsp(1, 2), 0x3456u);
        // The QORAxxx monitor answers the high half of the word.
        EXPECT_EQ(link.SetDspBreak(1, 2), 0x12u);
        EXPECT_EQ(link.Commands().WaitDspBreak(1, 2), 0u);
        EXPECT_EQ(link.Commands().ReadDspBreakData(1, 2), 0u);
        // Fuses exist on QORCxxx chips only: nothing is sent.
        EXPECT_EQ(link.Commands().ReadFuse(8), 0u);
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
        ASSERT_TRUE(target.Start({"--chip", "QORC242"}, FamilyTraits(monitor::FamilyQorCxxx), error)) << error;
        MSComm& link = target.Link();
        EXPECT_TRUE(link.Commands().WriteDsp(1, 2, 0x123456));
        // The same write as above: here the address travels as two words and the read answers
        // three bytes, so nothing of the value is lost.
        EXPECT_EQ(link.ReadDsp(1, 2), 0x123456u);
        EXPECT_EQ(link.SetDspBreak(1, 2), 0u);
        EXPECT_EQ(link.Commands().ReadDspBreakData(1, 2), 0u);
        EXPECT_EQ(link.Commands().ReadFuse(8), 0xFFFFu);
        EXPECT_TRUE(link.Commands().Go(0x0100));
        // GO is not answered either, so the target needs time to log it before the comparison.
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
        ASSERT_TRUE(target.Start({"--chip", "QORB720"}, FamilyTraits(monitor::FamilyQorB7x0), error)) << error;
        MSComm& link = target.Link();
        EXPECT_TRUE(link.Flash().WriteConfigWords(true, false, true, 5, 2));
        EXPECT_TRUE(link.Flash().SetSecurityBit(true));
        // Clearing the bit is refused: the call returns false, and the exact transcript below has
        // no second write to 8010.
        EXPECT_FALSE(link.Flash().SetSecurityBit(false));
        Lines expected;
        // The order is that of the writes, not of the addresses: 8001 and 8008 go ahead of 8000.
        // Each word is a flash write of its own with its own acknowledge.
        for (const char* word : {"8001", "8008", "8000", "8002", "8003", "8004", "8005", "8006", "8007", "8010"})
            expected.push_back(std::string("WrFlash a=") + word + " n=1 -> AC");
        EXPECT_EQ(target.Transcript(), expected);
        EXPECT_EQ(target.Control().Ask("dump mem 8000 9"), "0000 0001 0000 0001 0000 0001 0000 0001 0000");
        EXPECT_EQ(target.Control().Ask("dump mem 8010"), "0000");
    }
}

// Reads the key from the fuses, loads a session key into the registers from 50 on, and then checks
// that the capture counts the key bytes as withheld instead of showing them.
TEST(LinkCommands, TheSessionKeyComesFromTheFirstFreeSessionAndNeverReachesTheCapture) {
    LinkOnKyvSim target;
    std::string error;
    ASSERT_TRUE(target.Start({"--chip", "QORC242"}, FamilyTraits(monitor::FamilyQorCxxx), error)) << error;
    // Session 1 is used up; session 2's key lies in fuses 16 to 23.
    ASSERT_EQ(target.Control().Ask("set-fuse 0 0100"), "ok");
    const std::array<uint16_t, 8> fused = {0xC0DE, 0xF00D, 0x1BAD, 0xB002, 0xDEAD, 0xBEEF, 0xCAFE, 0x0D15};
    // The control command takes the fuse number in hexadecimal: fuses 16 to 23 are set as 10 to
    // 17.
    for (size_t i = 0; i < fused.size(); ++i)
        ASSERT_EQ(target.Control().Ask("set-fuse " + Hex(static_cast<uint32_t>(16 + i), 2) + " " + Hex(fused[i])),
                  "ok");
    MSComm& link = target.Link();

    std::array<uint16_t, 8> key{};
    ASSERT_TRUE(link.Commands().ReadFuseKey(key));
    EXPECT_EQ(key, fused);
    const std::array<uint16_t, 8> session = {0x0A1B, 0x2C3D, 0x4E5F, 0x6071, 0x8293, 0xA4B5, 0xC6D7, 0xE8F9};
    ASSERT_TRUE(link.Commands().LoadSessionKey(session));
    EXPECT_EQ(target.Control().Ask("dump io 50 8"), "0A1B 2C3D 4E5F 6071 8293 A4B5 C6D7 E8F9");

    test::LinkCaptureContents capture = target.Capture();
    // 72 bytes in all. Eight fuse words of two bytes make the first 16; eight register writes of
    // four command bytes, each with a one-byte acknowledge, make 8 * 4 + 8.
    EXPECT_EQ(capture.withheldBytes, 8 * 2u + 8 * 2u + 8 * 4u + 8u);
    std::string seen = HexBytes(capture.hostBytes) + " | " + HexBytes(capture.targetBytes);
    // Words travel low byte first, so the first fuse word 0xC0DE would show as DE C0 and the first
    // session word 0x0A1B as 1B 0A.
    EXPECT_EQ(seen.find("DE C0"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("1B 0A"), std::string::npos) << seen;

    // Every session used up: no key.
    ASSERT_EQ(target.Control().Ask("set-fuse 0 3F00"), "ok");
    // 0x3F00 sets six bits, of which 0x0100 above was the lowest. Without a free session both
    // calls report failure, yet the link has to stay up.
    EXPECT_FALSE(link.Commands().ReadFuseKey(key));
    EXPECT_FALSE(link.Commands().LoadSessionKey(session));
    EXPECT_TRUE(link.Linked());
}

} // namespace
} // namespace qor
