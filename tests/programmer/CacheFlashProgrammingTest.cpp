// The debug session's programming of a cache project into the board's QSPI flash against a
// simulated Cxxx board: the image lands in the flash and the QSPI controller is set up for the
// board's device; an image already in place is kept when the user says No; a page that does not
// keep its data fails with the result line; a missing board or device is refused.
#include "programmer/CacheFlashProgramming.h"
#include "debug/target/TargetAccess.h"
#include "programmer/ProgrammerQspiCatalog.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using test::LinkOnKyvSim;

constexpr int32_t ImageWords = 0x300;

struct CacheBoard {
    LinkOnKyvSim sim;
    ScriptedPrompt frame;
    test::RecordingComIf comIf;
    BoardDefinition board;
    ProgramImage image;
    FlashDriverSet catalogDrivers;
    std::unique_ptr<ProgrammerQspiCatalog> catalog;
    std::unique_ptr<TargetAccess> access;
    CacheFlashRequest request;
    bool ok = false;

    CacheBoard() {
        std::string error;
        ok = sim.StartTarget({"--board", "cboard", "--chip", "QORC231"}, error);
        EXPECT_TRUE(ok) << error;
        Tell("set-io 15 0000");
        for (const char* command : {"qspi size 800000", "qspi id EF 40 17"})
            Tell(command);
        EXPECT_FALSE(ParseTargetProfile(board.profile, "QORC231 CACHE+EXTSDR(8M)+1:EXTQNOR(4M)").has_value());
        board.name = "EVB231";
        board.qspiDevice = "Winbond:W25Q64";
        // Words 1 and 2 hold the image's length, as a linked firmware image has it.
        image.SetSize(ImageWords);
        for (int32_t i = 0; i < ImageWords; ++i)
            image.Words()[static_cast<size_t>(i)] = static_cast<uint16_t>(0x3000 + i * 7);
        image.Words()[1] = ImageWords;
        image.Words()[2] = 0;
        catalogDrivers.ScanTdfFolder(test::FixturePath("detection"), error);
        catalog = std::make_unique<ProgrammerQspiCatalog>(catalogDrivers, test::FixturePath("detection"));
        access = std::make_unique<TargetAccess>(sim.Link());
        request.link = &sim.Link();
        request.frame = &frame;
        request.comIf = &comIf;
        request.port = {LinkOnKyvSim::PortNumber, false, 0};
        request.profile = board.profile;
        request.board = &board;
        request.driverFolder = test::FixturePath("detection");
        request.image = &image;
        request.access = access.get();
        request.catalog = catalog.get();
    }
    void Tell(const std::string& command) { EXPECT_EQ(sim.Control().Ask(command), "ok") << command; }
    // The device's words from word 0 on (low byte first in the flash).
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
};

TEST(CacheFlashProgramming, ProgramsTheImageAndKeepsItWhenInPlace) {
    CacheBoard b;
    ASSERT_TRUE(b.ok);
    // The part's quad mode is configured when the driver asks.
    for (int i = 0; i < 4; ++i)
        b.frame.Answer(PromptYes);
    std::string error;
    ASSERT_TRUE(ProgramCacheFlash(b.request, error)) << error;
    const std::span<const uint16_t> words = b.image.Words();
    EXPECT_EQ(b.Flash(words.size()), std::vector<uint16_t>(words.begin(), words.end()));
    EXPECT_NE(std::find(b.frame.StatusTexts().begin(), b.frame.StatusTexts().end(),
                        "Programming external Flash (Winbond:W25Q64)"),
              b.frame.StatusTexts().end());

    // Once more: the flash holds the image, and No keeps it without writing.
    ScriptedPrompt second;
    second.Answer(PromptNo);
    b.request.frame = &second;
    ASSERT_TRUE(ProgramCacheFlash(b.request, error)) << error;
    ASSERT_EQ(second.Messages().size(), 1u);
    EXPECT_EQ(second.Messages()[0].caption, FirmwareInPlaceCaption);
    EXPECT_EQ(second.Messages()[0].text, FirmwareInPlaceQuestion);
    EXPECT_EQ(second.Messages()[0].buttons, PromptButtons::YesNoDefaultNo);
    EXPECT_TRUE(second.StatusTexts().empty()) << second.StatusTexts().front();
}

TEST(CacheFlashProgramming, FailuresAreNeverSuccess) {
    {
        CacheBoard b;
        ASSERT_TRUE(b.ok);
        b.Tell("qspi stuck-page 200");
        for (int i = 0; i < 4; ++i)
            b.frame.Answer(PromptYes);
        std::string error;
        EXPECT_FALSE(ProgramCacheFlash(b.request, error));
        EXPECT_EQ(error.rfind("QSPI Flash: Verify FAILED at ", 0), 0u) << error;
    }
    struct Case {
        const char* what;
        std::function<void(CacheBoard&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"no board", [](CacheBoard& b) { b.request.board = nullptr; },
         "Debugging of QORCxxx CACHE Project requires proper Board Selection in Settings Dialog"},
        {"no driver folder", [](CacheBoard& b) { b.request.driverFolder.clear(); }, "No Flash Device Drivers found"},
        {"device not in the catalogue", [](CacheBoard& b) { b.board.qspiDevice = "Winbond:W99"; },
         "Unable to retrieve Driver Parameters for Winbond:W99"},
        {"device does not answer", [](CacheBoard& b) { b.Tell("qspi id FF FF FF"); },
         "Unable to detect QSPI Flash Winbond:W25Q64"},
    };
    for (const Case& c : cases) {
        CacheBoard b;
        ASSERT_TRUE(b.ok);
        c.change(b);
        std::string error;
        EXPECT_FALSE(ProgramCacheFlash(b.request, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
} // namespace qor
