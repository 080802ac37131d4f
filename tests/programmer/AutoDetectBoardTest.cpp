// Board detection for the board-definition writer against a simulated Cxxx board: the devices it
// finds are written into a file that the board-definition reader reads back to the same devices;
// a board without memories and a missing driver folder are told in boxes.
#include "programmer/AutoDetectBoard.h"
#include "programmer/BoardList.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingComIf.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::LinkOnKyvSim;

// Starts a simulated board for a chip and fills in the inputs that detection needs, with a
// scripted prompt collecting the boxes. A test first checks that the start worked, then describes
// the board's memories through Tell, and only then runs AutoDetectBoard, whose result is either a
// composer or null. The success case saves the composer and reads the file back through BoardList;
// the failure cases compare the exact boxes shown.
struct Board {
    LinkOnKyvSim sim;
    ScriptedPrompt frame;
    test::RecordingComIf comIf;
    FlashDriverSet drivers;
    BoardDetectionInputs inputs;
    bool ok = false;
    explicit Board(const std::string& chip) {
        std::string error;
        ok = sim.StartTarget({"--board", "cboard", "--chip", chip}, error);
        // Fatal assertions can't be used in a constructor, so the outcome is also kept in ok for
        // the test to stop on.
        EXPECT_TRUE(ok) << error;
        // The inputs point at members of this same object, so a Board must stay where it is while
        // they are in use.
        inputs.link = &sim.Link();
        inputs.frame = &frame;
        inputs.comIf = &comIf;
        inputs.port = {LinkOnKyvSim::PortNumber, false, 0};
        // An empty result counts as success. The project names a different chip from the one the
        // tests start, so the chip id checked after detection can't come from this profile.
        EXPECT_FALSE(ParseTargetProfile(inputs.projectProfile, "QORB740").has_value());
        inputs.driverFolder = test::FixturePath("detection");
    }
    void Tell(const std::string& command) { EXPECT_EQ(sim.Control().Ask(command), "ok") << command; }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& message : frame.Messages())
            texts.push_back(message.caption + ": " + message.text);
        return texts;
    }
};

TEST(AutoDetectBoard, CxxxBoardWritesAFileThatReadsBackToItsDevices) {
    Board b("QORC210");
    ASSERT_TRUE(b.ok);
    b.Tell("set-io 15 0000");
    // Read as hexadecimal, the sizes agree with the last id byte as a power of two: 800000 is 2^23
    // and 17 is 23; 100000 is 2^20 and 14 is 20.
    for (const char* command :
         {"qspi dual yes", "qspi size 800000", "qspi id EF 40 17", "mpqspi size 100000", "mpqspi id EF 40 14"})
        b.Tell(command);
    std::unique_ptr<BdlComposer> composer = AutoDetectBoard(b.inputs, b.drivers);
    ASSERT_NE(composer, nullptr) << testing::PrintToString(b.Boxes());
    EXPECT_TRUE(b.Boxes().empty()) << testing::PrintToString(b.Boxes());
    // The dual pair counts as one device, so two entries cover the qspi and mpqspi memories.
    ASSERT_EQ(composer->Devices().size(), 2u);
    EXPECT_TRUE(composer->Devices()[0].dual);
    EXPECT_EQ(composer->Profile().kindB, MemoryKind::QspiNor);
    EXPECT_EQ(composer->Profile().Cpu().chipId, 0xC210);

    composer->SetTitle("Detected C210");
    const std::string path = test::ScratchFolder() + "detected.bdl";
    std::string error;
    ASSERT_TRUE(composer->Save(path, error)) << error;
    BoardList boards;
    EXPECT_EQ(boards.ReadBdlFile(path, error), 1);
    EXPECT_EQ(error, "");
    // The title was saved with capitals, so finding it in lower case shows that the lookup ignores
    // case.
    const BoardDefinition* board = boards.FindBoard("detected c210");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->qspiDevice, "Winbond:W25Q64");
    EXPECT_EQ(board->dualQspi, BoardYesNo::Yes);
    EXPECT_EQ(board->mpQspiDevice, "Winbond:W25Q80");
    EXPECT_EQ(board->serialDevice, "");
    // Comparing the formatted text covers whatever the format writes, without naming each field.
    EXPECT_EQ(FormatTargetProfile(board->profile), FormatTargetProfile(composer->Profile()));
    // The session was ended for the dialog.
    EXPECT_FALSE(b.sim.Link().Linked());
}

TEST(AutoDetectBoard, FailuresAreToldInBoxes) {
    {
        Board b("QORC210");
        ASSERT_TRUE(b.ok);
        // No memory commands follow, so there is nothing for detection to find.
        b.Tell("set-io 15 0000");
        EXPECT_EQ(AutoDetectBoard(b.inputs, b.drivers), nullptr);
        EXPECT_EQ(b.Boxes(), (std::vector<std::string>{"Autodetect: No non-volatile memories detected!"}));
    }
    {
        // A fresh Board starts with no messages, so the comparison below sees only this case's
        // box.
        Board b("QORC210");
        ASSERT_TRUE(b.ok);
        b.inputs.driverFolder.clear();
        EXPECT_EQ(AutoDetectBoard(b.inputs, b.drivers), nullptr);
        // This board has no memories described either, yet the single box is about drivers: their
        // absence ends detection before memories are reported.
        EXPECT_EQ(b.Boxes(), (std::vector<std::string>{"Autodetect: No Flash Device Drivers found"}));
    }
}

} // namespace
} // namespace qor
