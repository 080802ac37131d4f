// The link's start-up against the simulated target with its board personalities: what the board
// tells, the reset, read-protected chips and the fast baud rate, each with the questions the user
// is asked.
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

// The port number given to LinkTarget has to be the one under which the simulated target is
// reachable.
constexpr unsigned Port = LinkOnKyvSim::PortNumber;

// Linking through each board: what the board's identification answer makes of it.
struct LinkCase {
    // Also the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    const char* profile;
    // Asks LinkTarget to change to the fast baud rate once the target answers. A refusal makes the
    // whole link fail with ErrorHighBaud.
    bool highBaud;
    // The expected result of LinkTarget, where 0 is MSComm::LinkOk.
    int error;
    // The expected interface kind, such as 6 for MSComm::InterfaceQorcBoard. It is checked for
    // failed links too, since the board is recognised before the target is found missing, silent
    // or secured.
    int kind;
    // Scripted answers to the questions, and the text the first one must hold.
    std::vector<int> answers;
    // Null leaves the messages unchecked, and does not mean that none is shown: the refused baud
    // rate cases have an answer ready but no text here.
    const char* question;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// reports instead of the raw bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkStartup : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkStartup, LinksAsTheBoardAndChipSay) {
    const LinkCase& c = GetParam();
    Started s(c.arguments);
    ASSERT_TRUE(s.ok);
    // The questions come up inside LinkTarget, so their answers have to be queued before the call.
    for (int answer : c.answers)
        s.target.Prompt().Answer(answer);
    s.Link().UseProfile(Profile(c.profile));
    // Every wait of the start-up ends by itself, a secured chip's unlock included: a wait
    // without end would hold the test until CTest's time-out ends it.
    const int error = s.Link().Startup().LinkTarget(nullptr, Port, c.highBaud, 0, false);
    EXPECT_EQ(error, c.error) << MSComm::ErrorText(error);
    EXPECT_EQ(s.Link().InterfaceKind(), c.kind);
    // Linked must agree with the returned code in both directions: a failed start-up may not leave
    // the link marked as up.
    EXPECT_EQ(s.Link().Linked(), c.error == MSComm::LinkOk);
    const auto& shown = s.target.Prompt().Messages();
    if (c.question) {
        // This has to be an assertion that ends the test, because the next lines read the first
        // message.
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown[0].text.find(c.question), std::string::npos) << shown[0].text;
        EXPECT_EQ(shown[0].caption, "Device Secured!");
    }
    // An answer left over means that a question the case expects was not asked.
    EXPECT_EQ(s.target.Prompt().AnswersLeft(), 0u);
}

// The cases run by board: the plain link first, then a missing target, a refused baud rate or a
// silent monitor, and last the secured chips. For those, the user's No ends in ErrorSecured, a Yes
// leads to a link, or to ErrorNoAck when the unlock request gets no reply, and a chip without
// sessions left fails with no answer prepared.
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

// Follows one board answer from its bytes to the accessors, and then the close. For type 2 the
// link reports InterfaceQorcBoard, so the type byte on the wire is not the interface kind, which
// is 6 in the table above.
TEST(LinkStartupBoard, QorcBoardAnswerSetsItsFlags) {
    Started s({"--board", "cboard", "--chip", "QORC231"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORC231"));
    ASSERT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, false, 0, false), 0);
    // The board answered CB 02 06 01 CA: interface type 2, protocol 6, status bit 0 (which on
    // this board means both "can reset" and "target present").
    EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceQorcBoard);
    EXPECT_EQ(s.Link().Startup().InterfaceVersion(), 6);
    EXPECT_TRUE(s.Link().Startup().BoardCanReset());
    EXPECT_TRUE(s.Link().Startup().TargetPresent());
    EXPECT_TRUE(s.Link().Startup().ExtendedClose());
    EXPECT_TRUE(s.target.Prompt().Messages().empty()) << "a board that resets the target asks for no reset";
    EXPECT_TRUE(Contains(s.target.Transcript(), "board BC -> 5 bytes"));
    // Closing has an exchange of its own with this board: B4 goes out and one byte comes back.
    s.Link().Close(true);
    // The target writes its transcript in its own time, so it must come to rest before the
    // transcript is searched for the close command.
    s.target.Settle();
    EXPECT_TRUE(Contains(s.target.Transcript(), "board B4 -> 1 bytes"));
    EXPECT_EQ(s.Link().InterfaceKind(), MSComm::InterfaceClosed);
    EXPECT_FALSE(s.Link().Linked());
}

TEST(LinkStartupBoard, BoardThatCannotResetAsksTheUserToResetTheTarget) {
    // Status 08: target present (bit 3), no reset (bit 0 clear).
    Started s({"--board", "usb3", "--board-status", "08", "--chip", "QORA430", "--silent"});
    ASSERT_TRUE(s.ok);
    // The request to reset the target waits for the user, so its OK is queued before linking
    // starts.
    s.target.Prompt().Answer(PromptOk);
    s.Link().UseProfile(Profile("QORA430"));
    // The monitor is silent, yet the result is 0: as in the LegacySilentQorA43x case, a chip
    // without Wyx cores counts as linked without an acknowledge.
    EXPECT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, false, 0, false), 0);
    ASSERT_EQ(s.target.Prompt().Messages().size(), 1u);
    EXPECT_EQ(s.target.Prompt().Messages()[0].text, "Please reset target now");
    EXPECT_EQ(s.target.Prompt().Messages()[0].caption, "Alert");
    EXPECT_FALSE(s.Link().Startup().BoardCanReset());
}

// The change of speed is checked from several sides: the register write in the transcript, the
// register's content in the target, the speed at both ends of the line, and the transport's own
// settings. If only one end had changed, the read at the end would fail.
TEST(LinkStartupBoard, LegacyBoardHalvesTheMonitorDivisorAndRunsAt115200) {
    Started s({"--board", "legacy", "--chip", "QORB621"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORB621"));
    ASSERT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, true, 0, false), 0);
    EXPECT_TRUE(Contains(s.target.Transcript(), "WrIo r=FE v=00F8"));
    EXPECT_EQ(s.target.Control().Ask("dump io FE"), "00F8");
    // The target reports the host's rate and that of the line separately; they have to agree for
    // bytes to get through.
    EXPECT_EQ(s.target.Control().Ask("speed"), "host 115200 line 115200");
    EXPECT_EQ(s.Link().Transport().Settings().baud, 115200u);
    // The link works at the new speed.
    EXPECT_EQ(s.Link().ReadIo(0xFE), 0xF8u);
}

TEST(LinkStartupBoard, EraseOfASecuredChipIsAnsweredWithEE) {
    Started s({"--board", "cboard", "--chip", "QORC231", "--secured", "90"});
    ASSERT_TRUE(s.ok);
    s.Link().UseProfile(Profile("QORC231"));
    // The first attempt has to fail for lack of sessions, which shows that the chip really is
    // locked and that no unlock can help before the erase.
    ASSERT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, false, 0, false), MSComm::ErrorNoSessions);
    EXPECT_TRUE(s.Link().Startup().EraseSecuredChip());
    // The erase only removes the protection. It does not bring up the link, so LinkTarget has to
    // be called again.
    EXPECT_FALSE(s.Link().Linked());
    // Erased, the chip links like any other.
    EXPECT_EQ(s.Link().Startup().LinkTarget(nullptr, Port, false, 0, false), 0);
}

// The codes are written as plain numbers on purpose of the check: renumbering the constants in
// MSComm would then show up here as a changed text. The number 9 yields the text for an unknown
// error.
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
