// What memory detection makes of the devices that answered: the B7x0 chip-select layout, the
// size code, the list's unique flag and the choice menu's texts.
#include "programmer/DetectedMemoryList.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// answered[0] stands for CS1 and answered[2] for CS3. CS0 is not among the entries; its part comes
// in only through words, its size.
struct LayoutCase {
    const char* what;
    uint64_t words;
    std::array<bool, 3> answered;
    // The 0 of the "none" case is a real value and differs from an empty optional.
    std::optional<int> configuration;
    std::vector<std::pair<std::string, uint32_t>> entries;
};

TEST(MemoryDetection, B7x0ChipSelectLayouts) {
    FlashDeviceEntry device;
    // The configuration is 4 * d plus a mode. Mode 3 puts the selects 0x40000 << d words apart: w
    // = 20 gives d = 2, so CS3 lies at 3 * 0x100000 and the configuration is 11. Mode 2, for CS2
    // alone with a small or a w = 21 part, puts it at 0x80000 << d.
    const LayoutCase cases[] = {
        {"CS1 and CS2, w = 18", 0x40000, {true, true, false}, 3, {{"WCS0.1", 0x40000}, {"WCS0.2", 0x80000}}},
        {"CS1 to CS3, w = 20",
         0x100000,
         {true, true, true},
         11,
         {{"WCS0.1", 0x100000}, {"WCS0.2", 0x200000}, {"WCS0.3", 0x300000}}},
        {"only CS2, w = 21", 0x200000, {false, true, false}, 10, {{"WCS0.2", 0x200000}}},
        {"only CS2, small", 0x1000, {false, true, false}, 2, {{"WCS0.2", 0x80000}}},
        {"only CS3 is kept", 0x40000, {false, false, true}, 3, {{"WCS0.3", 0xC0000}}},
        {"CS2 and CS3", 0x40000, {false, true, true}, 3, {{"WCS0.2", 0x80000}, {"WCS0.3", 0xC0000}}},
        {"none", 0x40000, {false, false, false}, 0, {}},
        {"d limited to 6", uint64_t{1} << 30, {true, false, false}, 27, {{"WCS0.1", 0x40000u << 6}}},
    };
    for (const LayoutCase& c : cases) {
        std::array<const FlashDeviceEntry*, 3> answered{};
        // One device serves all selects, since these cases vary only which of them answered; null
        // means no answer.
        for (size_t i = 0; i < 3; ++i)
            answered[i] = c.answered[i] ? &device : nullptr;
        const ChipSelectLayout layout = B7x0ChipSelectLayout(c.words, answered);
        EXPECT_EQ(layout.configuration, c.configuration) << c.what;
        std::vector<std::pair<std::string, uint32_t>> entries;
        for (const DetectedMemory& entry : layout.entries)
            entries.emplace_back(entry.name, entry.base);
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

TEST(MemoryDetection, SizeCodes) {
    // The code is the base-2 logarithm rounded up and held between 10 and 26: 0x800000 gives 23,
    // one word more gives 24, and 2 to the power of 27 is cut to 26.
    const std::pair<uint64_t, int> cases[] = {
        {0, 10}, {2, 10}, {3, 10}, {0x401, 11}, {0x800000, 23}, {0x800001, 24}, {uint64_t{1} << 27, 26}};
    for (const auto& [words, code] : cases)
        EXPECT_EQ(MemorySizeCode(words), code) << words;
    // NAND parts by KiB: 19 below 2 MiB, then one more per doubling.
    const std::pair<uint64_t, int> nand[] = {{0, 19}, {2047, 19}, {2048, 20}, {4095, 20}, {4096, 21}, {131072, 26}};
    // Here the logarithm is rounded down: 4095 KiB still gives 20, and 4096 KiB gives 21.
    for (const auto& [kib, code] : nand)
        EXPECT_EQ(NandSizeCode(kib), code) << kib;
}

TEST(MemoryDetection, ListAndMenuTexts) {
    FlashManufacturer amd{{"AMD", "Spansion"}};
    FlashDeviceEntry a, b;
    a.manufacturer = &amd;
    a.name = "S29GL064";
    b.manufacturer = &amd;
    b.name = "S29AL016B";
    // With the flag set, a device already in the list is not added again, even under another name
    // and base, so WCS0.1 is dropped and WCS0 stays.
    DetectedMemoryList unique(true);
    unique.Add("WCS0", 0, &a);
    unique.Add("WCS0.1", 0x40000, &a);
    unique.Add("WCS1", 0x10000000, &b);
    ASSERT_EQ(unique.Size(), 2u);
    // Of the manufacturer's two names the text shows the first.
    EXPECT_EQ(DetectedMemoryMenuText(unique.Entries()[0]), "WCS0[0000:0000]: AMD:S29GL064");
    EXPECT_EQ(DetectedMemoryMenuText(unique.Entries()[1]), "WCS1[1000:0000]: AMD:S29AL016B");
    // Without the flag the same device may appear once for each place where it answered.
    DetectedMemoryList all;
    all.Add("WCS0", 0, &a);
    all.Add("WCS0.1", 0xC0000, &a);
    ASSERT_EQ(all.Size(), 2u);
    // The base 0xC0000 splits into 000C and 0000.
    EXPECT_EQ(DetectedMemoryMenuText(all.Entries()[1]), "WCS0.1[000C:0000]: AMD:S29GL064");
}

} // namespace
} // namespace qor
