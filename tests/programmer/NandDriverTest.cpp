// The NAND driver against the simulated controller and ONFI part: detection from the parameter
// page, erase and program of block 0 and its verification, and the failures of a part that is
// not ONFI, a page that does not program or read back, and a controller that never finishes; the
// ECC the controller keeps in the spare area, which corrects one wrong bit a sector and reports
// more. The pages are programmed and summed by the block driver's NAND routines, run by the
// simulated core: runs of pages that came wrong on the line, a part slower than the driver waits
// for, a controller that hangs inside the driver and verify runs that differ in one word.
#include "common/Numbers.h"
#include "programmer/FlashDriverNAND.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverImage.h"
#include "programmer/TargetDriverProtocol.h"
#include "tests/programmer/support/FlashTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace qor {
namespace {

using test::FlashTarget;

// A QORC220 with the NAND controller; its part has 4 pages of 1024 words in a block.
struct NandChip : FlashTarget {
    explicit NandChip(const std::string& options) : FlashTarget("QORC220") {
        Tell("nand attach " + options);
        Flash().SetKind(FlashMemory::Nand);
    }
    std::string LastResult() {
        const std::vector<std::string> results = Flash().Results();
        return results.empty() ? std::string() : results.back();
    }
};

std::vector<uint16_t> NandPattern(size_t count) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(0x5A00 + 7 * i);
    return words;
}

std::string Dump(const std::vector<uint16_t>& words, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count; ++i)
        text += (i > first ? " " : "") + (i < words.size() ? HexString4(words[i]) : std::string("FFFF"));
    return text;
}

// The driver calls of the transcript so far whose text holds `routine` (" driver 12 ").
size_t Calls(NandChip& t, const char* routine) {
    return t.Lines(routine).size();
}

TEST(NandDriver, SixteenBitPartIsDetectedAndSetsTheBusWidth) {
    NandChip t("bus16");
    ASSERT_TRUE(t.ok);
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    EXPECT_TRUE(nand.Detected());
    EXPECT_EQ(nand.GetManufacturerName(), "KYVSIM");
    EXPECT_EQ(nand.GetDeviceName(), "SIMNAND1G");
    EXPECT_EQ(nand.BlockWords(), 4096u);
    EXPECT_EQ(nand.DataWindow(), 0x40000000u);
    EXPECT_EQ(nand.Parameters().addressCycles, 0x23);
    EXPECT_EQ(t.Lines("WrXtMem lo=8008 hi=0A00 v=0001").size(), 1u);
    EXPECT_TRUE(t.Lines("WrXtMem lo=800C hi=0A00 v=0200").empty());
    ASSERT_TRUE(nand.Program(t.Flash(), NandPattern(100))) << t.LastResult();
    // Reset with the part's bus width, and the status reads of a 16-bit part.
    EXPECT_EQ(t.Lines("WrXtMem lo=8008 hi=0A00 v=0001").size(), 3u);
    EXPECT_FALSE(t.Lines("WrXtMem lo=800C hi=0A00 v=0200").empty());
    EXPECT_TRUE(t.Lines("WrXtMem lo=800C hi=0A00 v=0100").empty());
}

TEST(NandDriver, PartWithoutOnfiPageIsRefusedAndTheWindowCleared) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    t.Tell("nand fault not-onfi");
    FlashDriverNAND nand;
    std::string error;
    EXPECT_FALSE(nand.Detect(t.Flash(), error));
    EXPECT_EQ(error, "Device not ONFI compatible");
    EXPECT_FALSE(nand.Detected());
    EXPECT_EQ(nand.DataWindow(), 0u);
    EXPECT_FALSE(nand.Program(t.Flash(), NandPattern(10)));
    EXPECT_EQ(t.LastResult(), "No ONFI NAND device detected");
    EXPECT_TRUE(t.Lines("lo=800A hi=0A00 v=0060").empty());
}

