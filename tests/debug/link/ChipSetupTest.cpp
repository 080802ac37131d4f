// Chip recognition and the chip set-up against the simulated target with its board
// personalities: the family, model and memories told by probing, the set-up's steps and their
// errors, and the QORCxxx cache set-up program or the tag words written from the host.
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/link/TargetImages.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/StartedLink.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace qor {
namespace {

using test::Contains;
using test::LinkOnKyvSim;
using test::Numbers;
using test::Profile;
using test::Started;
using Lines = std::vector<std::string>;

constexpr unsigned Port = LinkOnKyvSim::PortNumber;

TEST(ChipDetect, ThreeBanksAndNoQorcIdAreAQorB620) {
    Started s({"--board", "cboard", "--chip", "QORB620", "--banks", "3"});
    ASSERT_TRUE(s.ok);
    const CpuClass* chip = s.Link().Chip().DetectTargetChip(nullptr, Port, false);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->name, "QORB620");
    EXPECT_EQ(s.target.Control().Ask("dump mem 04001FFF"), "5555");
}

TEST(ChipDetect, BoardThatSeesNoTargetAsUsb3IsTriedForAQorA42x) {
    // A generation-2 board reports its target in status bit 2, so the first try (as a chip that
    // acknowledges) finds none; the second, for the modem-line family, links and tells the model
    // by how many bits of I/O 13 it keeps.
    for (const char* model : {"QORA421", "QORA420"}) {
        SCOPED_TRACE(model);
        Started s({"--board", "usb2", "--chip", model});
        ASSERT_TRUE(s.ok);
        const CpuClass* chip = s.Link().Chip().DetectTargetChip(nullptr, Port, false);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->name, model);
        EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceUsb2);
    }
}

TEST(ChipDetect, FamilySignaturesTellTheModels) {
    struct Case {
        const char* chip;
        const char* banks;
        const char* expected;
    };
    for (const Case& c :
         {Case{"QORB630", "8", "QORB630"}, Case{"QORB621", "8", "QORB621"}, Case{"QORB720", "8", "QORB720"},
          Case{"QORB740", "8", "QORB740"}, Case{"QORB730", "8", "QORB730"}, Case{"QORA432", "0", "QORA432"},
          Case{"QORC242", "4", "QORC242"}}) {
        SCOPED_TRACE(c.chip);
        Started s({"--board", "usb3", "--chip", c.chip, "--banks", c.banks});
        ASSERT_TRUE(s.ok);
        s.Link().UseProfile(Profile("QORB621"));
        ASSERT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, false, 0, true), 0);
        TargetProfile found = Profile("QORB621");
        ASSERT_TRUE(s.Link().Chip().DetectTargetProfile(found));
        EXPECT_EQ(found.Cpu().name, c.expected);
    }
}

// Setting a QORCxxx up: registers, SDRAM, cache and the checks after them.
struct SetupCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* profile;
    uint32_t resource;
    int error;
};

void PrintTo(const SetupCase& c, std::ostream* out) {
    *out << c.name;
}

class ChipSetupSteps : public testing::TestWithParam<SetupCase> {};

