// The external memories a detection found: where each device starts in the link's word address
// space, its catalogue entry and the label of its port ("WCS0", "WCS0.1", "QSPI", "DevB" ...),
// and the texts of the menu that lets the user pick one of them. Also the rules that turn what
// answered into the chip's memory configuration: the size code of a device and the B7x0
// chip-select layout.
#pragma once
#include "programmer/FlashDeviceCatalog.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

struct DetectedMemory {
    std::string name; // the port label
    uint32_t base = 0;
    const FlashDeviceEntry* device = nullptr;
};

class DetectedMemoryList {
public:
    // With `unique`, a device already in the list is not added again.
    explicit DetectedMemoryList(bool unique = false) : unique_(unique) {}

    void Add(std::string name, uint32_t base, const FlashDeviceEntry* device);
    const std::vector<DetectedMemory>& Entries() const { return entries_; }
    size_t Size() const { return entries_.size(); }

private:
    bool unique_;
    std::vector<DetectedMemory> entries_;
};

// The menu item of an entry: "WCS0.1[0004:0000]: AMD:S29GL064".
std::string DetectedMemoryMenuText(const DetectedMemory& memory);
// The grayed first item of the choice menu.
inline constexpr const char* DetectedMemoryMenuTitle = "Select Device:";

// The memory-size code of a device of `words` words: 10 up to 2 words, else the smallest w with
// 2^w >= words, kept within 10..26.
int MemorySizeCode(uint64_t words);

// The memory-size code of an ONFI NAND part of `kib` KiB: 19 below 2048 KiB, else
// 20 + floor(log2(kib / 2048)).
int NandSizeCode(uint64_t kib);

// The B7x0's chip selects 1 to 3 after a device of `words` words answered on chip select 0:
// the chip-select configuration and the ports that answered with their bases.
struct ChipSelectLayout {
    // Nothing: leave the configuration as it is.
    std::optional<int> configuration;
    std::vector<DetectedMemory> entries;
};
// `answered[i]` for chip select i + 1. A device on chip select 3 without one on chip select 1
// is configured and listed as if there were one, so it is not lost.
ChipSelectLayout B7x0ChipSelectLayout(uint64_t words, const std::array<const FlashDeviceEntry*, 3>& answered);

} // namespace qor
