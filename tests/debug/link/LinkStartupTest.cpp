// The link's start-up against the simulated target with its board personalities: what the board
// tells, the reset, read-protected chips, the fast baud rate, chip recognition and the chip
// set-up with the cache set-up program, each with the questions the user is asked.
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/link/TargetImages.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace qor {
namespace {

using test::Profile;

using test::LinkOnKyvSim;
using Lines = std::vector<std::string>;

constexpr unsigned Port = LinkOnKyvSim::PortNumber;

using test::Contains;

std::vector<uint32_t> Numbers(const std::string& answer) {
    std::istringstream in(answer);
    std::vector<uint32_t> values;
    for (std::string word; in >> word;)
        values.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    return values;
}

struct Started {
    LinkOnKyvSim target;
    bool ok = false;
    explicit Started(const std::vector<std::string>& arguments) {
        std::string error;
        ok = target.StartTarget(arguments, error);
        EXPECT_TRUE(ok) << error;
    }
    MSComm& Link() { return target.Link(); }
};

// Linking through each board: what the board's identification answer makes of it.
struct LinkCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* profile;
    bool highBaud;
    int error;
    int kind;
    // Scripted answers to the questions, and the text the first one must hold.
    std::vector<int> answers;
    const char* question;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkStartup : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkStartup, LinksAsTheBoardAndChipSay) {
    const LinkCase& c = GetParam();
    Started s(c.arguments);
    ASSERT_TRUE(s.ok);
    for (int answer : c.answers)
        s.target.Prompt().Answer(answer);
    s.Link().UseProfile(Profile(c.profile));
    // Every wait of the start-up ends by itself, a secured chip's unlock included: a wait
    // without end would hold the test until CTest's time-out ends it.
    const int error = s.Link().LinkTarget(nullptr, Port, c.highBaud, 0, false);
    EXPECT_EQ(error, c.error) << MSComm::ErrorText(error);
    EXPECT_EQ(s.Link().InterfaceKind(), c.kind);
    EXPECT_EQ(s.Link().Linked(), c.error == MSComm::LinkOk);
    const auto& shown = s.target.Prompt().Messages();
    if (c.question) {
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown[0].text.find(c.question), std::string::npos) << shown[0].text;
        EXPECT_EQ(shown[0].caption, "Device Secured!");
    }
    EXPECT_EQ(s.target.Prompt().AnswersLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LinkStartup,
    testing::Values(
        LinkCase{"QorcBoardPresent", {"--board", "cboard", "--chip", "QORC231"}, "QORC231", false, 0, 6, {}, nullptr},
        LinkCase{"QorcBoardTargetNotPowered",
                 {"--board", "cboard", "--board-status", "00", "--chip", "QORC231"},
                 "QORC231",
                 false,
                 MSComm::ErrorNoTarget,
                 6,
                 {},
                 nullptr},
        LinkCase{"Usb3Board", {"--board", "usb3", "--chip", "QORB621"}, "QORB621", false, 0, 4, {}, nullptr},
        LinkCase{"LegacyFastBaud", {"--board", "legacy", "--chip", "QORB621"}, "QORB621", true, 0, 1, {}, nullptr},
        LinkCase{"LegacyRefusesFastBaud",
                 {"--board", "legacy", "--chip", "QORB621", "--refuse-baud"},
                 "QORB621",
                 true,
                 MSComm::ErrorHighBaud,
                 1,
                 {PromptOk},
                 nullptr},
        // Without a word from the monitor a chip without Wyx cores counts as linked; one with them not.
        LinkCase{"LegacySilentQorA43x",
                 {"--board", "legacy", "--chip", "QORA430", "--silent"},
                 "QORA430",
                 false,
                 0,
                 1,
                 {},
                 nullptr},
        LinkCase{"LegacySilentWyxChip",
                 {"--board", "legacy", "--chip", "QORB621", "--silent"},
                 "QORB621",
                 false,
                 MSComm::ErrorNoAck,
                 1,
                 {},
                 nullptr},
        // Boards of the modem-line generation answer a link opened for a QORA42x.
        LinkCase{"AdapterFastBaud", {"--board", "adapter", "--chip", "QORA421"}, "QORA421", true, 0, 5, {}, nullptr},
        LinkCase{"AdapterRefusesFastBaud",
                 {"--board", "adapter", "--chip", "QORA421", "--refuse-baud"},
                 "QORA421",
                 true,
                 MSComm::ErrorHighBaud,
                 5,
                 {PromptOk},
                 nullptr},
        LinkCase{"Usb2SilentMonitor",
                 {"--board", "usb2", "--chip", "QORA421", "--silent"},
                 "QORA421",
                 false,
                 MSComm::ErrorNoAck,
                 3,
                 {},
                 nullptr},
        LinkCase{"SecuredDeclined",
                 {"--board", "cboard", "--chip", "QORC231", "--secured", "86"},
                 "QORC231",
                 false,
                 MSComm::ErrorSecured,
                 6,
                 {PromptNo},
                 "using Debug Session 4 of 7?"},
        LinkCase{"SecuredUnlocked",
                 {"--board", "cboard", "--chip", "QORC231", "--secured", "86"},
                 "QORC231",
                 false,
                 0,
                 6,
                 {PromptYes},
                 "This Chip is secured!\n\rUnlock Device for programming/debugging\r\nusing Debug Session 4 of 7?"},
        LinkCase{"SecuredSessionsUsedUp",
                 {"--board", "cboard", "--chip", "QORC231", "--secured", "90"},
                 "QORC231",
                 false,
                 MSComm::ErrorNoSessions,
                 6,
                 {},
                 nullptr},
        LinkCase{"SecuredSilentAfterUnlockRequest",
                 {"--board", "cboard", "--chip", "QORC231", "--secured", "86", "--unlock-reply", "none"},
                 "QORC231",
                 false,
                 MSComm::ErrorNoAck,
                 6,
                 {PromptYes},
                 "Debug Session 4 of 7?"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(LinkStartupBoard, QorcBoardAnswerSetsItsFlags) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORC231"));
    ASSERT_EQ(s.Link().LinkTarget(nullptr, Port, false, 0, false), 0);
    // The board answered CB 02 06 01 CA: interface type 2, protocol 6, status bit 0 (which on
    // this board means both "can reset" and "target present").
    EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceQorcBoard);
    EXPECT_EQ(s.Link().InterfaceVersion(), 6);
    EXPECT_TRUE(s.Link().BoardCanReset());
    EXPECT_TRUE(s.Link().TargetPresent());
    EXPECT_TRUE(s.Link().ExtendedClose());
    EXPECT_TRUE(s.target.Prompt().Messages().empty()) << "a board that resets the target asks for no reset";
    EXPECT_TRUE(Contains(s.target.Transcript(), "board BC -> 5 bytes"));
    s.Link().Close(true);
    s.target.Settle();
    EXPECT_TRUE(Contains(s.target.Transcript(), "board B4 -> 1 bytes"));
    EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceClosed);
    EXPECT_FALSE(s.Link().Linked());
}

TEST(LinkStartupBoard, BoardThatCannotResetAsksTheUserToResetTheTarget) {
    // Status 08: target present (bit 3), no reset (bit 0 clear).
    Started s({"--board", "usb3", "--board-status", "08", "--chip", "QORA430", "--silent"});
    ASSERT_TRUE(s.ok);
    s.target.Prompt().Answer(PromptOk);
    s.Link().UseProfile(Profile("QORA430"));
    EXPECT_EQ(s.Link().LinkTarget(nullptr, Port, false, 0, false), 0);
    ASSERT_EQ(s.target.Prompt().Messages().size(), 1u);
    EXPECT_EQ(s.target.Prompt().Messages()[0].text, "Please reset target now");
    EXPECT_EQ(s.target.Prompt().Messages()[0].caption, "Alert");
    EXPECT_FALSE(s.Link().BoardCanReset());
}

TEST(LinkStartupBoard, LegacyBoardHalvesTheMonitorDivisorAndRunsAt115200) {
    Started s({"--board", "legacy", "--chip", "QORB621"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORB621"));
    ASSERT_EQ(s.Link().LinkTarget(nullptr, Port, true, 0, false), 0);
    EXPECT_TRUE(Contains(s.target.Transcript(), "WrIo r=FE v=00F8"));
    EXPECT_EQ(s.target.Control().Ask("dump io FE"), "00F8");
    EXPECT_EQ(s.target.Control().Ask("speed"), "host 115200 line 115200");
    EXPECT_EQ(s.Link().Transport().Settings().baud, 115200u);
    // The link works at the new speed.
    EXPECT_EQ(s.Link().ReadIo(0xFE), 0xF8u);
}

TEST(LinkStartupBoard, EraseOfASecuredChipIsAnsweredWithEE) {
    Started s({"--board", "cboard", "--chip", "QORC231", "--secured", "90"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORC231"));
    ASSERT_EQ(s.Link().LinkTarget(nullptr, Port, false, 0, false), MSComm::ErrorNoSessions);
    EXPECT_TRUE(s.Link().EraseSecuredChip());
    EXPECT_FALSE(s.Link().Linked());
    // Erased, the chip links like any other.
    EXPECT_EQ(s.Link().LinkTarget(nullptr, Port, false, 0, false), 0);
}

TEST(LinkStartupDetect, ThreeBanksAndNoQorcIdAreAQorB620) {
    Started s({"--board", "cboard", "--chip", "QORB620", "--banks", "3"});
    ASSERT_TRUE(s.ok);
    const CpuClass* chip = s.Link().DetectTargetChip(nullptr, Port, false);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->name, "QORB620");
    EXPECT_EQ(s.target.Control().Ask("dump mem 04001FFF"), "5555");
}

TEST(LinkStartupDetect, BoardThatSeesNoTargetAsUsb3IsTriedForAQorA42x) {
    // A generation-2 board reports its target in status bit 2, so the first try (as a chip that
    // acknowledges) finds none; the second, for the modem-line family, links and tells the model
    // by how many bits of I/O 13 it keeps.
    for (const char* model : {"QORA421", "QORA420"}) {
        SCOPED_TRACE(model);
        Started s({"--board", "usb2", "--chip", model});
        ASSERT_TRUE(s.ok);
        const CpuClass* chip = s.Link().DetectTargetChip(nullptr, Port, false);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->name, model);
        EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceUsb2);
    }
}

TEST(LinkStartupDetect, FamilySignaturesTellTheModels) {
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
        ASSERT_EQ(s.Link().LinkTarget(nullptr, Port, false, 0, true), 0);
        TargetProfile found = Profile("QORB621");
        ASSERT_TRUE(s.Link().DetectTargetProfile(found));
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

class LinkStartupSetup : public testing::TestWithParam<SetupCase> {};

TEST_P(LinkStartupSetup, EndsWithTheErrorOfTheStepThatFailed) {
    const SetupCase& c = GetParam();
    std::vector<std::string> arguments = {"--board", "cboard", "--chip", "QORC231"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Started s(arguments);
    ASSERT_TRUE(s.ok);
    // A step that never succeeds ends with its error instead of waiting (the SDRAM poll too).
    EXPECT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile(c.profile), 0, c.resource), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LinkStartupSetup,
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
TEST(LinkStartupCache, TheSetUpProgramRunsAt0x400FillsTheTagWordsAndTurnsTheCacheOn) {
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
    EXPECT_EQ(s.Link().CacheWays(), 4);
    EXPECT_EQ(s.Link().DeviceText(), "QORC231 QFP176[06h] Rev 1");
    EXPECT_EQ(s.target.Control().Ask("dump iram 80"), "000000");
    // Nothing was refused: the whole program ran on the core.
    EXPECT_EQ(s.target.Control().Ask("core").find("refused"), std::string::npos);
}

TEST(LinkStartupCache, WithoutTheProgramTheHostWritesFourBlocksOfTagWords) {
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

TEST(LinkStartupCache, AProgramTooLongForItsPlaceIsNotLoaded) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    // Header and 2048 bytes of code with the family id where it belongs.
    static std::vector<uint8_t> tooLong(4096, 0);
    tooLong[2048 + 4] = 0xFF;
    tooLong[2048 + 5] = 0xCF;
    s.Link().SetTargetImageLookup([](uint32_t) { return std::span<const uint8_t>(tooLong); });
    ASSERT_EQ(s.Link().ConnectChip(nullptr, Port, false, Profile("QORC231 CACHE(8k)+EXTSDR(8M)"), 0,
                                   MSComm::CacheSetupResource),
              0);
    EXPECT_FALSE(Contains(s.target.Transcript(), "WrBlock lo=0400"));
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E81C00"), "F3F8");
    EXPECT_EQ(s.target.Control().Ask("dump mem 8E81FFF"), "F3F8");
}

TEST(LinkStartupCache, TheSetUpImageHasTheLayoutTheLinkChecks) {
    const auto image = FindTargetImage(MSComm::CacheSetupResource);
    ASSERT_TRUE(image.has_value());
    ASSERT_GT(image->size(), 2048u + 32u);
    EXPECT_LT(image->size() - 2048u, 2048u);
    const auto word = [&](size_t n) { return (*image)[2048 + 2 * n] | ((*image)[2048 + 2 * n + 1] << 8); };
    EXPECT_EQ(word(2), 0xCFFF);
    EXPECT_EQ(word(3), 0x0410);
}

TEST(LinkStartupText, ErrorTexts) {
    EXPECT_STREQ(MSComm::ErrorText(1), "Can't open Port!");
    EXPECT_STREQ(MSComm::ErrorText(2), "Target-Board not connected or not powered!");
    EXPECT_STREQ(MSComm::ErrorText(3), "Can't link with target, no ACK received");
    EXPECT_STREQ(MSComm::ErrorText(4), "Can't switch to high Baudrate!");
    EXPECT_STREQ(MSComm::ErrorText(5), "Can't link with target!");
    EXPECT_STREQ(MSComm::ErrorText(6), "Can't link with target, invalid response!");
    EXPECT_STREQ(MSComm::ErrorText(7), "Chip secured, Programming/Debugging not available!");
    EXPECT_STREQ(MSComm::ErrorText(8), "No more debug sessions available on this chip!");
    EXPECT_STREQ(MSComm::ErrorText(9), "Unknown Error!");
}

} // namespace
} // namespace qor