TEST_P(ChipSetupSteps, EndsWithTheErrorOfTheStepThatFailed) {
    const SetupCase& c = GetParam();
    std::vector<std::string> arguments = {"--board", "cboard", "--chip", "QORC231"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Started s(arguments);
    ASSERT_TRUE(s.ok);
    // A step that never succeeds ends with its error instead of waiting (the SDRAM poll too).
    EXPECT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile(c.profile), 0, c.resource), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ChipSetupSteps,
    testing::Values(
        SetupCase{"SetupProgramAnswersWrongly",
                  {"--setup-reply", "00"},
                  "QORC231 CACHE(56k)+EXTSDR(8M)",
                  MSComm::CacheSetupResource,
                  MSComm::ErrorInvalidResponse},
        SetupCase{"SetupProgramSilent",
                  {"--setup-reply", "none"},
                  "QORC231 CACHE(56k)+EXTSDR(8M)",
                  MSComm::CacheSetupResource,
                  MSComm::ErrorInvalidResponse},
        SetupCase{"InternalRamDoesNotKeepTheCheckWord",
                  {"--stuck-iram", "80"},
                  "QORC231 CACHE(56k)+EXTSDR(8M)",
                  0,
                  MSComm::ErrorInvalidResponse},
        SetupCase{"SdramNeverReady", {"--sdram-never-ready"}, "QORC231 CACHE(56k)+EXTSDR(8M)", 0, MSComm::ErrorNoLink}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

// The program runs on the simulated chip's Kyv core: it fills the tag words itself and reports.
TEST(ChipSetupCache, TheSetUpProgramRunsAt0x400FillsTheTagWordsAndTurnsTheCacheOn) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile("QORC231 CACHE(56k)+EXTSDR(8M)"), 0,
                                   MSComm::CacheSetupResource),
              0);
    const Lines transcript = s.target.Transcript();
    const auto image = FindTargetImage(MSComm::CacheSetupResource);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(Contains(transcript, "WrBlock lo=0400 hi=0000 n=" + std::to_string((image->size() - 2048) / 2)));
    EXPECT_TRUE(Contains(transcript, "GO a=0410 start=0410 return=0381 monitor -> BB"));
    // The patch words: tag base, ways, the four tag words and the two limits.
    EXPECT_EQ(s.target.Control().Ask("dump mem 407 9"), "1000 08E8 0004 7FBF BFCF DFEB F3F8 1000 4000");
    EXPECT_EQ(s.target.Control().Ask("dump mem 402 2"), "CFFF 0410");
    const uint16_t tags[] = {0x7FBF, 0xBFCF, 0xDFEB, 0xF3F8};
    for (uint32_t way = 0; way < 4; ++way) {
        char command[64];
        std::snprintf(command, sizeof command, "dump mem %X 400", 0x08E81000 + 1024 * way);
        const std::vector<uint32_t> words = Numbers(s.target.Control().Ask(command));
        ASSERT_EQ(words.size(), 1024u);
        for (uint32_t word : words)
            ASSERT_EQ(word, tags[way]) << "way " << way;
    }
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E82000"), "FFFF");
    EXPECT_EQ(Numbers(s.target.Control().Ask("dump io 0"))[0] & 2, 2u);
    EXPECT_EQ(s.Link().Session().cache.Ways(), 4);
    EXPECT_EQ(s.Link().Session().deviceText, "QORC231 QFP176[06h] Rev 1");
    EXPECT_EQ(s.target.Control().Ask("dump iram 80"), "000000");
    // Nothing was refused: the whole program ran on the core.
    EXPECT_EQ(s.target.Control().Ask("core").find("refused"), std::string::npos);
}

TEST(ChipSetupCache, WithoutTheProgramTheHostWritesFourBlocksOfTagWords) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile("QORC231 CACHE(56k)+EXTSDR(8M)"), 0, 0), 0);
    const uint16_t tags[] = {0x7FBF, 0xBFCF, 0xDFEB, 0xF3F8};
    for (uint32_t way = 0; way < 4; ++way) {
        const uint32_t base = 0x08E81000 + 1024 * way;
        char command[64];
        std::snprintf(command, sizeof command, "dump mem %X 400", base);
        const std::vector<uint32_t> words = Numbers(s.target.Control().Ask(command));
        ASSERT_EQ(words.size(), 1024u);
        for (uint32_t word : words)
            ASSERT_EQ(word, tags[way]) << "way " << way;
    }
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E82000"), "FFFF");
    EXPECT_FALSE(Contains(s.target.Transcript(), "cache set-up"));
    EXPECT_EQ(Numbers(s.target.Control().Ask("dump io 0"))[0] & 2, 2u);
}

TEST(ChipSetupCache, AProgramTooLongForItsPlaceIsNotLoaded) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    // Header and 2048 bytes of code with the family id where it belongs.
    static std::vector<uint8_t> tooLong(4096, 0);
    tooLong[2048 + 4] = 0xFF;
    tooLong[2048 + 5] = 0xCF;
    s.Link().Chip().SetTargetImageLookup([](uint32_t) { return std::span<const uint8_t>(tooLong); });
    ASSERT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile("QORC231 CACHE(8k)+EXTSDR(8M)"), 0,
                                   MSComm::CacheSetupResource),
              0);
    EXPECT_FALSE(Contains(s.target.Transcript(), "WrBlock lo=0400"));
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E81C00"), "F3F8");
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E81FFF"), "F3F8");
}

TEST(ChipSetupCache, TheSetUpImageHasTheLayoutTheLinkChecks) {
    const auto image = FindTargetImage(MSComm::CacheSetupResource);
    ASSERT_TRUE(image.has_value());
    ASSERT_GT(image->size(), 2048u + 32u);
    EXPECT_LT(image->size() - 2048u, 2048u);
    const auto word = [&](size_t n) { return (*image)[2048 + 2 * n] | ((*image)[2048 + 2 * n + 1] << 8); };
    EXPECT_EQ(word(2), 0xCFFF);
    EXPECT_EQ(word(3), 0x0410);
}

} // namespace
} // namespace qor
