// A QORCxxx cache project started as the frame starts it: the project's settings with its board
// (ProjectSessionSettings) and the device programmer's engine lent to the start
// (SessionCacheFlash). The first start programs the application into the board's QSPI flash;
// a start that finds the whole image in place asks whether to program it again; one word
// changed inside the flash region programs it without asking. The settings the start reads of
// the configuration and its board (start mode, QORB7x0 options, flash and QSPI entries), one
// table.
#include "programmer/SessionCacheFlash.h"
#include "programmer/CacheFlashProgramming.h"
#include "project/ProjectConfiguration.h"
#include "shell/frame/ProjectSessionSettings.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace qor {
namespace {

constexpr const char* CacheProfile = "QORC231 CACHE+EXTSDR(8M)+1:EXTQNOR(4M)";
constexpr uint16_t ImageWords = 0x500;

// The cache project's image: a firmware header (signature, then its length in words 1 and 2)
// from word 0 of bank 0, the code the debug file describes from 0x400 on.
std::vector<uint16_t> CacheImage() {
    std::vector<uint16_t> words(ImageWords);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x3000 + i * 7);
    words[0] = 0x4B45;
    words[1] = ImageWords;
    words[2] = 0;
    return words;
}

// The session rig's app project turned into a cache project on a simulated QORC231 board with a
// Winbond QSPI flash, its board in a board file of its own, and the device programmer's engine
// lent to the start as the frame lends it.
struct CacheRig : test::SessionRig {
    BoardList boards;
    std::unique_ptr<SessionCacheFlash> flash;
    ProjectConfiguration config;

    CacheRig() : SessionRig(true, {}, {{"--board", "cboard", "--chip", "QORC231"}, "cache-session"}) {
        if (!ok)
            return;
        for (const char* command : {"set-io 15 0000", "qspi size 800000", "qspi id EF 40 17"})
            Tell(command);
        test::WriteFileBytes(folder + "build/app.hex", test::HexImage(0, CacheImage()));
        test::WriteFileBytes(folder + "boards.bdl", std::string("[CacheBoard]\r\nCONFIG=") + CacheProfile +
                                                        "\r\nQspiDevice=Winbond:W25Q64\r\n");
        std::string error;
        EXPECT_EQ(boards.ReadBdlFile(folder + "boards.bdl", error), 1) << error;
        flash = std::make_unique<SessionCacheFlash>(sim.Prompt(), bar->ComIf(), boards,
                                                    QOR_PROGRAMMER_FIXTURES "/detection");

        // What the frame's setup does for a project.
        config.Profile = test::Profile(CacheProfile);
        config.BoardName = "CacheBoard";
        config.XdataStack = 0x2000;
        setup.kyv.profile = config.Profile;
        setup.start = ProjectSessionSettings(config, folder + "build/app.hex", folder, TrapSettings{}, &boards);
        flash->SetPort({setup.kyv.port, setup.kyv.highBaud, setup.kyv.linkOptions});
        setup.start.qspiCatalog = &flash->Catalog();
        setup.start.cacheFlash = flash.get();
    }
    void Tell(const std::string& command) { EXPECT_EQ(sim.Control().Ask(command), "ok") << command; }
    // Start Target with the answers to its boxes; the simulated core stops at main (0x403) as
    // the cache's stop point there would stop it. A session that runs is stopped again.
    bool Start(std::initializer_list<int> answers) {
        for (int answer : answers)
            sim.Prompt().Answer(answer);
        Tell("set-path 403");
        const bool started = session->StartSession();
        session->StopSession();
        return started;
    }
    // The flash's words from word 0 on (low byte first in the device).
    std::vector<uint16_t> Flash(size_t words) {
        char command[48];
        std::snprintf(command, sizeof command, "qspi dump 0 0 %zX", 2 * words);
        const std::string answer = sim.Control().Ask(command);
        std::vector<uint16_t> result;
        for (size_t i = 0; i + 4 < answer.size() + 1; i += 6)
            result.push_back(static_cast<uint16_t>(std::stoul(answer.substr(i, 2), nullptr, 16) |
                                                   std::stoul(answer.substr(i + 3, 2), nullptr, 16) << 8));
        return result;
    }
    size_t StatusCount(const std::string& text) {
        const auto& status = sim.Prompt().StatusTexts();
        return static_cast<size_t>(std::count(status.begin(), status.end(), text));
    }
    size_t AskedInPlace() {
        const auto& shown = sim.Prompt().Messages();
        return static_cast<size_t>(std::count_if(shown.begin(), shown.end(), [](const ScriptedPrompt::Shown& box) {
            return box.text == FirmwareInPlaceQuestion && box.caption == FirmwareInPlaceCaption;
        }));
    }
};

