/*
 * Reads parsed device-list files into the flash-device catalogue, one reader for serial memories
 * and one for QSPI flash. The first section describes the list and its manufacturer, and the later
 * ones each describe a device or, in QSPI lists, a named configuration. Each device is read into a
 * fresh entry through a DeviceReader, and only an entry without a failure reaches the catalogue,
 * so one bad section does not stop the rest. Errors and warnings are appended to separate texts.
 */
#include "programmer/TdfDeviceLists.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "programmer/DriverOption.h"

#include <map>

namespace qor {
namespace {

// The reach of three address bytes (2^24); larger devices get other defaults below.
constexpr uint64_t SixteenMiB = 16u << 20;
constexpr size_t MaxListedIdChecks = 8;

// Splits the names at "|" and trims them. The result is never empty: when there is no first name,
// `fallback` is put in front, and a blank first name stays behind it.
std::vector<std::string> ManufacturerAliases(const TdfSection& list, const char* fallback) {
    std::optional<std::string> names = list.Value("ManufacturerNames");
    if (!names)
        names = list.Value("Manufacturer");
    std::vector<std::string> aliases;
    SplitAtChars(names.value_or(fallback), "|", aliases);
    for (std::string& alias : aliases)
        alias = std::string(TrimDriverText(alias));
    if (aliases.empty() || aliases.front().empty())
        aliases.insert(aliases.begin(), fallback);
    return aliases;
}

// A device section being read: the first failure is its message, and the device is skipped.
class DeviceReader {
public:
    // Keeps references only, so the section and the message text must outlive the reader.
    DeviceReader(const TdfSection& section, std::string& messages) : section_(section), messages_(messages) {}

