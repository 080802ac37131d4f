// A stand-alone Kyv session against the simulated target behind a USB board: the identity
// checks of the start, the program load in verified 128-word blocks (a corrupted block repaired
// by its rewrite, a reset in the middle of a block ending the load), and Kyv Reset's reload rule.
#include "common/ChipClasses.h"
#include "debug/session/KyvSession.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/debug/support/RecordingSessionHost.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qor {
namespace {

using test::LinkOnKyvSim;

// The session's prompt, which can also act when the load reaches a word.
class LoadPrompt : public ScriptedPrompt {
public:
    std::function<void(int)> onProgress;
    void SetProgressPosition(int position) override {
        ScriptedPrompt::SetProgressPosition(position);
        if (onProgress)
            onProgress(position);
    }
};

struct Session {
    LinkOnKyvSim sim;
    std::unique_ptr<TargetAccess> access;
    MonotonicClock clock;
    LoadPrompt prompt;
    test::RecordingRunViews views;
    test::RecordingSessionHost host;
    std::unique_ptr<KyvRunControl> run;
    std::unique_ptr<KyvSession> session;
    std::vector<uint16_t> image;
    bool ok = false;

    Session(const std::string& chip, const TargetProfile& profile, size_t imageWords) {
        std::string error;
        ok = sim.StartTarget({"--board", "usb3", "--chip", chip}, error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        access = std::make_unique<TargetAccess>(sim.Link());
        run = std::make_unique<KyvRunControl>(*access, prompt, clock, views);
        session = std::make_unique<KyvSession>(*access, *run, prompt, views, host, nullptr);
        const std::string folder = test::ScratchFolder("image");
        std::string bytes;
        for (size_t i = 0; i < imageWords; ++i) {
            image.push_back(static_cast<uint16_t>(i * 7 + 0x1234));
            bytes += static_cast<char>(image.back() & 0xFF);
            bytes += static_cast<char>(image.back() >> 8);
        }
        test::WriteFileBytes(folder + "prog.bin", bytes);
        KyvSessionSettings settings;
        settings.port = LinkOnKyvSim::PortNumber;
        settings.profile = profile;
        settings.listingPath = folder + "prog.lis";
        session->SetSettings(settings);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompt.Messages())
            texts.push_back(shown.text);
        return texts;
    }
    size_t Count(const std::string& text) const {
        const auto lines = sim.Transcript();
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TargetProfile StandaloneQorcProfile() {
    TargetProfile profile = test::Profile("QORC242");
    // What the simulated QORC242's configuration word tells.
    profile.kindA = MemoryKind::Sdram;
    profile.kindB = MemoryKind::Nor;
    return profile;
}

TEST(StandaloneSession, TheTwinChipsMismatchWithTheHint) {
    Session s("QORB720", test::Profile("QORB710"), 16);
    ASSERT_TRUE(s.ok);
    s.prompt.Answer(PromptNo);
    EXPECT_FALSE(s.session->StartTarget());
    ASSERT_EQ(s.prompt.Messages().size(), 1u);
    EXPECT_EQ(s.prompt.Messages()[0].text,
              "Hardware CPU QORB720 does not match CPU QORB710 specified in\r\nProject Settings\r\nContinue debugging "
              "anyway?\r\n(please note that QORB720 and QORB710 can not be differentiated!)");
    EXPECT_EQ(s.prompt.Messages()[0].caption, "Target mismatch");
    EXPECT_EQ(s.host.calls.back(), "EndSession");
}

TEST(StandaloneSession, AnotherFamilyCannotBeDebugged) {
    Session s("QORC242", test::Profile("QORB621"), 16);
    ASSERT_TRUE(s.ok);
    EXPECT_FALSE(s.session->StartTarget());
    EXPECT_EQ(s.Messages(), std::vector<std::string>{"Hardware CPU Class (QORC242) is incompatible to\r\nProject CPU "
                                                     "Class (QORB621).\r\nUnable to continue."});
}

TEST(StandaloneSession, AQorcLoadMovesToTheNextPageAndAResetReloadsWithoutAsking) {
    Session s("QORC242", StandaloneQorcProfile(), 0x9000);
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.session->StartTarget()) << ::testing::PrintToString(s.Messages());
    EXPECT_NE(std::find(s.host.calls.begin(), s.host.calls.end(), "PostLoadProgram"), s.host.calls.end());
    // One word of the first block's data arrives corrupted: the verify sees it, the rewrite
    // repairs it.
    ASSERT_EQ(s.sim.Control().Ask("fault corrupt 0F in byte 20"), "ok");
    ASSERT_TRUE(s.session->LoadProgram()) << ::testing::PrintToString(s.Messages());
    EXPECT_TRUE(s.Messages().empty()) << ::testing::PrintToString(s.Messages());
    // The mended load is reported by the link and its status line is no plain "Ready".
    EXPECT_EQ(s.views.calls.back(), std::string("ShowStatus ") + MSComm::RecoveredLoadStatus);
    ASSERT_EQ(s.sim.Prompt().Messages().size(), 1u);
    EXPECT_EQ(s.sim.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);
    EXPECT_TRUE(s.session->ProgramLoaded());
    EXPECT_TRUE(s.session->RegistersValid());
    // The link streams the blocks in halves; the one it mends goes again whole.
    EXPECT_EQ(s.Count("WrBlock lo=0000 hi=0000 n=64"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=0000 hi=0000 n=128"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=8380 hi=0000 n=64"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=8400 hi=0100 n=64"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=8F80 hi=0100 n=64"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=8400 hi=0000"), 0u);
    EXPECT_EQ(s.Count("start=0400 stop=0400 trap"), 1u);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%04X %04X", s.image[0x8400], s.image[0x8401]);
    EXPECT_EQ(s.sim.Control().Ask("dump mem 1008400 2"), expected);
    std::snprintf(expected, sizeof expected, "%04X", s.image[5]);
    EXPECT_EQ(s.sim.Control().Ask("dump mem 5"), expected);

    // After a reset the internal-RAM program is gone (I/O 250 ends in E): reloaded unasked.
    ASSERT_EQ(s.sim.Control().Ask("set-io FA 000E"), "ok");
    s.session->OnKyvReset();
    EXPECT_TRUE(s.Messages().empty()) << ::testing::PrintToString(s.Messages());
    EXPECT_EQ(s.Count("WrBlock lo=0000 hi=0000 n=64"), 2u);
    EXPECT_EQ(s.Count("start=0400 stop=0400 trap"), 2u);
}

TEST(StandaloneSession, ABlockThatDoesNotKeepItsWordsEndsTheLoad) {
    Session s("QORC242", StandaloneQorcProfile(), 0x9000);
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.session->StartTarget());
    // The monitor resets as the last byte of a streamed half block (135 bytes with its command)
    // arrives: its acknowledge is taken for the write's, the verify finds the block unwritten and
    // its rewrite mends it. (A reset earlier in the block would leave the rest of the data to be
    // read as commands, whose effect depends on how the replies and the host's next bytes cross
    // on the line.) The block at 0x8C00 (in the second page) loses its words whatever is written.
    s.prompt.onProgress = [&](int position) {
        if (position == 0x2000) {
            EXPECT_EQ(s.sim.Control().Ask("fault reset-at 135"), "ok");
        }
    };
    ASSERT_EQ(s.sim.Control().Ask("set-dropped 1008C05 1"), "ok");
    EXPECT_FALSE(s.session->LoadProgram());
    const auto messages = s.Messages();
    ASSERT_EQ(messages.size(), 1u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Load error at address: 0100:8C05(FFFF != %04X)", s.image[0x8C05]);
    EXPECT_EQ(messages[0], expected);
    EXPECT_FALSE(s.session->ProgramLoaded());
    EXPECT_EQ(s.Count("start=0400 stop=0400"), 0u);
    EXPECT_EQ(s.Count("reset after 135 bytes"), 1u);
    EXPECT_EQ(s.Count("WrBlock lo=2000 hi=0000 n=128"), 1u);
    EXPECT_EQ(s.sim.Control().Ask("dump mem 2000"), [&] {
        char word[8];
        std::snprintf(word, sizeof word, "%04X", s.image[0x2000]);
        return std::string(word);
    }());
}

// In a project session the project's session start loads the application: Kyv Reset offers to
// load it again (Yes: the build pane loads it; No: the firmware keys are checked) and leaves the
// core halted, so that Go and the steps are available again.
TEST(StandaloneSession, KyvResetInAProjectSessionOffersTheApplicationsReload) {
    for (const bool reload : {true, false}) {
        Session s("QORB740", test::Profile("QORB740"), 16);
        ASSERT_TRUE(s.ok);
        KyvSessionSettings settings = s.session->Settings();
        settings.projectMode = true;
        settings.listingPath.clear();
        s.session->SetSettings(settings);
        ASSERT_TRUE(s.session->InitTarget(true)) << ::testing::PrintToString(s.Messages());
        s.session->SetProgramLoaded(true);
        s.host.calls.clear();
        s.prompt.Answer(reload ? PromptYes : PromptNo);
        s.session->OnKyvReset();
        EXPECT_EQ(s.Messages(), std::vector<std::string>{"Reload Kyv program?"});
        const std::string expected = reload ? "LoadApplication" : "CheckFirmwareKeys";
        EXPECT_NE(std::find(s.host.calls.begin(), s.host.calls.end(), expected), s.host.calls.end())
            << ::testing::PrintToString(s.host.calls);
        EXPECT_TRUE(s.session->ProgramLoaded());
        EXPECT_EQ(s.access->RunState(), static_cast<int>(RunState::Halted));
    }
}

} // namespace
} // namespace qor