TEST(SessionCacheFlash, AStartProgramsTheFlashAndAsksOnlyWhenTheWholeImageIsInPlace) {
    CacheRig rig;
    ASSERT_TRUE(rig.ok);
    const std::vector<uint16_t> image = CacheImage();
    const std::string programming = "Programming external Flash (Winbond:W25Q64)";

    // The cache restrictions (shown once), then the board's memories as the chip reports them,
    // which the user accepts.
    rig.sim.Prompt().Answer(PromptOk);
    ASSERT_TRUE(rig.Start({PromptYes})) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.Flash(image.size()), image);
    EXPECT_EQ(rig.StatusCount(programming), 1u);
    EXPECT_EQ(rig.AskedInPlace(), 0u);
    const std::vector<std::string> shown = rig.Messages();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().find("\r\n\r\nUsing Flash: Winbond:W25Q64"), std::string::npos) << shown.front();
    // The application is not loaded in 64-word blocks as well: it runs from the flash.
    EXPECT_FALSE(rig.TranscriptHas(" n=64 "));
    EXPECT_TRUE(rig.TranscriptHas("stop=0403 path"));
    EXPECT_EQ(rig.view.path, rig.folder + "src/main.s");

    // The flash holds the image: asked, and No keeps it.
    ASSERT_TRUE(rig.Start({PromptNo, PromptYes})) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.AskedInPlace(), 1u);
    EXPECT_EQ(rig.StatusCount(programming), 1u);

    // One word inside the region differs while the length and the first and last words are in
    // place: programmed again without asking.
    rig.Tell("qspi poke 0 600 A5");
    ASSERT_NE(rig.Flash(image.size()), image);
    ASSERT_TRUE(rig.Start({PromptYes})) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.AskedInPlace(), 1u);
    EXPECT_EQ(rig.StatusCount(programming), 2u);
    EXPECT_EQ(rig.Flash(image.size()), image);
}

