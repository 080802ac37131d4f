// A parallel NOR flash family as its description gives it: manufacturer, command mask, the
// devices with their ids and sector layouts, and the command tables that erase and program.
#pragma once
#include "programmer/TdfFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor {

// A device id (or a CFI word, DriverWord::Cfi...) and up to four identification words that must
// also match, by index.
struct TdfIdSpec {
    int64_t id = 0;
    std::vector<std::pair<uint32_t, uint32_t>> checks;
};

struct TdfDevice {
    TdfIdSpec id;
    int64_t layout = 0;               // a CFI word, or 0 for the sector list
    std::vector<uint64_t> boundaries; // sector boundaries in words, the last one the end
    std::string name;
};

// One address/data pair of a command table; option words mark the current address, the data
// block, the data word and the counts.
struct TdfCommand {
    int64_t address = 0;
    int64_t data = 0;
};

struct TdfDrv {
    uint32_t manufacturerId = 0;
    std::vector<std::string> manufacturerNames; // the first is the name
    uint32_t maskCmd = 0;
    uint32_t timeSector = 0;
    std::vector<TdfDevice> devices; // [Device] first, then [PARTS] in file order
    std::vector<std::pair<uint32_t, uint32_t>> cfiMatch;
    uint32_t statusType = 0; // 0 polling, 1 status register
    uint32_t errorMask = 0;
    std::vector<TdfCommand> readArray, unlockSector, sectorErase, wordWrite, pageWrite, clearStatus;
    bool hasWordWrite = false;
    bool hasPageWrite = false;
};

// Reads a parallel flash description; false with its messages added to `messages`. A POLLING
// status without error bits is taken with the bits 0x28 and a line in `warnings`.
bool ParseParallelFlashDescription(const TdfFile& file, TdfDrv& drv, std::string& messages, std::string& warnings);

} // namespace qor
