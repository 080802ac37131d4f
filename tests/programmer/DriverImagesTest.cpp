// The target drivers against the simulated chip: loading the compiled-in images, uploading and
// parameterising the block driver, the checksum in blocks, the answers of a routine (failure,
// silence, stray bytes, abort, a lost link) and the drivers' own code as the simulated chip's core
// runs it on the simulated NOR part and SPI memories, faults of the devices included.
#include "common/TargetProfile.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ParallelFlashBlock.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverImage.h"
#include "programmer/TargetDriverProtocol.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/OfflineTarget.h"
#include "tests/programmer/support/RecordingFlashIf.h"
#include "tests/support/serial/SteppingClock.h"

#include "common/Numbers.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::Profile;

namespace td = targetdriver;
using test::LinkOnKyvSim;
using test::RecordingFlashIf;

// A chip behind the link with a flash context over it.
struct Target {
    LinkOnKyvSim sim;
    TargetProfile profile;
    std::unique_ptr<RecordingFlashIf> flash;
    bool ok = false;

    // `chip` is a profile text; kyvsim takes its chip model.
    explicit Target(const std::string& chip) : profile(Profile(chip)) {
        std::string error;
        ok = sim.Start({"--chip", chip.substr(0, chip.find(' '))}, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        sim.Link().UseProfile(profile);
        flash = std::make_unique<RecordingFlashIf>(sim.Link(), profile);
    }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    RecordingFlashIf& Flash() { return *flash; }
    MSComm& Link() { return sim.Link(); }
    std::vector<std::string> DriverCalls() {
        sim.Settle();
        std::vector<std::string> calls;
        for (const std::string& line : sim.Transcript()) {
            if (line.find(" driver ") != std::string::npos)
                calls.push_back(line);
        }
        return calls;
    }
};

std::vector<uint8_t> Bytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

TEST(DriverImages, CompiledInImagesCarryTheHeader) {
    for (uint32_t id : {td::DataFlashImage, td::BlockImage}) {
        TargetDriverImage image;
        std::string error;
        ASSERT_TRUE(LoadDriverImage(image, id, error)) << id;
        EXPECT_TRUE(error.empty());
        EXPECT_FALSE(image.Owned());
        EXPECT_EQ(image.Word(td::SignatureWord), td::Signature);
        EXPECT_EQ(image.Word(td::CompatibilityWord), td::Compatibility);
        EXPECT_EQ(image.Word(td::LengthWord), image.Length());
        EXPECT_NE(image.Word(td::BufferWord), 0);
        EXPECT_NE(image.Word(td::Checksum), 0);
    }
}

TEST(DriverImages, LoadingRefusesMissingEmptyAndUnsignedImagesAndKeepsOddBytesOut) {
    const std::vector<uint8_t> odd = [] {
        std::vector<uint8_t> bytes = Bytes({td::Signature, 3, td::Compatibility});
        bytes.push_back(0x99);
        return bytes;
    }();
    const std::vector<uint8_t> unsigned_ = Bytes({0x1234, 3, td::Compatibility});
    const std::vector<uint8_t> single = {0x45};
    auto lookup = [&](uint32_t id) -> std::optional<std::span<const uint8_t>> {
        switch (id) {
        case 1:
            return std::span<const uint8_t>(odd);
        case 2:
            return std::span<const uint8_t>(unsigned_);
        case 3:
            return std::span<const uint8_t>(single);
        case 4:
            return std::span<const uint8_t>();
        default:
            return std::nullopt;
        }
    };
    TargetDriverImage image;
    image.UseOwned({1, 2, 3});
    std::string error;
    ASSERT_TRUE(LoadDriverImage(image, 1, error, lookup));
    EXPECT_FALSE(image.Owned());
    EXPECT_EQ(image.Length(), 3u);
    for (uint32_t id : {2u, 3u, 4u, 5u}) {
        error.clear();
        EXPECT_FALSE(LoadDriverImage(image, id, error, lookup)) << id;
        EXPECT_EQ(error, "Unable to load embedded Driver!!!") << id;
        EXPECT_TRUE(image.Empty()) << id;
    }
    error.clear();
    EXPECT_FALSE(LoadDriverImage(image, 11009, error));
    EXPECT_EQ(error, "Unable to load embedded Driver!!!");
}

TEST(DriverImages, UploadWritesTheImageAndTheParameterBlock) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    std::string error;
    ASSERT_TRUE(t.Flash().UploadTargetDriver(error)) << error;
    EXPECT_TRUE(t.Flash().TargetDriverLoaded());
    const TargetDriverImage& image = t.Flash().DriverImage();
    std::string words;
    for (size_t i = 0; i < image.Length(); ++i)
        words += (i ? " " : "") + std::string(HexToString(0x10000 | image.Word(i))).substr(1);
    EXPECT_EQ(t.Ask("dump mem 0 " + HexToString(static_cast<uint32_t>(image.Length()))), words);
    EXPECT_EQ(t.Ask("dump iram 40"), "00" + HexToString(td::BlockTag));
    // The ROM routines of the chip, then 45 zero words up to internal RAM 111.
    EXPECT_NE(t.Ask("dump iram 41"), "000000");
    EXPECT_NE(t.Ask("dump iram 42"), "000000");
    EXPECT_EQ(t.Ask("dump iram 43 1"), "000000");
    EXPECT_EQ(t.Ask("dump iram 6F"), "000000");
    // The total progress ran over the image.
    EXPECT_EQ(t.Flash().Log().front(), "range 0 " + std::to_string(image.Length()));
}

