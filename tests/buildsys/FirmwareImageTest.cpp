// The embedded image's header: a table of headers with what each must give, the findings in the
// build log and in message boxes, and files too short or missing.
#include "buildsys/FirmwareImage.h"

#include "buildsys/BuildLog.h"
#include "platform/MonotonicClock.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace qor::test {
namespace {

// Only the two facts that the tests vary are set; the rest of the structure keeps its defaults.
// The default of 0x18 is also the lower bound that the expected IDATA warnings of the header table
// quote, so the two must change together.
ChipMemoryFacts Chip(int32_t familyCode, int32_t internalRamStart = 0x18) {
    ChipMemoryFacts chip;
    chip.familyCode = familyCode;
    chip.internalRamStart = internalRamStart;
    return chip;
}

// Returns the path of the written file. The stream is a temporary that is destroyed at the end of
// its statement, so the bytes are flushed and the file is closed before a test opens it. Binary
// mode keeps a 0x0A byte from being translated.
std::string WriteImage(const std::string& name, const std::string& bytes) {
    const std::string path = ScratchFolder(name) + "image.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Eight header words, little-endian, followed by a little code as a real image has.
std::string Header(const std::array<uint16_t, 8>& words) {
    std::string bytes;
    for (uint16_t word : words) {
        // Low byte first: 0x4B45 is stored as 45 4B, the same two bytes that open the short file
        // in FilesThatHoldNoHeader.
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    // 16 bytes of header and 32 of filler make a file of 48 bytes, so no row of the table fails
    // for its length.
    return bytes + std::string(32, '\xD1');
}

// The clock is declared before the log because members are initialised in declaration order and
// the log is constructed from the clock. Report() hands out a pointer to the log, so the Logged
// object has to outlive the report.
struct Logged {
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    FirmwareCheckReport Report() { return {FirmwareCheckMode::BuildLog, nullptr, &log}; }
};

// Words are counted from 0. With word 4 set, it is the code start and word 5 the IDATA start; with
// word 4 zero, a word 5 of 0x2000 is the code start instead. In the row with code start 0x400,
// words 6 and 7 hold 0x1234 and 0x400 and give the XDATA start 0x04001234, word 7 being the high
// half.
TEST(FirmwareImage, HeaderTable) {
    struct Case {
        const char* what;
        std::array<uint16_t, 8> words;
        int32_t familyCode;
        bool ok;
        FirmwareImageInfo info;
        std::vector<std::string> lines;
    };
    // The rows append the value read and "[Ignored]". An IDATA start outside the range is reported
    // and given back as 0, but the image is still accepted. The upper bound is exclusive although
    // the message prints it: 0xEF passes and 0xF0 does not.
    const std::string idataWarning = "!W Invalid Kernel idata start at address 0x5 [0x18..0xF0], Read= 0x";
    const Case cases[] = {
        {"code start 0", {0x4B45, 0, 0, 0, 0, 0, 0, 0}, 0xB600, true, {3, 0, 0, 0}, {}},
        {"code start in word 5", {0x4B45, 0, 0, 0, 0, 0x2000, 0x1234, 0x400}, 0xB600, true, {2, 0x2000, 0, 0}, {}},
        {"0x400 in word 5 is an IDATA start",
         {0x4B45, 0, 0, 0, 0, 0x400, 0, 0},
         0xB600,
         true,
         {3, 0, 0, 0},
         {idataWarning + "400 [Ignored]"}},
        {"code start 0x400",
         {0x4B45, 0, 0, 0, 0x400, 0x30, 0x1234, 0x400},
         0xB600,
         true,
         {3, 0x400, 0x30, 0x04001234},
         {}},
        {"high code start", {0x4B45, 7, 0, 0, 0x2000, 0x18, 0, 0x400}, 0xB600, true, {1, 0x2000, 0x18, 0}, {}},
        {"IDATA start just below 0xF0", {0x4B45, 0, 0, 0, 0x400, 0xEF, 0, 0}, 0xB600, true, {3, 0x400, 0xEF, 0}, {}},
        {"IDATA start 0xF0",
         {0x4B45, 0, 0, 0, 0x400, 0xF0, 0, 0},
         0xB600,
         true,
         {3, 0x400, 0, 0},
         {idataWarning + "F0 [Ignored]"}},
        {"IDATA start below the internal RAM",
         {0x4B45, 0, 0, 0, 0x400, 0x17, 0, 0},
         0xB600,
         true,
         {3, 0x400, 0, 0},
         {idataWarning + "17 [Ignored]"}},
        {"flash security on a B630",
         {0x4B45, 0, 0x4655, 0x5345, 0x400, 0, 0, 0},
         0xB630,
         true,
         {3, 0x400, 0, 0},
         {"!W Image .bin file defines Flash security ON"}},
        {"the same words on a B620", {0x4B45, 0, 0x4655, 0x5345, 0x400, 0, 0, 0}, 0xB600, true, {3, 0x400, 0, 0}, {}},
        {"wrong signature",
         {0x4B46, 0, 0, 0, 0x400, 0x30, 0, 0},
         0xB600,
         false,
         {0, 0, 0, 0},
         {"!E Invalid Header in Image .bin file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Logged logged;
        // Starting from nines shows a field that the check leaves untouched, which a zeroed
        // structure would hide in the many rows that expect 0.
        FirmwareImageInfo info{9, 9, 9, 9};
        EXPECT_EQ(CheckFirmwareImage(WriteImage("header", Header(c.words)), logged.Report(), Chip(c.familyCode), info),
                  c.ok);
        EXPECT_EQ(info.kind, c.info.kind);
        EXPECT_EQ(info.codeStart, c.info.codeStart);
        EXPECT_EQ(info.kernelIdata, c.info.kernelIdata);
        EXPECT_EQ(info.kernelXdata, c.info.kernelXdata);
        // The whole list is compared, so a row with no lines also requires that nothing was
        // logged.
        EXPECT_EQ(logged.log.Lines(), c.lines);
    }
}

// The lower bound is inclusive and comes from the chip. The same 0x20 is accepted when the RAM
// starts at 0x20 and ignored when it starts at 0x28. Both calls share one log, so its single line
// also shows that the first call was silent.
TEST(FirmwareImage, TheIdataRangeNamesTheChipsInternalRamStart) {
    Logged logged;
    FirmwareImageInfo info;
    const std::string path = WriteImage("range", Header({0x4B45, 0, 0, 0, 0x400, 0x20, 0, 0}));
    EXPECT_TRUE(CheckFirmwareImage(path, logged.Report(), Chip(0xCFFF, 0x20), info));
    EXPECT_EQ(info.kernelIdata, 0x20);
    EXPECT_TRUE(CheckFirmwareImage(path, logged.Report(), Chip(0xCFFF, 0x28), info));
    EXPECT_EQ(info.kernelIdata, 0);
    EXPECT_EQ(
        logged.log.Lines(),
        (std::vector<std::string>{"!W Invalid Kernel idata start at address 0x5 [0x28..0xF0], Read= 0x20 [Ignored]"}));
}

// An empty path is a valid answer and succeeds with zeroed results, unlike a path to a file that
// does not exist, which fails with a message.
TEST(FirmwareImage, NoPathMeansNoImage) {
    Logged logged;
    FirmwareImageInfo info{1, 2, 3, 4};
    EXPECT_TRUE(CheckFirmwareImage("", logged.Report(), Chip(0xB600), info));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.codeStart, 0);
    EXPECT_EQ(info.kernelXdata, 0);
    EXPECT_TRUE(logged.log.Lines().empty());
}

TEST(FirmwareImage, FilesThatHoldNoHeader) {
    // Five bytes that begin like a header: the words the file does not hold are never taken.
    const std::string shortFile = WriteImage("short", std::string("\x45\x4B\x00\x00\x00", 5));
    const std::string empty = WriteImage("empty", "");
    const std::string folder = ScratchFolder("folder");
    // The scratch folder is prepared but the file in it is never written, so only the last part of
    // the path is missing.
    const std::string missing = ScratchFolder("missing") + "kernel.bin";
    const struct {
        std::string path;
        const char* line;
    } cases[] = {
        {shortFile, "!E Invalid Header in Image .bin file"},
        {empty, "!E Invalid Header in Image .bin file"},
        {missing, "!E Cannot find Image .bin file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Logged logged;
        FirmwareImageInfo info{1, 2, 3, 4};
        EXPECT_FALSE(CheckFirmwareImage(c.path, logged.Report(), Chip(0xB600), info));
        EXPECT_EQ(info.kind, 0);
        EXPECT_EQ(info.codeStart, 0);
        EXPECT_EQ(info.kernelIdata, 0);
        EXPECT_EQ(info.kernelXdata, 0);
        EXPECT_EQ(logged.log.Lines(), std::vector<std::string>{c.line});
    }
    // A folder in place of a file has to fail too. Only the result is compared here, not the
    // wording of the message.
    Logged logged;
    FirmwareImageInfo info;
    EXPECT_FALSE(CheckFirmwareImage(folder, logged.Report(), Chip(0xB600), info));
}

// One header causes two warnings: the flash security words on a B630, and 0x400 in word 5 while
// word 4 is zero. The missing file adds the third message. In boxes a warning starts with
// "Warning: " where the log has "!W ", and an error has no prefix.
TEST(FirmwareImage, MessageBoxesAndSilence) {
    const std::string path = WriteImage("boxes", Header({0x4B45, 0, 0x4655, 0x5345, 0, 0x400, 0, 0}));
    ScriptedPrompt prompt;
    FirmwareImageInfo info;
    EXPECT_TRUE(CheckFirmwareImage(path, {FirmwareCheckMode::MessageBoxes, &prompt, nullptr}, Chip(0xB630), info));
    EXPECT_FALSE(CheckFirmwareImage(ScratchFolder("boxes-missing") + "none.bin",
                                    {FirmwareCheckMode::MessageBoxes, &prompt, nullptr}, Chip(0xB630), info));
    ASSERT_EQ(prompt.Messages().size(), 3u);
    EXPECT_EQ(prompt.Messages()[0].text, "Warning: Image .bin file defines Flash security ON");
    EXPECT_EQ(prompt.Messages()[1].text,
              "Warning: Invalid Kernel idata start at address 0x5 [0x18..0xF0], Read= 0x400 [Ignored]");
    EXPECT_EQ(prompt.Messages()[2].text, "Cannot find Image .bin file");
    EXPECT_EQ(prompt.Messages()[2].caption, "Qorlan");
    EXPECT_EQ(prompt.Messages()[2].buttons, PromptButtons::Ok);

    // Both a prompt and a log are supplied, so their staying empty is due to the Silent mode and
    // not to a missing destination. The header is still evaluated, as the kind of 3 shows.
    ScriptedPrompt silent;
    Logged logged;
    EXPECT_TRUE(CheckFirmwareImage(path, {FirmwareCheckMode::Silent, &silent, &logged.log}, Chip(0xB630), info));
    EXPECT_EQ(info.kind, 3);
    EXPECT_TRUE(silent.Messages().empty());
    EXPECT_TRUE(logged.log.Lines().empty());
}

} // namespace
} // namespace qor::test