TEST(NandDriver, ImagesUpToBlockZeroProgramAndVerify) {
    // A whole block, and a short image whose last page keeps its erased rest.
    for (size_t words : {size_t{4096}, size_t{1500}}) {
        NandChip t("");
        ASSERT_TRUE(t.ok);
        t.Tell("nand fault clear");
        FlashDriverNAND nand;
        std::string error;
        ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
        const std::vector<uint16_t> image = NandPattern(words);
        ASSERT_TRUE(nand.Program(t.Flash(), image)) << words << ": " << t.LastResult();
        EXPECT_EQ(t.LastResult(), "Program and Verify Success") << words;
        for (size_t at : {size_t{0}, size_t{0x3FE}, words - 2, size_t{0xFFC}})
            EXPECT_EQ(t.Ask("nand dump " + HexToString(static_cast<uint32_t>(at)) + " 4"), Dump(image, at, 4))
                << words << " at " << at;
        EXPECT_EQ(t.Ask("nand beyond"), "0");
        ASSERT_TRUE(nand.Verify(t.Flash(), image)) << t.LastResult();
        EXPECT_EQ(t.LastResult(), "Verify Success");
    }
}

TEST(NandDriver, ImageLargerThanBlockZeroIsRefusedBeforeTheErase) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    EXPECT_FALSE(nand.Program(t.Flash(), NandPattern(4097)));
    EXPECT_EQ(t.LastResult(), "Image of 4097 words does not fit block 0 (4096 words)");
    t.Flash().Window().Select(0x400);
    EXPECT_FALSE(nand.Program(t.Flash(), NandPattern(10)));
    EXPECT_EQ(t.LastResult(), "NAND programming starts at address 0, not 00000400");
    // Not even a reset reached the controller after detection.
    EXPECT_TRUE(t.Lines("lo=800A hi=0A00 v=0060").empty());
    EXPECT_TRUE(t.Lines("lo=800A hi=0A00 v=0080").empty());
    EXPECT_EQ(t.Ask("nand beyond"), "0");
}

// The controller writes each sector's ECC into the spare area of the pages it programs, and a
// page read corrects a sector with one bit gone wrong in the part: the part keeps the wrong bits
// (its dump shows them), the verify reads the data programmed. A sector with two wrong bits is
// beyond the ECC: the page read reports it and the verify names it by an ECC address.
TEST(NandDriver, TheEccCorrectsOneWrongBitASectorAndReportsTwo) {
    struct Case {
        const char* what;
        std::vector<const char*> flips; // ROW WORD BIT
        const char* result;
        uint32_t corrected;
    };
    const Case cases[] = {
        {"none", {}, "Program and Verify Success", 0},
        // Row 1: a bit in its first and in its last sector; row 2: one in its second.
        {"one a sector", {"1 10 3", "1 3FF F", "2 100 0"}, "Program and Verify Success", 3},
        {"two in a sector", {"1 10 3", "1 20 5"}, "Verify FAILED at ECC00400: Exp=0000 Read=E006", 0},
    };
    for (const Case& c : cases) {
        NandChip t("");
        ASSERT_TRUE(t.ok);
        for (const char* flip : c.flips)
            t.Tell(std::string("nand fault flip ") + flip);
        FlashDriverNAND nand;
        std::string error;
        ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
        const std::vector<uint16_t> image = NandPattern(3000);
        EXPECT_EQ(nand.Program(t.Flash(), image), c.corrected > 0 || c.flips.empty()) << c.what;
        EXPECT_EQ(t.LastResult(), c.result) << c.what;
        EXPECT_EQ(t.Ask("nand corrected"), std::to_string(c.corrected)) << c.what;
        if (!c.flips.empty()) {
            EXPECT_EQ(t.Ask("nand dump 410"), HexString4(image[0x410] ^ 0x0008)) << c.what;
        }
        // The ECC of the programmed pages in spare bytes 12 to 23, three bytes a sector whose
        // third is the complement of the first; the rest of the spare area and the pages
        // beyond the image stay erased.
        for (uint32_t row = 0; row < 4; ++row) {
            std::vector<uint32_t> spare;
            std::istringstream bytes(t.Ask("nand spare " + HexToString(row)));
            for (std::string byte; bytes >> byte;)
                spare.push_back(static_cast<uint32_t>(std::stoul(byte, nullptr, 16)));
            ASSERT_EQ(spare.size(), 64u) << c.what;
            for (uint32_t i = 0; i < 64; ++i) {
                if (row < 3 && i >= 12 && i < 24) {
                    if (i % 3 == 2) {
                        EXPECT_EQ(spare[i], ~spare[i - 2] & 0xFFu) << c.what << " row " << row << " byte " << i;
                    }
                } else {
                    EXPECT_EQ(spare[i], 0xFFu) << c.what << " row " << row << " byte " << i;
                }
            }
        }
    }
}