TEST(DriverImages, UploadRefusals) {
    {
        Target t("QORC220");
        ASSERT_TRUE(t.ok);
        const std::vector<uint8_t> wrong = Bytes({td::Signature, 3, 0x2DCC});
        t.Flash().SetTargetImageLookup([&](uint32_t) { return std::optional<std::span<const uint8_t>>(wrong); });
        std::string error;
        EXPECT_FALSE(t.Flash().UploadTargetDriver(error));
        EXPECT_EQ(error, "Incompatible Driver");
        t.Flash().SetTargetImageLookup([](uint32_t) { return std::optional<std::span<const uint8_t>>(); });
        error.clear();
        EXPECT_FALSE(t.Flash().UploadTargetDriver(error));
        EXPECT_EQ(error, "Unable to load embedded Driver!!!");
        EXPECT_FALSE(t.Flash().TargetDriverLoaded());
        // A lost target takes no driver.
        t.Flash().SetTargetImageLookup({});
        t.Link().Session().linked = false;
        error.clear();
        EXPECT_FALSE(t.Flash().UploadTargetDriver(error));
        EXPECT_EQ(error, "Unable to upload Driver");
    }
    // Chips before the QORA43x program without the driver; that is no error.
    Target old("QORA421");
    ASSERT_TRUE(old.ok);
    std::string error;
    EXPECT_FALSE(old.Flash().UploadTargetDriver(error));
    EXPECT_TRUE(error.empty());
}

