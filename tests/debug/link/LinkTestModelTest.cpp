// The link test window's command field, decoded by the monitor's commands, the log lines of a
// sent command and the received bytes.
#include "debug/link/LinkTestModel.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(LinkTest, TheCommandFieldIsParsedAndDecoded) {
    struct Case {
        const char* text;
        const char* shown;
        bool valid;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"04 A8", "RdIo[04] A8", true, {0x04, 0xA8}},
        {"04", "RdIo[04] ??", false, {0x04}},
        {"04 A8 01 02", "RdIo[04] A8 (01) (02)", false, {0x04, 0xA8, 0x01, 0x02}},
        {"  5\t10 0034\r\n12 ", "WrIo[05] 10 34 12", true, {0x05, 0x10, 0x34, 0x12}},
        {"0c", "Unrecognized command", false, {0x0C}},
        {"15", "Unrecognized command", false, {0x15}},
        {"10", "BlowEnter[10]", true, {0x10}},
        {"04,A8", "", false, {}}, // a comma stops the walk
        {"100", "", false, {}},   // above 0xFF
        {"04 G", "", false, {}},
        {"", "", false, {}},
        {"   ", "", false, {}},
    };
    for (const Case& c : cases) {
        LinkTestModel model;
        EXPECT_EQ(model.SetCommandText(c.text), c.shown) << c.text;
        EXPECT_EQ(model.Valid(), c.valid) << c.text;
        EXPECT_EQ(model.Bytes(), c.bytes) << c.text;
    }
    // Only the first 1000 characters of the field count.
    LinkTestModel model;
    EXPECT_EQ(model.SetCommandText(std::string(997, ' ') + "04 A8"), "RdIo[04] ??");
}

TEST(LinkTest, SendingLogsTheCommandAndReceivedBytesFillLinesOfSixteen) {
    LinkTestModel model;
    std::string log;
    model.SetCommandText("04");
    EXPECT_FALSE(model.SendText(log));
    EXPECT_EQ(log, "");
    model.SetCommandText("04 A8");
    ASSERT_TRUE(model.SendText(log));
    EXPECT_EQ(log, "> RdIo[04] A8\r\n");

    std::string received;
    for (int i = 0; i < 17; ++i)
        received += model.ReceivedText(static_cast<uint8_t>(i));
    EXPECT_EQ(received, " 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n 10");
    // A command sent in the middle of a line starts on a line of its own.
    ASSERT_TRUE(model.SendText(log));
    EXPECT_EQ(log, "\r\n> RdIo[04] A8\r\n");
    EXPECT_EQ(model.ReceivedText(0xFF), " FF");
}

TEST(LinkTest, FuseCommandsAreIrreversible) {
    for (int opcode = 0; opcode <= 20; ++opcode) {
        LinkTestModel model;
        char text[4];
        std::snprintf(text, sizeof text, "%02X", opcode);
        model.SetCommandText(text);
        EXPECT_EQ(model.Irreversible(), opcode >= 16 && opcode <= 18) << opcode;
    }
}

} // namespace
} // namespace qor
