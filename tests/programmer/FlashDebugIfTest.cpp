// The debug session's flash context: it connects the chip with the session's port settings,
// drives the status bar and the main window's boxes, stops when the debugger's link callback
// asks, and lets the engine write external RAM at the session's start address.
#include "programmer/FlashDebugIf.h"
#include "programmer/FlashDriverSet.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LinkOnKyvSim;

struct Session {
    LinkOnKyvSim sim;
    TargetProfile profile;
    ScriptedPrompt frame;
    test::RecordingComIf comIf;
    FlashDriverSet set;
    bool ok = false;
    explicit Session(const std::string& chip) {
        EXPECT_FALSE(ParseTargetProfile(profile, chip).has_value());
        std::string error;
        ok = sim.StartTarget({"--chip", chip, "--board", "legacy"}, error);
        EXPECT_TRUE(ok) << error;
    }
    FlashDebugIf Context(uint32_t start) {
        return FlashDebugIf(sim.Link(), profile, frame, comIf, {LinkOnKyvSim::PortNumber, false, 0}, start);
    }
};

TEST(FlashDebugIf, ProgramsExternalRamAtTheSessionsStartWithStatusBarProgress) {
    Session s("QORB620");
    ASSERT_TRUE(s.ok);
    std::vector<uint16_t> words(0x300);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x1111 * (i % 15));
    s.set.Image().SetSize(static_cast<int32_t>(words.size()));
    std::copy(words.begin(), words.end(), s.set.Image().Words().begin());
    s.set.ImageLoaded();
    s.set.SetTarget(ProgrammingTarget::ExternalRam);
    FlashDebugIf context = s.Context(0x200);
    std::string error;
    ASSERT_TRUE(s.set.ProgramDevice(context, error)) << error;
    EXPECT_EQ(context.StatusCode(), FlashStatus::ProgramNotVerified);
    // The status bar ran over the image and ended where the operation put it back.
    EXPECT_EQ(s.frame.ProgressUpper(), 0x300);
    EXPECT_EQ(s.frame.ProgressPosition(), 0);
    ASSERT_FALSE(s.frame.StatusTexts().empty());
    EXPECT_EQ(s.frame.StatusTexts().back(), "");
    // Written from the session's start on, through the B6xx window.
    EXPECT_EQ(s.sim.Control().Ask("dump mem 1000200 2"), "0000 1111");
    EXPECT_EQ(s.sim.Control().Ask("dump mem 10004FF 2"), "2222 FFFF");
}

TEST(FlashDebugIf, StopsWhenTheDebuggerAsksAndShowsBoxesInTheMainWindow) {
    Session s("QORB620");
    ASSERT_TRUE(s.ok);
    FlashDebugIf context = s.Context(0);
    s.comIf.AbortAfter(1);
    EXPECT_FALSE(context.PollAbort());
    EXPECT_TRUE(context.PollAbort());
    s.frame.Answer(PromptNo);
    EXPECT_EQ(context.ShowMessage("Configure?", "QSPI", FlashBox::YesNo), FlashBox::IdNo);
    ASSERT_EQ(s.frame.Messages().size(), 1u);
    EXPECT_EQ(s.frame.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(context.GetStartAddress(), 0);
}

} // namespace
} // namespace qor