// 0x18000 words from 0x8000: a block up to the 64K-word boundary, then a full one, whose count
// travels as 0; the target's sum equals the host's over the same words.
TEST(DriverImages, TargetChecksumRunsInBlocksWithinA64kBoundary) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    std::string error;
    ASSERT_TRUE(t.Flash().UploadTargetDriver(error)) << error;
    std::vector<uint16_t> words(0x18000, 0xFFFF);
    const uint32_t start = 0x8000;
    ASSERT_EQ(t.Ask("set-mem 8000 1234 0 FFFE 7"), "ok");
    ASSERT_EQ(t.Ask("set-mem 1FFFF 4321"), "ok");
    words[0] = 0x1234, words[1] = 0, words[2] = 0xFFFE, words[3] = 7, words[0x17FFF] = 0x4321;
    QuickSum sum;
    ASSERT_TRUE(t.Flash().TargetChecksum(sum, start, 0x18000));
    EXPECT_EQ(sum, HostQuickSum({}, words.data(), words.size()));
    const std::vector<std::string> calls = t.DriverCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("driver 11 a=8000 n=8000 "), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("driver 11 a=10000 n=10000 "), std::string::npos) << calls[1];
    t.sim.Settle();
    bool countZero = false;
    for (const std::string& line : t.sim.Transcript())
        countZero = countZero || line.find("WrIram a=03A v=000000") != std::string::npos;
    EXPECT_TRUE(countZero) << "a 0x10000-word block is written as count 0";
    EXPECT_EQ(t.Flash().Window().Address(), 0u) << "the window address comes back";

    // Continuing from the first half's sum gives the same.
    QuickSum first;
    ASSERT_TRUE(t.Flash().TargetChecksum(first, start, 0x8000));
    ASSERT_TRUE(t.Flash().TargetChecksum(first, start + 0x8000, 0x10000));
    EXPECT_EQ(first, sum);

    // A routine that answers EE fails the sum.
    ASSERT_EQ(t.Ask("set-driver-reply EE"), "ok");
    QuickSum failed;
    EXPECT_FALSE(t.Flash().TargetChecksum(failed, start, 16));
}

// The driver keeps A and B below 10000H inside its loop and reduces them once behind it: its sums
// equal the host's from any start, over words whose additions carry once, twice (a fold that
// carries again) or never, and over a QORA43x's chip class as over a QORCxxx's.
TEST(DriverImages, TargetChecksumEqualsTheHostsOverEveryCarry) {
    struct Case {
        const char* what;
        QuickSum start;
        std::vector<uint16_t> words;
    };
    std::vector<uint16_t> mixed(700);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = static_cast<uint16_t>(i * 40503u + (i >> 3));
    const Case cases[] = {
        {"nothing carries", {}, {1, 2, 3, 0x000E, 0}},
        {"erased words from sums just below the modulus", {0xFFF0FFF0, 0}, std::vector<uint16_t>(300, 0xFFFF)},
        {"a fold that carries again", {0xFFF0FFF0, 0xFFFFFFFF}, {0xFFFF, 0xFFFF, 0xFFF1, 0xFFFF, 0x000E}},
        {"words of every size", {0x12345678, 0x9ABCDEF0}, mixed},
    };
    for (const char* chip : {"QORC220", "QORB620"}) {
        Target t(chip);
        ASSERT_TRUE(t.ok);
        std::string error;
        ASSERT_TRUE(t.Flash().UploadTargetDriver(error)) << error;
        for (const Case& c : cases) {
            const uint32_t at = 0x10000;
            ASSERT_TRUE(t.Link().WriteMemory(at, static_cast<int>(c.words.size()), c.words.data(), true));
            QuickSum sum = c.start;
            ASSERT_TRUE(t.Flash().TargetChecksum(sum, at, static_cast<uint32_t>(c.words.size()))) << c.what;
            EXPECT_EQ(sum, HostQuickSum(c.start, c.words.data(), c.words.size())) << chip << ": " << c.what;
        }
    }
}

TEST(DriverImages, ChecksumNeedsTheUploadedDriver) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    QuickSum sum;
    EXPECT_FALSE(t.Flash().TargetChecksum(sum, 0, 16));
    EXPECT_TRUE(t.DriverCalls().empty());
}

