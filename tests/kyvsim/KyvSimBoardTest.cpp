// The board personalities and the monitor's start-up as the simulated target plays them, byte
// for byte, without a pseudo-terminal: what each board answers, when the monitor restarts, a
// read-protected chip's unlock and erase exchanges, and the bytes lost while the speeds differ.
#include "tests/support/kyvsim/KyvSim.h"

#include <gtest/gtest.h>

namespace qor::kyvsim {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Send(KyvSim& sim, const Bytes& bytes, double now = 0) {
    for (uint8_t byte : bytes)
        sim.Receive(byte, now);
    return sim.TakeDue(now + 1000);
}

KyvSimBoardOptions Board(BoardKind kind, int status = -1) {
    KyvSimBoardOptions options;
    options.kind = kind;
    options.status = status;
    return options;
}

TEST(KyvSimBoard, IdentificationAnswersByBoard) {
    struct Case {
        BoardKind kind;
        Bytes answer;
    };
    for (const Case& c : {Case{BoardKind::Usb2, {0xCB, 0x01, 0x06, 0x05, 0xCA}},
                          Case{BoardKind::Adapter, {0xCB, 0x02, 0x06, 0x05, 0xCA}},
                          Case{BoardKind::Usb3, {0xCB, 0x01, 0x06, 0x09, 0xCA}},
                          Case{BoardKind::QorcBoard, {0xCB, 0x02, 0x06, 0x01, 0xCA}}}) {
        KyvSim sim(*FindChip("QORC231"), Board(c.kind));
        EXPECT_EQ(Send(sim, {0xBC}), c.answer);
        // The acknowledge is answered, and a board that can reset the target restarts the monitor.
        EXPECT_EQ(Send(sim, {0xB3}), (Bytes{0xCA, 0xAC}));
        EXPECT_EQ(Send(sim, {0xB4}), Bytes{0xCA});
    }
}

TEST(KyvSimBoard, WithoutABoardTheBytesAreSkippedAsBefore) {
    KyvSim sim(*FindChip("QORB621"));
    EXPECT_TRUE(Send(sim, {0xBC, 0xB3}).empty());
    EXPECT_EQ(Send(sim, {0x04, 0x10}), (Bytes{0x00, 0x00}));
}

TEST(KyvSimBoard, BoardThatCannotResetLeavesTheMonitorAlone) {
    KyvSim sim(*FindChip("QORC231"), Board(BoardKind::QorcBoard, 0x00));
    EXPECT_EQ(Send(sim, {0xBC}), (Bytes{0xCB, 0x02, 0x06, 0x00, 0xCA}));
    EXPECT_EQ(Send(sim, {0xB3}), Bytes{0xCA});
}

TEST(KyvSimBoard, LegacyBoardRestartsTheMonitorAfterTheHostStoppedListening) {
    KyvSim sim(*FindChip("QORB621"), Board(BoardKind::Legacy));
    sim.Receive(0xBC, 0);
    EXPECT_TRUE(sim.TakeDue(KyvSimBoard::LegacyResetDelayMs - 1).empty());
    EXPECT_EQ(sim.TakeDue(KyvSimBoard::LegacyResetDelayMs), Bytes{0xAC});
}

TEST(KyvSimBoard, SecuredChipUnlocksAfterBothRequests) {
    KyvSimChip chip = *FindChip("QORC231");
    chip.secured = 86;
    KyvSim sim(chip, Board(BoardKind::QorcBoard));
    EXPECT_EQ(Send(sim, {0xB3}), (Bytes{0xCA, 86}));
    // Locked, the monitor takes no command.
    EXPECT_TRUE(Send(sim, {0x04, 0x10}).empty());
    EXPECT_EQ(Send(sim, {0xD1}), Bytes{0xAC});
    EXPECT_EQ(Send(sim, {0xD2}), Bytes{0xAC});
    EXPECT_EQ(Send(sim, {0x04, 0x10}), (Bytes{0x00, 0x00}));
    // Unlocked for good: a later reset announces the acknowledge.
    EXPECT_EQ(Send(sim, {0xB3}), (Bytes{0xCA, 0xAC}));
}

TEST(KyvSimBoard, UsedUpChipOnlyErases) {
    KyvSimChip chip = *FindChip("QORC231");
    chip.secured = 90;
    KyvSim sim(chip, Board(BoardKind::QorcBoard));
    EXPECT_EQ(Send(sim, {0xB3}), (Bytes{0xCA, 90}));
    EXPECT_TRUE(Send(sim, {0xD1}).empty());
    EXPECT_EQ(Send(sim, {0xE5, 0x5E}), Bytes{0xEE});
    EXPECT_EQ(Send(sim, {0xB3}), (Bytes{0xCA, 0xAC}));
}

TEST(KyvSimBoard, SpeedsThatDifferGarbleBothWays) {
    KyvSim sim(*FindChip("QORB621"), Board(BoardKind::Legacy));
    sim.SetHostBaud(57600);
    EXPECT_EQ(sim.LineBaud(), 57600u);
    // Halving the monitor's divisor doubles its speed; the acknowledge goes out at the new one.
    EXPECT_EQ(Send(sim, {0x05, 0xFE, 0xF8, 0x00}), Bytes{0xAC ^ 0xA5});
    EXPECT_EQ(sim.LineBaud(), 115200u);
    EXPECT_TRUE(Send(sim, {0x04, 0xFE}).empty());
    EXPECT_EQ(sim.GarbledIn(), 2u);
    sim.SetHostBaud(115200);
    EXPECT_EQ(Send(sim, {0x04, 0xFE}), (Bytes{0xF8, 0x00}));
    EXPECT_EQ(sim.SpeedText(), "host 115200 line 115200");
}

TEST(KyvSimBoard, AdapterSwitchesOnB7UnlessItRefuses) {
    for (bool refuse : {false, true}) {
        KyvSimBoardOptions options = Board(BoardKind::Adapter);
        options.refuseBaud = refuse;
        KyvSim sim(*FindChip("QORA421"), options);
        EXPECT_TRUE(Send(sim, {0xB7}).empty());
        EXPECT_EQ(sim.LineBaud(), refuse ? 57600u : 115200u);
    }
}

} // namespace
} // namespace qor::kyvsim