TEST(NandDriver, PageThatDoesNotProgramFails) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    t.Tell("nand fault stuck-page 2");
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = NandPattern(4096);
    EXPECT_FALSE(nand.Program(t.Flash(), image));
    EXPECT_EQ(t.LastResult(), "Program FAILED at 00000800: Exp=" + HexString4(image[0x800]) + " Read=????");
    EXPECT_EQ(t.Ask("nand dump 800"), "FFFF");
}

TEST(NandDriver, ControllerThatNeverFinishesFailsAfterOneSecond) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    t.Tell("nand fault never-done");
    FlashDriverNAND nand;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t status = nand.Reset(t.Flash(), false);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, FlashDriverNAND::ResultFailed);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(4000));
    std::string error;
    EXPECT_FALSE(nand.Detect(t.Flash(), error));
    EXPECT_EQ(error, "Unable to detect Device");
    const std::vector<std::string> notes = t.sim.Capture().notes;
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& note) {
                                return note.find("FlashDriverNAND: Error 8000") != std::string::npos;
                            }),
              2);
}

// Runs of four pages go to the block driver in one call each, and one call sums up to 32 pages
// for the verify: 6 pages and a part of a page are two program calls and one verify call.
TEST(NandDriver, PagesGoInRunsOfFourAndAreSummedInOneCall) {
    NandChip t("pages 8");
    ASSERT_TRUE(t.ok);
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = NandPattern(6 * 1024 + 300);
    ASSERT_TRUE(nand.Program(t.Flash(), image)) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "Program and Verify Success");
    const std::vector<std::string> programs = t.Lines(" driver 12 ");
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_NE(programs[0].find(" a=0 n=1000 "), std::string::npos) << programs[0];
    EXPECT_NE(programs[1].find(" a=4 n=C00 "), std::string::npos) << programs[1];
    const std::vector<std::string> sums = t.Lines(" driver 13 ");
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_NE(sums[0].find(" a=0 n=192C "), std::string::npos) << sums[0];
    for (size_t at : {size_t{0}, size_t{0xFFE}, size_t{0x1000}, size_t{0x192A}})
        EXPECT_EQ(t.Ask("nand dump " + HexToString(static_cast<uint32_t>(at)) + " 4"), Dump(image, at, 4)) << at;
    EXPECT_EQ(t.Ask("nand dump 1BFE 2"), "FFFF FFFF");
    EXPECT_EQ(t.Ask("nand beyond"), "0");
}

// The run goes to the driver's buffer without a read-back; a word changed on the line makes the
// driver refuse its page before programming it, and the run comes again from that page, read back
// this time: the pages before it are not programmed twice and the part holds the image.
TEST(NandDriver, PageThatCameWrongOnTheLineIsSentAgainFromThere) {
    struct Case {
        const char* what;
        uint32_t piece;    // of the run's upload, from 1: pieces of 128 words
        const char* at;    // the byte of its command, from 1: its words start at byte 8
        const char* again; // the call that sends the run again
    };
    const Case cases[] = {
        {"a word of the third page", 2 * 8 + 3, "90", " a=2 n=800 "},
        {"the fourth page's sums behind the pages", 4 * 8 + 1, "21", " a=3 n=400 "},
    };
    TargetDriverImage driver;
    std::string error;
    ASSERT_TRUE(LoadDriverImage(driver, targetdriver::BlockImage, error)) << error;
    const size_t uploadPieces = (driver.Length() + 127) / 128;
    for (const Case& c : cases) {
        NandChip t("");
        ASSERT_TRUE(t.ok);
        FlashDriverNAND nand;
        ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
        t.Tell("fault corrupt 10 in WrBlock " + std::to_string(uploadPieces + c.piece) + " at " + c.at);
        const std::vector<uint16_t> image = NandPattern(4096);
        ASSERT_TRUE(nand.Program(t.Flash(), image)) << c.what << ": " << t.LastResult();
        EXPECT_EQ(t.LastResult(), "Program and Verify Success") << c.what;
        const std::vector<std::string> programs = t.Lines(" driver 12 ");
        ASSERT_EQ(programs.size(), 2u) << c.what;
        EXPECT_NE(programs[1].find(c.again), std::string::npos) << c.what << ": " << programs[1];
        for (size_t at : {size_t{0}, size_t{0x800}, size_t{0x847}, size_t{0xFFC}})
            EXPECT_EQ(t.Ask("nand dump " + HexToString(static_cast<uint32_t>(at)) + " 4"), Dump(image, at, 4))
                << c.what << " at " << at;
    }
}