TEST(DriverImages, RoutineAnswers) {
    // Code in internal RAM: the driver goes there, not into the embedded flash.
    Target t("QORB740 INTRAM");
    ASSERT_TRUE(t.ok);
    std::string error;
    ASSERT_TRUE(t.Flash().UploadTargetDriver(error)) << error;
    RecordingFlashIf& flash = t.Flash();
    test::SteppingClock clock(50);
    flash.SetClock(clock);
    ASSERT_TRUE(t.Link().WriteIram(td::CountWord, 4));

    // Any byte but EE is success; stray bytes before the answer are passed over.
    ASSERT_EQ(t.Ask("set-driver-reply 5A"), "ok");
    EXPECT_TRUE(CallDriverRoutine(flash, td::Checksum, 4));
    ASSERT_EQ(t.Ask("set-driver-noise 55 AA EE"), "ok");
    EXPECT_TRUE(CallDriverRoutine(flash, td::Checksum, 4));
    ASSERT_EQ(t.Ask("set-driver-noise 0 0"), "ok");
    ASSERT_EQ(t.Ask("set-driver-reply EE"), "ok");
    EXPECT_FALSE(CallDriverRoutine(flash, td::Checksum, 4));
    EXPECT_EQ(t.Link().ReadIram(td::CountWord), 4u) << "nothing of a routine's answer is left on the line";

    // A silent routine ends after its time limit; the link still works after it.
    ASSERT_EQ(t.Ask("set-driver-silent"), "ok");
    EXPECT_FALSE(CallDriverRoutine(flash, td::Checksum, 4));
    EXPECT_GE(clock.Peek(), DriverRoutineTimeLimitMs(td::Checksum, 4));
    EXPECT_TRUE(t.Link().Linked());
    EXPECT_EQ(t.Link().ReadIram(td::CountWord), 4u);

    // An abort ends the wait without reading the answer.
    test::SteppingClock standing(0);
    flash.SetClock(standing);
    ASSERT_EQ(t.Ask("set-driver-silent"), "ok");
    flash.AbortAfterPolls(3);
    EXPECT_FALSE(CallDriverRoutine(flash, td::Checksum, 4));
    EXPECT_EQ(flash.Polls(), 4);
    flash.AbortAfterPolls(-1);

    // No such routine in the image, and a lost link, fail without a GO.
    const size_t before = t.DriverCalls().size();
    EXPECT_FALSE(CallDriverRoutine(flash, td::ProgramPage, 4));
    EXPECT_FALSE(CallDriverRoutine(flash, 16, 4));
    t.Link().Session().linked = false;
    EXPECT_FALSE(CallDriverRoutine(flash, td::Checksum, 4));
    t.Link().Session().linked = true;
    EXPECT_EQ(t.DriverCalls().size(), before);
}

TEST(DriverImages, WithAWrongTagTheDriverRefuses) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    std::string error;
    ASSERT_TRUE(t.Flash().UploadTargetDriver(error)) << error;
    ASSERT_TRUE(t.Link().WriteIram(td::TagWord, td::DataFlashTag ^ 1));
    EXPECT_FALSE(CallDriverRoutine(t.Flash(), td::Checksum, 1));
}

