// The value encodings the builders rely on: rate masks and controller values.
#include "portscribe/ConfigRecord.h"
#include "portscribe/ConfigKeyTable.h"

#include <gtest/gtest.h>

namespace qor::portscribe {
namespace {

TEST(ConfigRecord, RateMasksGiveAscendingRates) {
    EXPECT_EQ(RatesFromMask(0x007).rates, (std::vector<uint32_t>{32000, 44100, 48000}));
    EXPECT_FALSE(RatesFromMask(0x007).highRates);
    // Bits 3, 6 and those above 8 stand for no rate.
    EXPECT_EQ(RatesFromMask(0xFE48).rates, (std::vector<uint32_t>{}));
    const SelectedRates all = RatesFromMask(0x1B7);
    EXPECT_EQ(all.rates, (std::vector<uint32_t>{32000, 44100, 48000, 88200, 96000, 176400, 192000}));
    EXPECT_TRUE(all.highRates);
    EXPECT_TRUE(RatesFromMask(0x010).highRates);
}

TEST(ConfigRecord, ControllerValuesAndRows) {
    EXPECT_STREQ(ChipDisplayName(0xCA03), "Kelvo QORCxxx HS Synchronous");
    EXPECT_EQ(ChipDisplayName(0xCA06), nullptr);
    ConfigRecord record;
    record.ChipID = 0xCA05;
    ASSERT_NE(ChipRow(record), nullptr);
    EXPECT_TRUE(ChipRow(record)->highSpeed);
    EXPECT_TRUE(ChipRow(record)->implicitFeedback);
    record.ChipID = 0x1234;
    EXPECT_EQ(ChipRow(record), nullptr);
}

TEST(ConfigRecord, KeyTableRowsInFileOrder) {
    const auto rows = ConfigKeyTable();
    ASSERT_EQ(rows.size(), 41u);
    EXPECT_STREQ(rows.front().key, "ChipID");
    EXPECT_STREQ(rows.back().key, "SymbolName");
    EXPECT_FALSE(rows[19].IsStored()); // the DFU row selector has no key
    EXPECT_EQ(KeyName(rows[11], 5), "MidiInName05");
    EXPECT_EQ(rows[13].KeyCount(), 24u);
}

} // namespace
} // namespace qor::portscribe