// A part that stays busy after each program longer than the driver polls it: the driver stops at
// the page, the host waits for the part as for any program, and the run goes on from the next
// page, one call a page.
TEST(NandDriver, PartSlowerThanTheDriversPollsIsWaitedForByTheHost) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    t.Tell("nand fault slow-program 3EB"); // 1003 status reads
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = NandPattern(3000);
    ASSERT_TRUE(nand.Program(t.Flash(), image)) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "Program and Verify Success");
    EXPECT_EQ(Calls(t, " driver 12 "), 3u);
    for (size_t at : {size_t{0}, size_t{0x400}, size_t{0xBB4}})
        EXPECT_EQ(t.Ask("nand dump " + HexToString(static_cast<uint32_t>(at)) + " 4"), Dump(image, at, 4)) << at;
}

// A controller that never ends the program of a page inside the driver: the driver gives up on
// it and the result names the controller's status as the host's own controller run would.
TEST(NandDriver, ControllerThatHangsOnAPageInsideTheDriverFailsThere) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    t.Tell("nand fault never-done 1");
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = NandPattern(3000);
    EXPECT_FALSE(nand.Program(t.Flash(), image));
    EXPECT_EQ(t.LastResult(), "Program FAILED at E0000000: Exp=0000 Read=8000");
    const std::vector<std::string> notes = t.sim.Capture().notes;
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& note) {
                                return note.find("FlashDriverNAND: Error 8000") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(t.Ask("nand dump 3FF 1"), HexString4(image[0x3FF]));
    EXPECT_EQ(t.Ask("nand dump 800 1"), "FFFF");
    EXPECT_EQ(Calls(t, " driver 13 "), 0u);
}

// The program routine takes whole pages only: a count that would end inside a page, or none, is
// refused before anything reaches the part.
TEST(NandDriver, ProgramRoutineRefusesACountOfPartPages) {
    NandChip t("");
    ASSERT_TRUE(t.ok);
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const uint16_t parameters[] = {0, 0x4000, 256};
    ASSERT_TRUE(t.Flash().UploadTargetDriver(error, parameters)) << error;
    for (uint32_t count : {0x500u, 0x3FFu, 0u}) {
        ASSERT_TRUE(t.Link().WriteIram(targetdriver::AddressLowWord, 0));
        ASSERT_TRUE(t.Link().WriteIram(targetdriver::AddressHighWord, 0));
        ASSERT_TRUE(t.Link().WriteIram(targetdriver::CountWord, count));
        uint8_t answer = 0;
        EXPECT_FALSE(CallDriverRoutine(t.Flash(), targetdriver::NandProgram, count, &answer)) << count;
        EXPECT_EQ(answer, targetdriver::Failed) << count;
    }
    EXPECT_EQ(t.Ask("nand dump 0 2"), "FFFF FFFF");
}

// A part that holds another image than the one verified, one word apart: the run's sums differ,
// and page by page the host names the word, in the first and in a later verify run, in the last
// word of a part page.
TEST(NandDriver, VerifyNamesTheOneWordThatDiffers) {
    NandChip t("pages 28");
    ASSERT_TRUE(t.ok);
    FlashDriverNAND nand;
    std::string error;
    ASSERT_TRUE(nand.Detect(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = NandPattern(0x9E00);
    ASSERT_TRUE(nand.Program(t.Flash(), image)) << t.LastResult();
    for (size_t at : {size_t{0}, size_t{0x1234}, size_t{0x8001}, size_t{0x9DFF}}) {
        std::vector<uint16_t> other = image;
        other[at] ^= 0x0100;
        t.Flash().Window().Select(0);
        EXPECT_FALSE(nand.Verify(t.Flash(), other)) << at;
        EXPECT_EQ(t.LastResult(), "Verify FAILED at " + HexString8(0x40000000u + static_cast<uint32_t>(at)) +
                                      ": Exp=" + HexString4(other[at]) + " Read=" + HexString4(image[at]))
            << at;
    }
}

} // namespace
} // namespace qor