// The block driver's programming and blank check on a simulated NOR flash, by the word-program
// command table the host leaves in the parameter block (data polling, bit 5 the error bit).
TEST(DriverImages, BlockDriverProgramsAndChecksBlocks) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("nor attach 1 2258 4x10000 at 30000:0:20000"), "ok");
    std::string error;
    RecordingFlashIf& flash = t.Flash();
    namespace pb = td::parallel;
    std::vector<uint16_t> parameters(td::BlockBlockWords - 3, 0);
    const auto put = [&](size_t word, uint16_t value) { parameters[word - 3] = value; };
    put(pb::StatusTypeWord, 0);
    put(pb::ErrorMaskWord, 0x20);
    put(pb::MaskLowWord, 0xF800);
    put(pb::MaskHighWord, 0xFFFF);
    const uint16_t pairs[] = {0x555, 0xAA, 0x2AA, 0x55, 0x555, 0xA0, pb::UserCode, pb::UserCode};
    put(pb::PairCountWord, 4);
    for (size_t i = 0; i < std::size(pairs); ++i)
        put(pb::FirstPairWord + i, pairs[i]);
    ASSERT_TRUE(flash.UploadTargetDriver(error, parameters)) << error;
    MSComm& link = t.Link();
    const uint16_t buffer = flash.DriverImage().Word(td::BufferWord);
    const std::vector<uint16_t> data = {0x1111, 0x2222, 0x3333, 0x4444};
    // The program routine takes the buffer only with the host's wrapping sums of it behind it.
    const std::vector<uint16_t> load = WithWrapSums(data);
    ASSERT_EQ(load.size(), 6u);
    ASSERT_TRUE(link.WriteMemory(buffer, 6, load.data(), true));
    uint8_t answer = 0;
    auto call = [&](int routine, uint32_t address, uint32_t count) {
        EXPECT_TRUE(link.WriteIram(td::AddressLowWord, address & 0xFFFF));
        EXPECT_TRUE(link.WriteIram(td::AddressHighWord, address >> 16));
        EXPECT_TRUE(link.WriteIram(td::CountWord, count & 0xFFFF));
        return CallDriverRoutine(flash, routine, count, &answer);
    };
    EXPECT_TRUE(call(td::BlankCheck, 0x30000, 4));
    // A buffer that does not sum as the host's is not programmed, and the answer says so.
    ASSERT_EQ(t.Ask("set-mem " + HexToString(buffer + 2u) + " 3334"), "ok");
    EXPECT_TRUE(call(td::ProgramBlock, 0x30000, 4));
    EXPECT_EQ(answer, td::BufferWrong);
    EXPECT_EQ(t.Ask("nor dump 0 4"), "FFFF FFFF FFFF FFFF");
    ASSERT_TRUE(link.WriteMemory(buffer, 6, load.data(), true));
    // Sums that do not belong to the words refuse them as well.
    ASSERT_EQ(t.Ask("set-mem " + HexToString(buffer + 5u) + " " + HexToString(load[5] ^ 1u)), "ok");
    EXPECT_TRUE(call(td::ProgramBlock, 0x30000, 4));
    EXPECT_EQ(answer, td::BufferWrong);
    EXPECT_EQ(t.Ask("nor dump 0 4"), "FFFF FFFF FFFF FFFF");
    ASSERT_TRUE(link.WriteMemory(buffer, 6, load.data(), true));
    EXPECT_TRUE(call(td::ProgramBlock, 0x30000, 4));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(t.Ask("nor dump 0 4"), "1111 2222 3333 4444");
    EXPECT_EQ(t.Ask("nor state"), "array");
    EXPECT_FALSE(call(td::BlankCheck, 0x2FFFE, 4));
    EXPECT_EQ(link.ReadIram(td::FailOffsetWord), 2u);
    // A word that needs a bit set again cannot be programmed: the part raises its error bit.
    ASSERT_EQ(t.Ask("nor set 10002 0F0F"), "ok");
    EXPECT_FALSE(call(td::ProgramBlock, 0x40000, 4));
    EXPECT_EQ(link.ReadIram(td::FailOffsetWord), 2u);
    EXPECT_EQ(t.Ask("nor state"), "array") << "the driver resets a part that failed";
    // A part whose page ignores the program never shows the data: the driver gives up on it.
    ASSERT_EQ(t.Ask("nor fault stuck-page 8000"), "ok");
    EXPECT_FALSE(call(td::ProgramBlock, 0x38000, 4));
    EXPECT_EQ(link.ReadIram(td::FailOffsetWord), 0u);
}

