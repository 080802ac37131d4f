// The record every part of the link shares: a lost target is reported once, with the advice
// about stray commands when it was lost in a download; a closed port sends nothing; a chip's
// profile gives the command layouts of its family.
#include "debug/link/LinkSession.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ParsedProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// A session with its collaborators, whose port is never opened. Members are built in the order of
// their declaration, so the opener, the prompt and the clock must stand before the session that is
// constructed from them. The interface object is attached afterwards, in the constructor body.
struct SessionRig {
    ComPortOpener opener{nullptr};
    ScriptedPrompt prompt;
    MonotonicClock clock;
    test::RecordingComIf comIf;
    LinkSession session{opener, prompt, clock};
    SessionRig() { session.SetComIf(&comIf); }
};

TEST(LinkSession, ALostTargetIsReportedOnceWithTheAlertOfTheFirstLoss) {
    struct Case {
        const char* name;
        bool downloading;
        std::string text;
    };
    const Case cases[] = {
        {"a command", false, "Timeout\nPlease Reset"},
        {"a download", true, std::string("Timeout\n") + LinkCodes::StrayCommandsText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionRig rig;
        rig.session.linked = true;
        rig.session.downloading = c.downloading;
        // Two losses in a row with different texts: the second must add neither a message nor a
        // loss. In a download the text keeps its first line, "Timeout", and the advice about stray
        // commands takes the place of "Please Reset".
        rig.session.LoseLink("Timeout\nPlease Reset");
        rig.session.LoseLink("Corrupted ACK received");
        EXPECT_FALSE(rig.session.linked);
        EXPECT_EQ(rig.comIf.Losses(), 1);
        ASSERT_EQ(rig.prompt.Messages().size(), 1u);
        EXPECT_EQ(rig.prompt.Messages()[0].text, c.text);
        EXPECT_EQ(rig.prompt.Messages()[0].caption, "Alert");
    }
}

TEST(LinkSession, AClosedPortSendsNothing) {
    SessionRig rig;
    const uint8_t bytes[] = {0x04, 0x10};
    EXPECT_FALSE(rig.session.SendRaw(bytes, sizeof bytes));
    // An interface kind one past the last known one must be refused in the same way as the kind a
    // new session starts with.
    rig.session.interfaceKind = LinkCodes::LastInterfaceKind + 1;
    EXPECT_FALSE(rig.session.SendRaw(bytes, sizeof bytes));
}

// Each row differs from the others in its pair of flags: the QORA42x family sends no acknowledge,
// the QORB7x0 family addresses its flash in words, and the QORCxxx family does neither.
TEST(LinkSession, TheChipsProfileGivesTheCommandLayoutsOfItsFamily) {
    struct Case {
        const char* profile;
        uint16_t family;
        bool noAcknowledge;
        bool wordAddressedFlash;
    };
    const Case cases[] = {
        {"QORA420", monitor::FamilyQorA42x, true, false},
        {"QORB740", monitor::FamilyQorB7x0, false, true},
        {"QORC231", monitor::FamilyQorCxxx, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        SessionRig rig;
        rig.session.UseProfile(test::Profile(c.profile));
        EXPECT_TRUE(rig.session.profileKnown);
        EXPECT_EQ(rig.session.traits.familyId, c.family);
        EXPECT_EQ(rig.session.traits.noAcknowledge, c.noAcknowledge);
        EXPECT_EQ(rig.session.traits.wordAddressedFlash, c.wordAddressedFlash);
        // The flash size is compared with the chip's own profile and not with a number in the
        // table, because it belongs to the chip while the flags belong to the family.
        EXPECT_EQ(rig.session.traits.internalFlashWords,
                  static_cast<uint32_t>(rig.session.profile.Cpu().flashCodeSize));
    }
}

} // namespace
} // namespace qor