    bool Failed() const { return failed_; }
    void Fail(const std::string& text) {
        // Later failures of the same device are dropped, which keeps it to one message line.
        if (!failed_)
            messages_ += section_.name + text + "\r\n";
        failed_ = true;
    }
    // A number key that may be left out; a value that is not a number (a signed one included)
    // fails the device rather than passing for the default.
    uint32_t Optional(const char* key, uint32_t fallback) {
        const std::optional<std::string> text = section_.Value(key);
        if (!text)
            return fallback;
        const std::optional<int64_t> value = ParseDriverOption(*text);
        if (!value || *value < 0) {
            Fail(std::string(": Invalid ") + key + " " + *text);
            // The fallback lets the caller carry on reading; it has to ask Failed() before it
            // relies on the values.
            return fallback;
        }
        return static_cast<uint32_t>(*value);
    }

private:
    const TdfSection& section_;
    std::string& messages_;
    bool failed_ = false;
};

// Returns at the first bad key with the fields before it already filled in, so the caller must
// discard `device` once the reader has failed.
void ReadSerialDevice(const TdfSection& section, uint32_t manufacturerId, SerialDeviceParams& device,
                      DeviceReader& reader) {
    const std::optional<std::string> size = section.Value("DeviceSize");
    if (!size) {
        reader.Fail(": Missing DeviceSize");
        return;
    }
    const std::optional<uint64_t> bits = ParseDriverSize(*size);
    // The size is given in bits and kept in bytes: 4194304 bits become 524288 bytes. Anything
    // under 8 bits would become zero bytes and is refused.
    if (!bits || *bits / 8 == 0) {
        reader.Fail(": Invalid DeviceSize " + *size);
        return;
    }
    device.deviceSize = *bits / 8;
    // A missing key is treated as empty text and goes through the same check as a written value;
    // PageSize below works alike.
    const std::string addressBytes = section.Value("AddressBytes").value_or("");
    const std::optional<int64_t> address = ParseDriverOption(addressBytes);
    if (!address || *address < 1) {
        reader.Fail(": Invalid AddressBytes " + addressBytes);
        return;
    }
    device.addressBytes = static_cast<uint32_t>(*address);
    const std::string pageSize = section.Value("PageSize").value_or("");
    const std::optional<int64_t> page = ParseDriverOption(pageSize);
    if (!page || *page < 1) {
        reader.Fail(": Invalid PageSize " + pageSize);
        return;
    }
    device.pageSize = static_cast<uint32_t>(*page);
    const std::optional<std::string> type = section.Value("Type");
    if (!type) {
        reader.Fail(": Missing Type!");
        return;
    }
    if (StrEqualNoCase(*type, "EEPROM"))
        device.type = SerialDeviceType::Eeprom;
    else if (StrEqualNoCase(*type, "BASIC_DATAFLASH"))
        device.type = SerialDeviceType::BasicDataFlash;
    else if (StrEqualNoCase(*type, "DATAFLASH"))
        device.type = SerialDeviceType::DataFlash;
    else {
        reader.Fail(": Invalid Type " + *type);
        return;
    }
    const uint32_t id = reader.Optional("DeviceID", 0);
    // An id that fits in one byte gets the manufacturer's low byte above it: 0x24 with
    // manufacturer 0x1F becomes 0x1F24. An id with any of bits 8-15 set is taken as complete, and
    // 0 stays 0, so a device without an id does not end up with the manufacturer's byte alone.
    device.deviceId = id != 0 && (id & 0xFF00) == 0 ? id | ((manufacturerId & 0xFF) << 8) : id;
    device.slow = reader.Optional("Slow", 0) > 0;
}

// "index[.bit]:value", comma-separated.
bool ParseIdChecks(const std::string& text, std::vector<QspiIdCheck>& checks) {
    // "4.1:1" asks that bit 1 of id byte 4 be 1; without the ".1" the whole byte is compared. On a
    // bad item the checks before it stay in the list, so the caller has to drop the device.
    const std::vector<std::string> items = SplitDriverList(text);
    if (items.size() > MaxListedIdChecks)
        return false;
    for (const std::string& item : items) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            return false;
        const std::string place = item.substr(0, colon);
        const size_t dot = place.find('.');
        QspiIdCheck check;
        const std::string index = place.substr(0, dot);
        // Exactly one digit from 0 to 7, which rules out an empty index, a sign and spaces; the
        // bit number is held to the same form.
        if (index.size() != 1 || index[0] < '0' || index[0] > '7')
            return false;
        check.index = index[0] - '0';
        if (dot != std::string::npos) {
            const std::string bit = place.substr(dot + 1);
            if (bit.size() != 1 || bit[0] < '0' || bit[0] > '7')
                return false;
            check.bit = bit[0] - '0';
        }
        const int32_t value = DecodeValue(TrimDriverText(item.substr(colon + 1)));
        // A negative bit means that a whole byte is compared, with values up to 255; a single bit
        // can only be 0 or 1.
        if (value < 0 || value >= (check.bit < 0 ? 256 : 2))
            return false;
        check.value = static_cast<uint32_t>(value);
        checks.push_back(check);
    }
    return true;
}

bool ParseOptions(const std::string& text, uint32_t& options) {
    static const std::pair<const char*, uint32_t> names[] = {
        {"MicronFlagStatus", QspiOption::MicronFlagStatus}, {"ConfigAlways", QspiOption::ConfigAlways},
        {"ExtendedSPI", QspiOption::ExtendedSpi},           {"ExtendedAddress", QspiOption::ExtendedAddress},
        {"DataFlashStatus", QspiOption::DataFlashStatus},
    };
    // Bits are added to what `options` already holds. An unknown name ends the reading with the
    // earlier bits set, and the caller then fails the device.
    for (const std::string& item : SplitDriverList(text)) {
        bool known = false;
        for (const auto& [name, bit] : names) {
            if (StrEqualNoCase(item, name)) {
                options |= bit;
                known = true;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

using Configurations = std::vector<QspiConfiguration>;

void ReadConfiguration(const TdfSection& section, Configurations& configurations, std::string& messages) {
    QspiConfiguration config;
    // Cuts off the seven characters of "CONFIG.", so "CONFIG.Quad" is stored as "Quad". The caller
    // has checked the prefix, without which a shorter name would make substr throw.
    config.name = section.name.substr(7);
    std::string found;
    bool ok = ParseQspiScript(section.Value("CfgRead").value_or(""), config.read, found);
    // `ok` stands last so that this part is parsed even after a failure in the one before; the
    // same holds for Configure.
    ok = ParseQspiScript(section.Value("CfgWrite").value_or(""), config.write, found) && ok;
    if (const std::optional<std::string> configure = section.Value("Configure"))
        ok = ParseQspiBitAssignments(*configure, config.mask, config.value, found) && ok;
    // A rejected configuration is not stored, so a device that names it fails later as not found.
    if (!ok) {
        messages += section.name + ": " + found;
        return;
    }
    configurations.push_back(std::move(config));
}

// Checks the geometry and the id first, then reads the numbers with their defaults, and last
// resolves what depends on them or on the configurations. Each failure returns at once with
// `device` half filled, which the caller discards.
void ReadQspiDevice(const TdfSection& section, const Configurations& configurations, QspiDeviceParams& device,
                    DeviceReader& reader, std::string& warnings) {
    if (const std::optional<std::string> unit = section.Value("EraseUnit")) {
        if (StrEqualNoCase(*unit, "SPANSION_ERASE_UNIT")) {
            // Zero marks a device without one fixed erase unit and switches off the sector check
            // below.
            device.eraseUnit = 0;
        } else if (const std::optional<uint64_t> bytes = ParseDriverSize(*unit)) {
            // Taken as parsed, without the division by 8 that DeviceSize gets.
            device.eraseUnit = *bytes;
        } else {
            return reader.Fail(": Invalid Erase Unit!");
        }
    }
    if (section.Find("Address"))
        return reader.Fail(": Address Table not supported (Uniform Addressing)!");
    // A missing or unreadable size becomes 0 and is caught by the check that follows.
    const std::optional<uint64_t> bits = ParseDriverSize(section.Value("DeviceSize").value_or(""));
    device.deviceSize = bits.value_or(0) / 8;
    // The size must be a whole number of KiB and of erase units: 16 MiB with units of 64 KiB gives
    // 256 sectors. Testing the unit for zero first also keeps the remainder from dividing by zero.
    if (device.deviceSize == 0 || device.deviceSize % 1024 != 0 ||
        (device.eraseUnit != 0 && device.deviceSize % device.eraseUnit != 0))
        return reader.Fail(": Device/Sector Size Mismatch!");
    // The key only has to be there; its value is not looked at.
    if (!section.Find("Type"))
        return reader.Fail(": Missing Type!");
    const std::optional<std::string> id = section.Value("ID");
    if (!id)
        return reader.Fail(": Missing ID!");
    const std::optional<int64_t> idValue = ParseDriverOption(*id);
    if (!idValue || *idValue < 0 || *idValue > 0xFFFF)
        return reader.Fail(": Invalid ID " + *id);
    device.deviceId = static_cast<uint32_t>(*idValue);
    // Exactly 16 MiB still counts as small. A 32 MiB device defaults to four address bytes and to
    // erase command 0xDC, a smaller one to three and 0xD8; a key in the section overrides each
    // default on its own.
    const bool large = device.deviceSize > SixteenMiB;
    device.pageSize = reader.Optional("PageSize", 256);
    device.csHigh = reader.Optional("CsHigh", 40);
    device.eraseSector = reader.Optional("EraseSector", large ? 0xDC : 0xD8);
    device.addressBytes = reader.Optional("AddressBytes", large ? 4 : 3);
    device.quadIoRead = reader.Optional("QuadIoRead", large ? 0xEC : 0xEB);
    device.quadMaxMHz = reader.Optional("QuadMaxMHz", 50);
    device.quadDummyRead = reader.Optional("QuadDummyRead", 6);
    device.singleMaxMHz = reader.Optional("SingleMaxMHz", 25);
    device.singleDummyRead = reader.Optional("SingleDummyRead", 0);
    device.singleRead = reader.Optional("SingleRead", large ? 0x13 : 0x03);
    device.pageProgram = reader.Optional("PageProgram", large ? 0x12 : 0x02);
    device.statusErrorMask = reader.Optional("StatusErrorMask", 0);
    // Several numbers may have been bad, but only the first was reported. The fallbacks put in
    // their place must not be processed further.
    if (reader.Failed())
        return;
    // Pairs each dummy cycle count with the field for its encoded form, so both go through the
    // same translation; a count that has no code fails the device.
    for (auto [count, code] : {std::pair{device.quadDummyRead, &device.quadDummyCode},
                               std::pair{device.singleDummyRead, &device.singleDummyCode}}) {
        const std::optional<uint32_t> encoded = QspiDummyCode(count);
        if (!encoded)
            return reader.Fail(": Incompatible Dummy Cycle Count " + std::to_string(count) + "!");
        *code = *encoded;
    }
    if (section.Find("FastRead"))
        warnings += section.name + ": Deprecated parameter FastRead ignored!\r\n";
    if (const std::optional<std::string> checks = section.Value("ExtendedId");
        checks && !ParseIdChecks(*checks, device.idChecks))
        return reader.Fail(": Invalid Options: " + *checks);
    // "Option" is consulted only when "Options" is absent; the two are not merged.
    std::optional<std::string> options = section.Value("Options");
    if (!options)
        options = section.Value("Option");
    if (options && !ParseOptions(*options, device.options))
        return reader.Fail(": Invalid Options: " + *options);
    // True when the key is absent, which leaves the slot unset, or when the name was found. The
    // configuration is copied into the device, since the list lives only as long as the reading of
    // the file.
    auto configuration = [&](const char* key, std::optional<QspiConfiguration>& slot) {
        const std::optional<std::string> name = section.Value(key);
        if (!name)
            return true;
        // Holds only configurations read so far, so a CONFIG section has to stand before the
        // devices that name it.
        for (const QspiConfiguration& config : configurations) {
            if (StrEqualNoCase(config.name, *name)) {
                slot = config;
                return true;
            }
        }
        reader.Fail(": Configuration not found: " + *name);
        return false;
    };
    if (!configuration("SingleConfig", device.singleConfig) || !configuration("Config_Always", device.alwaysConfig) ||
        !configuration("Config", device.config))
        return;
    // Naming a Config_Always configuration sets the option even if the section's Options do not
    // list it.
    if (device.alwaysConfig)
        device.options |= QspiOption::ConfigAlways;
}

} // namespace

void ReadSerialDeviceList(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                          std::string& messages, std::string& warnings) {
    // The file must have at least one section; the caller has to make sure of that.
    const TdfSection& list = file.sections.front();
    FlashManufacturer* manufacturer = nullptr;
    const std::optional<int64_t> id = ParseDriverOption(list.Value("Id").value_or(""));
    // Without a positive Id the number is 0, and one-byte device ids then stay as they are.
    const uint32_t manufacturerId = id && *id > 0 ? static_cast<uint32_t>(*id) : 0;
    for (size_t i = 1; i < file.sections.size(); ++i) {
        const TdfSection& section = file.sections[i];
        FlashDeviceEntry entry;
        DeviceReader reader(section, messages);
        ReadSerialDevice(section, manufacturerId, entry.serial, reader);
        if (reader.Failed())
            continue;
        // Added with the first device that reads well, so a list of nothing but bad devices leaves
        // no empty manufacturer behind. The pointer is then reused for the whole file and has to
        // stay valid while entries are added.
        if (!manufacturer)
            manufacturer = catalog.AddManufacturer(ManufacturerAliases(list, "Serial"));
        manufacturer->hasSerial = true;
        // The pointer is stored, not the text, so the name must live as long as the entry.
        entry.file = fileName;
        entry.manufacturer = manufacturer;
        entry.kind = FlashDeviceKind::Serial;
        entry.name = section.name;
        catalog.AddEntry(std::move(entry), warnings);
    }
}

void ReadQspiDeviceList(FlashDeviceCatalog& catalog, const TdfFile& file, const std::string* fileName,
                        std::string& messages, std::string& warnings) {
    const TdfSection& list = file.sections.front();
    FlashManufacturer* manufacturer = nullptr;
    const std::optional<int64_t> id = ParseDriverOption(list.Value("ID").value_or(""));
    // Grows while the sections are read in file order and is shared by the devices that follow.
    Configurations configurations;
    for (size_t i = 1; i < file.sections.size(); ++i) {
        const TdfSection& section = file.sections[i];
        if (HasPrefixNoCase(section.name, "CONFIG.")) {
            ReadConfiguration(section, configurations, messages);
            continue;
        }
        FlashDeviceEntry entry;
        // Here 0 is a valid id, so -1 stands for a missing, unreadable or negative one.
        entry.qspi.manufacturerId = id && *id >= 0 ? *id : -1;
        DeviceReader reader(section, messages);
        ReadQspiDevice(section, configurations, entry.qspi, reader, warnings);
        if (reader.Failed())
            continue;
        if (!manufacturer)
            manufacturer = catalog.AddManufacturer(ManufacturerAliases(list, "QSPI"));
        manufacturer->hasQspi = true;
        entry.file = fileName;
        entry.manufacturer = manufacturer;
        entry.kind = FlashDeviceKind::Qspi;
        // The section's own name comes first, then the extra ones: section "A" with Names "B,C"
        // gives three entries with the same parameters.
        std::vector<std::string> names = {section.name};
        if (const std::optional<std::string> more = section.Value("Names")) {
            for (const std::string& name : SplitDriverList(*more)) {
                if (!name.empty())
                    names.push_back(name);
            }
        }
        for (const std::string& name : names) {
            // Copied for each name, because AddEntry is handed the entry by move and the next name
            // needs it whole.
            FlashDeviceEntry named = entry;
            named.name = name;
            catalog.AddEntry(std::move(named), warnings);
        }
    }
}

} // namespace qor