// The DataFlash driver's page routines on the SPI controller's serial memory: a DataFlash of
// 264-byte pages (so page addresses carry nine offset bits) and an SPI EEPROM of 32-byte pages,
// each selected low by port pin P0.3 of a QORC220; the parameter block is the host's layout.
TEST(DriverImages, DataFlashDriverPageRoutines) {
    struct Case {
        const char* device;
        uint16_t type, addressBytes, pageWords;
        int shift;
    };
    for (const Case& c : {Case{"dataflash", 3, 3, 132, 9}, Case{"eeprom", 1, 2, 16, 5}}) {
        SCOPED_TRACE(c.device);
        Target t("QORC220");
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask(std::string("spi device ") + c.device), "ok");
        ASSERT_EQ(t.Ask("spi select E0 3 0"), "ok");
        ASSERT_EQ(t.Ask("spi page " + HexToString(2u * c.pageWords)), "ok");
        ASSERT_EQ(t.Ask("spi address-bytes " + HexToString(c.addressBytes)), "ok");
        ASSERT_EQ(t.Ask("set-io E0 8"), "ok");
        RecordingFlashIf& flash = t.Flash();
        MSComm& link = t.Link();
        std::string error;
        ASSERT_TRUE(LoadDriverImage(flash.DriverImage(), td::DataFlashImage, error)) << error;
        ASSERT_TRUE(UploadDriverImage(flash));
        std::vector<uint16_t> parameters(td::DataFlashBlockWords - 3);
        const auto put = [&](size_t word, uint16_t value) { parameters[word - 3] = value; };
        put(3, 28); // the SPI controller
        put(4, 1);  // a QORCxxx
        put(8, c.type);
        put(9, c.addressBytes);
        put(12, c.pageWords);
        put(13, 200); // the controller's mode value
        put(14, static_cast<uint16_t>(c.shift));
        put(15, 1); // one select pin: I/O E0 bit 3, low selects, high while idle
        put(16, 0xE0);
        put(18, 0x8000 | 0x200 | 3);
        ASSERT_TRUE(WriteDriverParameters(flash, td::DataFlashTag, parameters));
        const uint16_t buffer = flash.DriverImage().Word(td::BufferWord);
        std::vector<uint16_t> page(c.pageWords);
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<uint16_t>(0xA000 + i);
        // One page a call; a program with the host's wrapping sums of the page behind it.
        const std::vector<uint16_t> load = WithWrapSums(page);
        ASSERT_TRUE(link.WriteMemory(buffer, static_cast<int>(load.size()), load.data(), true));
        uint8_t answer = 0;
        auto call = [&](int routine, uint32_t pageAddress) {
            EXPECT_TRUE(link.WriteIram(td::AddressLowWord, pageAddress & 0xFFFF));
            EXPECT_TRUE(link.WriteIram(td::AddressHighWord, pageAddress >> 16));
            if (routine == td::ProgramPage || routine == td::BlankCheck) {
                EXPECT_TRUE(link.WriteIram(td::SumCountWord, 1));
            }
            return CallDriverRoutine(flash, routine, c.pageWords, &answer);
        };
        const uint32_t page1 = 1u << c.shift;
        // A page that does not sum as the host's is not programmed.
        ASSERT_EQ(t.Ask("set-mem " + HexToString(buffer + 1u) + " " + HexToString(page[1] ^ 0x100u)), "ok");
        EXPECT_TRUE(call(td::ProgramPage, page1));
        EXPECT_EQ(answer, td::BufferWrong);
        EXPECT_EQ(t.Ask("dump serial " + HexToString(c.pageWords) + " 2"), "FFFF FFFF");
        ASSERT_TRUE(link.WriteMemory(buffer, static_cast<int>(load.size()), load.data(), true));
        const uint32_t page2 = 2u << c.shift, words2 = 2u * c.pageWords, last = words2 + c.pageWords - 1;
        EXPECT_TRUE(call(td::BlankCheck, page2));
        EXPECT_TRUE(call(td::ProgramPage, page2));
        EXPECT_EQ(t.Ask("dump serial " + HexToString(words2) + " 2"), "A000 A001");
        EXPECT_EQ(t.Ask("dump serial " + HexToString(last) + " 2"),
                  HexMinWidth(0xA000u + c.pageWords - 1, 4) + " FFFF");
        EXPECT_EQ(t.Ask("spi state"), "idle") << "the device is deselected after the routine";
        ASSERT_EQ(t.Ask("set-serial " + HexToString(c.pageWords + 3u) + " 1234"), "ok");
        EXPECT_FALSE(call(td::BlankCheck, page1));
        EXPECT_EQ(link.ReadIram(td::CountWord), 3u);
        EXPECT_EQ(link.ReadIram(td::ReadValueWord), 0x1234u);
        // Read the page back into the buffer after clearing it.
        const std::vector<uint16_t> zeros(c.pageWords, 0);
        ASSERT_TRUE(link.WriteMemory(buffer, c.pageWords, zeros.data(), true));
        EXPECT_TRUE(call(td::ReadPage, page2));
        std::vector<uint16_t> back(c.pageWords);
        ASSERT_TRUE(link.ReadMemory(buffer, c.pageWords, back.data()));
        EXPECT_EQ(back, page);
        // The sum over the page from 0.
        ASSERT_TRUE(WriteDriverSums(link, {}));
        ASSERT_TRUE(link.WriteIram(td::SumCountWord, c.pageWords));
        EXPECT_TRUE(call(td::Checksum, page2));
        const QuickSum sum = HostQuickSum({}, page.data(), page.size());
        QuickSum read;
        ASSERT_TRUE(ReadDriverSums(link, read));
        EXPECT_EQ(read, sum);
        // Another driver's parameter block is refused before the device is touched.
        t.Ask("spi sent"); // forgets what went before
        ASSERT_TRUE(link.WriteIram(td::TagWord, td::BlockTag));
        EXPECT_FALSE(call(td::ReadPage, page2));
        EXPECT_EQ(t.Ask("spi sent"), "none");
        ASSERT_TRUE(link.WriteIram(td::TagWord, td::DataFlashTag));
        // A page that ignores the program is no success of the quick verify's sum, and a device
        // that never gets ready again fails the program (it may not answer in time at all).
        ASSERT_EQ(t.Ask("spi stuck-page " + HexToString(3u * c.pageWords)), "ok");
        EXPECT_TRUE(call(td::ProgramPage, 3u << c.shift));
        ASSERT_TRUE(WriteDriverSums(link, {}));
        EXPECT_TRUE(call(td::Checksum, 3u << c.shift));
        ASSERT_TRUE(ReadDriverSums(link, read));
        EXPECT_NE(read.adler & 0xFFFF, sum.adler & 0xFFFF);
        ASSERT_EQ(t.Ask("spi never-ready"), "ok");
        EXPECT_FALSE(call(td::ProgramPage, 4u << c.shift));
    }
}