TEST(SessionCacheFlash, TheStartModeOptionsAndBoardAsTheStartReadsThem) {
    const std::string folder = test::ScratchFolder("session-boards");
    test::WriteFileBytes(folder + "boards.bdl",
                         "[$FLASHDEVICES]\r\nS29 = AMD:S29GL064\r\n"
                         "[QspiBoard]\r\nLEGACYNAME=EVB231\r\nCONFIG=QORC231\r\nQspiDevice=Winbond:W25Q64\r\n"
                         "QspiDual=yes\r\nSpiSramQuad=1\r\nSpiSramMhz=50\r\nSpiSramCsHigh=12\r\nSpiSramFamily=APS\r\n"
                         "[NorBoard]\r\nCONFIG=QORC231\r\nFlashDevice=S29\r\nFlashDevice=AMD:S29AL016B\r\n");
    BoardList boards;
    std::string error;
    ASSERT_EQ(boards.ReadBdlFile(folder + "boards.bdl", error), 2) << error;

    struct Case {
        const char* what;
        std::function<void(ProjectConfiguration&)> change;
        int startMode;
        uint32_t startModeAddress;
        B7x0ConfigOptions b7x0;
        const char* boardName;
        const char* flashDevice;
        const char* qspiDevice;
        bool dualQspi;
        uint16_t sramWord;
        const char* sramPart;
    };
    // The fuses PLL Fast, WatchDog, USB Xtal, SECURITY, Min Timer, Max Timer as a new project has them.
    const B7x0ConfigOptions defaults{true, false, true, 7, 7};
    const Case cases[] = {
        {"defaults", [](ProjectConfiguration&) {}, 0, 0, defaults, "", "", "", false, 0, "23LC"},
        {"B7x0 fuses",
         [](ProjectConfiguration& c) {
             c.Profile = test::Profile("QORB720");
             c.Fuses = {0, 1, 1, 1, 5, 2};
         },
         0,
         0,
         {false, true, true, 5, 2},
         "",
         "",
         "",
         false,
         0,
         "23LC"},
        {"QORB730 has no USB crystal option",
         [](ProjectConfiguration& c) {
             c.Profile = test::Profile("QORB730");
             c.Fuses = {1, 0, 1, 0, 3, 4};
         },
         0,
         0,
         {true, false, false, 3, 4},
         "",
         "",
         "",
         false,
         0,
         "23LC"},
        {"bootloader image starts the application at its code start",
         [](ProjectConfiguration& c) {
             c.EmbeddedImage = "/p/boot.bin";
             c.ImageHeader = {2, 0x500, 0, 0};
         },
         2, 0x500, defaults, "", "", "", false, 0, "23LC"},
        {"header of an image no longer embedded",
         [](ProjectConfiguration& c) {
             c.ImageHeader = {2, 0x500, 0, 0};
         },
         0, 0, defaults, "", "", "", false, 0, "23LC"},
        {"QSPI board by its legacy name, QSPI SRAM on port A",
         [](ProjectConfiguration& c) {
             c.BoardLegacyName = "evb231";
             c.Profile.kindA = MemoryKind::QspiSram;
             c.Profile.sizeA = 17;
         },
         0, 0, defaults, "evb231", "Winbond:W25Q64", "Winbond:W25Q64", true, 0x9027, "APS"},
        {"parallel flash board", [](ProjectConfiguration& c) { c.BoardName = "NorBoard"; }, 0, 0, defaults, "NorBoard",
         "AMD:S29GL064", "", false, 0, "23LC"},
        {"unknown board: the SRAM's default timing",
         [](ProjectConfiguration& c) {
             c.BoardName = "Nowhere";
             c.Profile.kindA = MemoryKind::QspiSram;
             c.Profile.sizeA = 17;
         },
         0, 0, defaults, "Nowhere", "", "", false, 0xA0A6, "23LC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectConfiguration config;
        config.Profile = test::Profile("QORC231 INTRAM(32k)");
        c.change(config);
        const DebugSessionSettings s =
            ProjectSessionSettings(config, "/p/build/app.hex", "/p/", TrapSettings{}, &boards);
        EXPECT_EQ(s.startMode, c.startMode);
        EXPECT_EQ(s.startModeAddress, c.startModeAddress);
        EXPECT_EQ(s.b7x0.first, c.b7x0.first);
        EXPECT_EQ(s.b7x0.second, c.b7x0.second);
        EXPECT_EQ(s.b7x0.third, c.b7x0.third);
        EXPECT_EQ(s.b7x0.fourth, c.b7x0.fourth);
        EXPECT_EQ(s.b7x0.fifth, c.b7x0.fifth);
        EXPECT_EQ(s.boardName, c.boardName);
        EXPECT_EQ(s.boardFlashDevice, c.flashDevice);
        EXPECT_EQ(s.boardQspi.qspiDevice, c.qspiDevice);
        EXPECT_EQ(s.boardQspi.dualQspi, c.dualQspi);
        EXPECT_EQ(s.qspiSramWord, c.sramWord);
        EXPECT_EQ(s.qspiSramPart, c.sramPart);
    }
}

} // namespace
} // namespace qor
