// Every flash device the descriptions of the driver folder name: the parallel descriptions, the
// files read, the manufacturers with their aliases, and one entry per device name sorted without
// regard to case. Entries point to their file and manufacturer, which the catalogue owns.
#pragma once
#include "programmer/QspiDeviceParams.h"
#include "programmer/TdfDrv.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FlashDriverIf;

namespace FlashDeviceKind {
inline constexpr int Parallel = 0;
inline constexpr int Serial = 1;
inline constexpr int Qspi = 2;
inline constexpr int Nand = 3;
} // namespace FlashDeviceKind

struct FlashManufacturer {
    std::vector<std::string> aliases; // the first is the name
    bool hasParallel = false;
    bool hasSerial = false;
    bool hasQspi = false;
    const std::string& Name() const { return aliases.front(); }
};

namespace SerialDeviceType {
inline constexpr int Eeprom = 1;
inline constexpr int BasicDataFlash = 2;
inline constexpr int DataFlash = 3;
} // namespace SerialDeviceType

struct SerialDeviceParams {
    uint64_t deviceSize = 0; // bytes
    uint32_t addressBytes = 0;
    uint32_t pageSize = 0; // bytes
    uint32_t deviceId = 0; // 0: none
    bool slow = false;
    int type = 0;
};

struct FlashDeviceEntry {
    const std::string* file = nullptr;
    const FlashManufacturer* manufacturer = nullptr;
    int kind = FlashDeviceKind::Parallel;
    std::string name;
    bool duplicate = false;
    const TdfDrv* parallel = nullptr; // with the index of this device in it
    size_t parallelDevice = 0;
    SerialDeviceParams serial;
    QspiDeviceParams qspi;
};

// A parallel description and one of its devices, found by name.
struct ParallelDeviceMatch {
    const TdfDrv* description = nullptr;
    size_t device = 0;
};

class FlashDeviceCatalog {
public:
    // Remembers a file name (once, sorted without regard to case) and answers the stored name.
    const std::string* AddFile(std::string_view name);
    // The manufacturer whose first alias equals the first of `aliases` (ignoring case), made when
    // there is none; a manufacturer met again keeps its first alias list.
    FlashManufacturer* AddManufacturer(const std::vector<std::string>& aliases);
    // Keeps a parallel description (in the order read) and answers it.
    const TdfDrv* AddDescription(TdfDrv drv);
    // Enters a device by its name, after the entries of an equal name: of two definitions the one
    // read first is found first. A name already there under the same manufacturer marks both as
    // duplicates and adds one line to `warnings`.
    const FlashDeviceEntry* AddEntry(FlashDeviceEntry entry, std::string& warnings);
    void FreeLists();

    const std::list<FlashDeviceEntry>& Entries() const { return entries_; }
    const std::list<std::string>& Files() const { return files_; }
    const std::list<FlashManufacturer>& Manufacturers() const { return manufacturers_; }
    const std::list<TdfDrv>& Descriptions() const { return descriptions_; }

    // "Manufacturer:Device" or "Device": the first description (in the order read) of that
    // manufacturer with a device of that name; '*' in the name stands for one character, at its
    // end for one or more.
    ParallelDeviceMatch FindParallelDevice(std::string_view text) const;
    // "Manufacturer:Device" (any alias) or one text that is both an alias and the name.
    const FlashDeviceEntry* FindQspiDevice(std::string_view text) const;
    // The first QSPI entry whose manufacturer id << 16 | ID equals `identification` and whose
    // further id checks hold for `idBytes`.
    const FlashDeviceEntry* FindQspiDeviceById(uint32_t identification, const std::array<uint8_t, 8>& idBytes) const;
    // Reads the parallel part's identification once at the window's current address (leaving
    // the identification word in the context) and answers the entry of the device it shows: the
    // first description whose identified device has the manufacturer and device id read, unless
    // a later one recognises the part by its own id rather than by CFI. Null when none does or
    // the link failed.
    const FlashDeviceEntry* FindParallelDeviceById(FlashDriverIf& context) const;

private:
    std::list<TdfDrv> descriptions_;
    std::list<std::string> files_;
    std::list<FlashManufacturer> manufacturers_;
    std::list<FlashDeviceEntry> entries_;
};

// The name matches the requested pattern ('*' one character, a final '*' one or more; letters
// without regard to case).
bool DeviceNameMatches(std::string_view pattern, std::string_view name);

} // namespace qor