// The QORB7x0 reaches its low range through I/O registers 9, 13 and 33; they are written only
// when the range changes, and put back when the operation ends.
TEST(FlashIf, B7x0WindowSwitchesItsRegistersOnlyOnAChange) {
    Target t("QORB740");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-io 9 1234"), "ok");
    ExtMemWindow& window = t.Flash().Window();
    auto io = [&] {
        t.sim.Settle();
        std::vector<std::string> lines;
        for (const std::string& line : t.sim.Transcript()) {
            if (line.rfind("RdIo", 0) == 0 || line.rfind("WrIo", 0) == 0)
                lines.push_back(line.substr(0, line.find(" ->")));
        }
        return lines;
    };
    window.Attach(t.Flash());
    window.Select(0x100);
    EXPECT_EQ(window.LinkAddress(), 0x20100u);
    window.Select(0x1FFFF);
    window.Select(0x20000);
    EXPECT_EQ(window.LinkAddress(), 0x20000u);
    window.Select(0x30000);
    window.Restore();
    window.Select(0x100);
    EXPECT_EQ(io(), (std::vector<std::string>{"RdIo r=09", "WrIo r=0D v=0000", "WrIo r=21 v=0000",        // attach
                                              "WrIo r=0D v=0004", "WrIo r=09 v=0000", "WrIo r=21 v=0004", // low
                                              "WrIo r=09 v=1234", "WrIo r=0D v=0000", "WrIo r=21 v=0000", // high
                                              "WrIo r=0D v=0004", "WrIo r=09 v=0000", "WrIo r=21 v=0004"}))
        << "restored to the low range, then let go";
}

} // namespace
} // namespace qor
