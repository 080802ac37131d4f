/*
 * Builds the device lists while descriptions are read and searches them afterwards. Names are
 * inserted at their sorted place by a linear walk, and the Add methods hand out pointers into the
 * lists. Those are `std::list`s, so a pointer stays good while further elements are inserted,
 * until `FreeLists`.
 */
#include "programmer/FlashDeviceCatalog.h"

#include "common/TextHelpers.h"

namespace qor {
namespace {

const char* DuplicatePrefix(int kind) {
    switch (kind) {
    case FlashDeviceKind::Serial:
        return "SPI: ";
    case FlashDeviceKind::Qspi:
        return "QSPI: ";
    default:
        return "";
    }
}

} // namespace

const std::string* FlashDeviceCatalog::AddFile(std::string_view name) {
    auto it = files_.begin();
    // The walk ends at the first name not less than the new one, which is both the insertion place
    // and the one spot where an equal name can be.
    while (it != files_.end() && StrCompareNoCase(*it, name) < 0)
        ++it;
    if (it != files_.end() && StrEqualNoCase(*it, name))
        return &*it;
    return &*files_.emplace(it, name);
}

FlashManufacturer* FlashDeviceCatalog::AddManufacturer(const std::vector<std::string>& aliases) {
    // `aliases` must hold at least one name; `front` of an empty vector is undefined.
    const std::string& first = aliases.front();
    auto it = manufacturers_.begin();
    while (it != manufacturers_.end() && StrCompareNoCase(it->Name(), first) < 0)
        ++it;
    if (it != manufacturers_.end() && StrEqualNoCase(it->Name(), first))
        return &*it;
    return &*manufacturers_.insert(it, FlashManufacturer{aliases});
}

const TdfDrv* FlashDeviceCatalog::AddDescription(TdfDrv drv) {
    descriptions_.push_back(std::move(drv));
    return &descriptions_.back();
}

const FlashDeviceEntry* FlashDeviceCatalog::AddEntry(FlashDeviceEntry entry, std::string& warnings) {
    for (FlashDeviceEntry& other : entries_) {
        if (other.manufacturer == entry.manufacturer && StrEqualNoCase(other.name, entry.name)) {
            // A third definition meets the first one already marked, so it gets the mark without
            // another warning line. The file named is that of the earlier entry.
            if (!other.duplicate)
                warnings += std::string(DuplicatePrefix(entry.kind)) + "Multiple driver definition for " +
                            entry.manufacturer->Name() + ":" + entry.name + " (" + *other.file + ")\r\n";
            other.duplicate = entry.duplicate = true;
            break;
        }
    }
    auto it = entries_.begin();
    while (it != entries_.end() && StrCompareNoCase(it->name, entry.name) <= 0)
        ++it;
    return &*entries_.insert(it, std::move(entry));
}

void FlashDeviceCatalog::FreeLists() {
    // Entries point into the other lists, so they go first; pointers handed out earlier are
    // invalid afterwards.
    entries_.clear();
    descriptions_.clear();
    manufacturers_.clear();
    files_.clear();
}

bool DeviceNameMatches(std::string_view pattern, std::string_view name) {
    const bool open = !pattern.empty() && pattern.back() == '*';
    if (open)
        pattern.remove_suffix(1);
    // An open pattern needs a longer name: "AB*" takes "AB1" but not "AB".
    if (open ? name.size() <= pattern.size() : name.size() != pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '*' && AsciiToUpper(pattern[i]) != AsciiToUpper(name[i]))
            return false;
    }
    return true;
}

ParallelDeviceMatch FlashDeviceCatalog::FindParallelDevice(std::string_view text) const {
    const size_t colon = text.find(':');
    const std::string_view manufacturer = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
    const std::string_view device = colon == std::string_view::npos ? text : text.substr(colon + 1);
    for (const TdfDrv& drv : descriptions_) {
        // The manufacturer is compared with the first alias alone, unlike in `FindQspiDevice`.
        if (colon != std::string_view::npos && !StrEqualNoCase(drv.manufacturerNames.front(), manufacturer))
            continue;
        for (size_t i = 0; i < drv.devices.size(); ++i) {
            if (DeviceNameMatches(device, drv.devices[i].name))
                return {&drv, i};
        }
    }
    return {};
}

const FlashDeviceEntry* FlashDeviceCatalog::FindQspiDevice(std::string_view text) const {
    const size_t colon = text.find(':');
    // Without a colon the whole text serves as both parts, so the device's name must also be an
    // alias of its manufacturer.
    const std::string_view manufacturer = colon == std::string_view::npos ? text : text.substr(0, colon);
    const std::string_view device = colon == std::string_view::npos ? text : text.substr(colon + 1);
    for (const FlashDeviceEntry& entry : entries_) {
        if (entry.kind != FlashDeviceKind::Qspi || !StrEqualNoCase(entry.name, device))
            continue;
        for (const std::string& alias : entry.manufacturer->aliases) {
            if (StrEqualNoCase(alias, manufacturer))
                return &entry;
        }
    }
    return nullptr;
}

const FlashDeviceEntry* FlashDeviceCatalog::FindQspiDeviceById(uint32_t identification,
                                                               const std::array<uint8_t, 8>& idBytes) const {
    for (const FlashDeviceEntry& entry : entries_) {
        if (entry.kind != FlashDeviceKind::Qspi || entry.qspi.manufacturerId < 0)
            continue;
        // Manufacturer 0x12 and device 0x3456 make 0x123456; a negative manufacturer id keeps an
        // entry out of this search.
        if (((static_cast<uint32_t>(entry.qspi.manufacturerId) << 16) | entry.qspi.deviceId) != identification)
            continue;
        bool holds = true;
        for (const QspiIdCheck& check : entry.qspi.idChecks) {
            const uint32_t byte = idBytes[static_cast<size_t>(check.index)];
            // A negative bit compares the whole byte, otherwise the single bit: byte 0x24 with bit
            // 5 gives 1. The index must lie within the eight bytes. An entry without checks
            // matches by its ids alone.
            const uint32_t seen = check.bit < 0 ? byte : (byte >> check.bit) & 1;
            holds = holds && seen == check.value;
        }
        if (holds)
            return &entry;
    }
    return nullptr;
}

} // namespace qor
