// The dialog's choices: memory type, manufacturer and device from the driver folder's catalogue,
// and the programming destinations the chip family and the chosen device allow.
#include "programmer/ProgrammerModel.h"

#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "debug/link/MSComm.h"
#include "programmer/BoardPinList.h"
#include "programmer/FlashIf.h"

#include <filesystem>

namespace qor {
namespace {

// The part after ':' of "Manufacturer:Device", or the whole text.
std::string DevicePart(const std::string& text) {
    // Only the first colon splits: "M:D:1" gives "D:1".
    const size_t colon = text.find(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

// One non-zero field is enough. An entry with all of them zero counts as having no parameters, and
// FillDestinations then offers no serial destination for it.
bool SerialParamsSet(const SerialDeviceParams& p) {
    return p.deviceSize != 0 || p.addressBytes != 0 || p.pageSize != 0 || p.deviceId != 0 || p.type != 0;
}

} // namespace

// profile_ is copied from inputs_, not from the parameter, which has been moved from by then. This
// relies on inputs_ being declared before profile_ in the class, since members are initialised in
// that order.
ProgrammerModel::ProgrammerModel(ProgrammerInputs inputs, SettingsStore& settings, TimerHostIf& timers)
    : inputs_(std::move(inputs)), settings_(settings), timers_(timers), profile_(inputs_.profile) {}

// Stops the timer even if Close was not called, so that no tick is delivered to a destroyed model.
ProgrammerModel::~ProgrammerModel() {
    timers_.KillTimer(this, ReconnectTimer);
}

// Without a view the question is answered by DismissAnswer, so the rules run headless without
// waiting for a user.
int ProgrammerModel::Box(std::string_view text, std::string_view caption, PromptButtons buttons) {
    return view_ ? view_->MessageBox(text, caption, buttons) : DismissAnswer(buttons);
}

void ProgrammerModel::StoreSetting(const char* name, const std::string& value) {
    settings_.SetString(ProgrammerSection, name, value);
}

void ProgrammerModel::Open() {
    // Pins taken from a board are not written back by Close, so the ones stored in the settings
    // survive for sessions without a board.
    if (const BoardDefinition* board = inputs_.board) {
        serialEnable_ = FormatPinList(board->serialEnablePins);
        serialDisable_ = FormatPinList(board->serialDisablePins);
    } else {
        serialEnable_ = settings_.GetString(ProgrammerSection, "SerialEnable", "DFCS");
        serialDisable_ = settings_.GetString(ProgrammerSection, "SerialDisable", "");
    }
    const int family = profile_.Cpu().familyCode;
    type_ = ProgrammerMemory::Parallel;
    // The first match wins: the profile's memory kind, then a board's mpQspiDevice, then its
    // serial enable pins. A board that names both of the last two therefore opens as Qspi, and
    // with no match the type stays Parallel.
    if (family == FamilyCodeCxxx) {
        if (profile_.kindB == MemoryKind::QspiNor)
            type_ = ProgrammerMemory::Qspi;
        else if (profile_.kindB == MemoryKind::Nand)
            type_ = ProgrammerMemory::Nand;
        else if (inputs_.board && !inputs_.board->mpQspiDevice.empty())
            type_ = ProgrammerMemory::Qspi;
        else if (inputs_.board && !inputs_.board->serialEnablePins.empty())
            type_ = ProgrammerMemory::Serial;
    } else if (family == FamilyCodeB630) {
        // TypeEnabled refuses Parallel, Serial and Ram on this family, so none of them may be
        // selected at the start.
        type_ = ProgrammerMemory::None;
    }
    // Has to come before the image is loaded: it fills the destinations and the first-row indexes
    // from which LoadImage picks its default.
    ApplyType();
    initialised_ = true;
    startHigh_ = startLow_ = "0000";
    // The project's image is offered when it exists; before the first build there is none, and
    // that is no error to show.
    std::error_code missing;
    // With the error code passed in, a path that cannot be examined gives false instead of
    // throwing.
    if (!inputs_.initialFile.empty() && std::filesystem::is_regular_file(inputs_.initialFile, missing) &&
        LoadImage(inputs_.initialFile))
        ApplyDestination();
    // Runs ApplyDestination again, which for an MpQspi destination puts the port bits back into
    // the start address that was reset to "0000" above.
    FillDestinations();
}

void ProgrammerModel::Close() {
    if (!inputs_.board) {
        StoreSetting("SerialEnable", serialEnable_);
        StoreSetting("SerialDisable", serialDisable_);
    }
    timers_.KillTimer(this, ReconnectTimer);
    // The flag lets the session be ended at most once for each Open, even when Close is called
    // twice.
    if (initialised_ && inputs_.link)
        inputs_.link->EndSession(false);
    initialised_ = false;
}

// Qspi and Nand depend on the chip; the other types are visible on every chip. None lies below the
// range and is never visible.
bool ProgrammerModel::TypeVisible(int type) const {
    if (type == ProgrammerMemory::Qspi || type == ProgrammerMemory::Nand)
        return profile_.IsCxxx();
    return type >= ProgrammerMemory::Parallel && type <= ProgrammerMemory::Last;
}

// Takes further types away by chip family; what is left must also be visible, so a hidden type can
// never be enabled.
bool ProgrammerModel::TypeEnabled(int type) const {
    const int family = profile_.Cpu().familyCode;
    if (family == FamilyCodeB630 && type >= ProgrammerMemory::Parallel && type <= ProgrammerMemory::Ram)
        return false;
    if (family == FamilyCodeA42x && type == ProgrammerMemory::Serial)
        return false;
    return TypeVisible(type);
}

// A type that is not enabled is ignored without a message, and the current one stays.
void ProgrammerModel::ChooseMemoryType(int type) {
    if (!TypeEnabled(type))
        return;
    type_ = type;
    ApplyType();
}

// Starts the chain that a change of type runs through: devices, then manufacturer, then
// destinations. NAND detection has to come first, because FillDestinations offers the Nand
// destination only once the driver has detected a memory.
void ProgrammerModel::ApplyType() {
    if (type_ == ProgrammerMemory::Nand)
        ShowNandInfo();
    if (!inputs_.driverFolder.empty())
        LoadDriverFolder();
    else
        FillDevices();
}

void ProgrammerModel::ShowNandInfo() {
    // Detection needs a link to the chip and a view for the flash context; if either is missing,
    // only the text is set and nothing is connected.
    if (!profile_.IsCxxx() || profile_.kindB != MemoryKind::Nand || !inputs_.link || !view_) {
        nandInfo_ = "NAND programming not available in this configuration!";
        return;
    }
    FlashIf context(*this, *view_);
    if (!context.ConnectTarget()) {
        nandInfo_ = "Unable to connect Board!";
        return;
    }
    context.Window().Attach(context);
    std::string error;
    FlashDriverNAND& nand = engine_.NandDriver();
    if (!nand.Detect(context, error)) {
        nandInfo_ = "NAND Memory not detected:\r\n" + error;
        return;
    }
    const OnfiParameters& p = nand.Parameters();
    // The first factor is widened so that the whole product is computed in 64 bits. For example,
    // 1024 blocks in 1 unit with 64 pages each make 65536 pages, and with 2048 data bytes per page
    // the size shown is 128 MBytes. Spare bytes are not counted.
    const uint64_t pages = uint64_t{p.blocksPerUnit} * p.units * p.pagesPerBlock;
    const uint64_t mib = pages * p.dataBytesPerPage / (1024 * 1024);
    nandInfo_ = "NAND Device detected: " + p.manufacturer + ":" + p.model + "\r\n" +
                (p.Bus16() ? "16 Bit Device, Size: " : "8 Bit Device, Size: ") + std::to_string(mib) + "MBytes (" +
                std::to_string(pages) + " Pages with " + std::to_string(p.dataBytesPerPage) + "+" +
                std::to_string(p.spareBytesPerPage) + " Bytes)\r\n" +
                "Maximum bootable Size in Block0: " + std::to_string(p.pagesPerBlock) + "kWords\r\n";
}

void ProgrammerModel::LoadDriverFolder() {
    // The drivers keep pointers into the catalogue: they let go of it before it is rebuilt.
    engine_.ParallelDriver() = FlashDriverTDF{};
    engine_.SerialDriver().Clear();
    engine_.QspiDriver().SelectDevice(nullptr, false, false);
    engine_.MpQspiDriver().SelectDevice(nullptr, false, true);
    engine_.Catalog().FreeLists();
    std::string errors;
    // Scan errors are only shown; the lists are still filled from whatever the catalogue holds
    // afterwards.
    if (!engine_.ScanTdfFolder(inputs_.driverFolder, errors))
        Box(errors, "Error(s) in Driver Description", PromptButtons::Ok);
    // Also needed because devices_ points to catalogue entries from before the rebuild; filling it
    // again replaces those pointers.
    FillDevices();
}

// Finds the manufacturer to preselect. A board that names its device as "M:D" gives "M"; otherwise
// the name last kept in the settings is used.
std::string ProgrammerModel::PreferredManufacturer() const {
    const char* name = type_ == ProgrammerMemory::Serial ? "ManufacturerSer"
                       : type_ == ProgrammerMemory::Qspi ? "ManufacturerQspi"
                                                         : "Manufacturer";
    std::string named;
    if (const BoardDefinition* board = inputs_.board) {
        if (type_ == ProgrammerMemory::Parallel) {
            named = board->flashDevices;
            // A parallel device may be named without its manufacturer. The catalogue is then
            // searched for the device, and the first parallel entry of that name that has a
            // manufacturer supplies it.
            if (!named.empty() && named.find(':') == std::string::npos) {
                for (const FlashDeviceEntry& entry : engine_.Catalog().Entries()) {
                    if (entry.kind == FlashDeviceKind::Parallel && StrEqualNoCase(entry.name, named) &&
                        entry.manufacturer)
                        return entry.manufacturer->Name();
                }
            }
        } else if (type_ == ProgrammerMemory::Serial) {
            named = board->serialDevice;
        } else if (type_ == ProgrammerMemory::Qspi) {
            // PreferredDevice has the same order, qspiDevice before mpQspiDevice, so that
            // manufacturer and device come from the same board entry.
            named = !board->qspiDevice.empty() ? board->qspiDevice : board->mpQspiDevice;
        }
    }
    const size_t colon = named.find(':');
    if (colon != std::string::npos)
        return named.substr(0, colon);
    // Reached without a board, and also when the board's text is empty or holds no colon.
    return settings_.GetString(ProgrammerSection, name, "");
}

// The board's device comes before the stored one. Types without a device list give an empty name.
std::string ProgrammerModel::PreferredDevice() const {
    const BoardDefinition* board = inputs_.board;
    switch (type_) {
    case ProgrammerMemory::Parallel:
        if (board && !board->flashDevices.empty())
            return DevicePart(board->flashDevices);
        return settings_.GetString(ProgrammerSection, "Device", "");
    case ProgrammerMemory::Serial:
        if (board && !board->serialDevice.empty())
            return DevicePart(board->serialDevice);
        return settings_.GetString(ProgrammerSection, "DeviceSer", "");
    case ProgrammerMemory::Qspi:
        if (board && !board->qspiDevice.empty())
            return DevicePart(board->qspiDevice);
        if (board && !board->mpQspiDevice.empty())
            return DevicePart(board->mpQspiDevice);
        return settings_.GetString(ProgrammerSection, "DeviceQspi", "");
    default:
        return {};
    }
}

void ProgrammerModel::FillDevices() {
    manufacturers_.clear();
    manufacturer_ = -1;
    const std::string preferred = PreferredManufacturer();
    for (const FlashManufacturer& m : engine_.Catalog().Manufacturers()) {
        // For Ram, Nand and None no manufacturer qualifies, so the list stays empty and the
        // selection stays -1.
        const bool has = (type_ == ProgrammerMemory::Parallel && m.hasParallel) ||
                         (type_ == ProgrammerMemory::Serial && m.hasSerial) ||
                         (type_ == ProgrammerMemory::Qspi && m.hasQspi);
        if (!has)
            continue;
        // The name is not yet appended, so the present size is the index it is about to get.
        if (StrEqualNoCase(m.Name(), preferred))
            manufacturer_ = static_cast<int>(manufacturers_.size());
        manufacturers_.push_back(m.Name());
    }
    // A preferred name that is not in the list falls back to the first manufacturer.
    if (manufacturer_ < 0 && !manufacturers_.empty())
        manufacturer_ = 0;
    ChooseManufacturer(manufacturer_);
}

// Rebuilds the device list for one manufacturer and goes on to the destinations. An index out of
// range means no manufacturer and is kept as -1.
void ProgrammerModel::ChooseManufacturer(int index) {
    manufacturer_ = index >= 0 && static_cast<size_t>(index) < manufacturers_.size() ? index : -1;
    devices_.clear();
    const std::string manufacturer = manufacturer_ >= 0 ? manufacturers_[static_cast<size_t>(manufacturer_)] : "";
    // The index check keeps an empty name from overwriting the stored choice when the list is
    // empty.
    if (type_ == ProgrammerMemory::Parallel && manufacturer_ >= 0)
        StoreSetting("Manufacturer", manufacturer);
    if (type_ == ProgrammerMemory::Qspi && manufacturer_ >= 0)
        StoreSetting("ManufacturerQspi", manufacturer);
    for (const FlashDeviceEntry& entry : engine_.Catalog().Entries()) {
        const bool ofManufacturer = entry.manufacturer && entry.manufacturer->Name() == manufacturer;
        // Serial devices are listed whatever their manufacturer; parallel and QSPI devices only
        // for the chosen one.
        if ((type_ == ProgrammerMemory::Parallel && entry.kind == FlashDeviceKind::Parallel && ofManufacturer) ||
            (type_ == ProgrammerMemory::Serial && entry.kind == FlashDeviceKind::Serial) ||
            (type_ == ProgrammerMemory::Qspi && entry.kind == FlashDeviceKind::Qspi && ofManufacturer))
            devices_.push_back(&entry);
    }
    const std::string preferred = PreferredDevice();
    // The first device is the default; the loop replaces it with the first one whose name equals
    // the preferred name, ignoring case.
    device_ = devices_.empty() ? -1 : 0;
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (StrEqualNoCase(devices_[i]->name, preferred)) {
            device_ = static_cast<int>(i);
            break;
        }
    }
    FillDestinations();
}

std::vector<std::string> ProgrammerModel::Devices() const {
    std::vector<std::string> names;
    for (const FlashDeviceEntry* entry : devices_)
        names.push_back(entry->name);
    return names;
}

const FlashDeviceEntry* ProgrammerModel::SelectedEntry() const {
    return device_ >= 0 && static_cast<size_t>(device_) < devices_.size() ? devices_[static_cast<size_t>(device_)]
                                                                          : nullptr;
}

// An index out of range is not ignored but deselects the device, and the destinations that need
// one disappear.
void ProgrammerModel::ChooseDevice(int index) {
    device_ = index >= 0 && static_cast<size_t>(index) < devices_.size() ? index : -1;
    FillDestinations();
}

// Rebuilds everything that depends on type and device: the drivers' device, the list of
// destinations, the first row of each group and the enabled operations. Each call also chooses the
// destination anew, so an earlier choice by the user is not kept.
void ProgrammerModel::FillDestinations() {
    profileText_ = FormatTargetProfile(profile_);
    if (inputs_.board)
        profileText_ += "\r\n" + inputs_.board->DescribeMemories();
    programEnabled_ = blankEnabled_ = eraseEnabled_ = false;
    // Emptied first, so that no earlier device stays selected in the driver when the new choice
    // has none.
    engine_.ParallelDriver() = FlashDriverTDF{};
    hasParallelDevice_ = hasSerialDevice_ = false;
    serialParams_ = {};
    // Row 0 only asks for a choice; real destinations start at row 1, and the size checks below
    // count this row too.
    destinations_ = {{"<Select Programming Target>", ProgrammingTarget::None}};
    const auto add = [this](int target) {
        destinations_.push_back({std::string(ProgrammingTargetText(target)), target});
    };
    const FlashDeviceEntry* entry = SelectedEntry();
    if (entry) {
        if (type_ == ProgrammerMemory::Parallel) {
            StoreSetting("Device", entry->name);
            const std::string manufacturer = entry->manufacturer ? entry->manufacturer->Name() : "";
            // The catalogue is asked for "Manufacturer:Device". Only if the driver accepts the
            // result are the parallel destinations added below.
            hasParallelDevice_ =
                engine_.ParallelDriver().Select(engine_.Catalog().FindParallelDevice(manufacturer + ":" + entry->name));
        } else if (type_ == ProgrammerMemory::Serial) {
            StoreSetting("DeviceSer", entry->name);
            if (SerialParamsSet(entry->serial)) {
                serialParams_ = entry->serial;
                hasSerialDevice_ = true;
            }
        } else if (type_ == ProgrammerMemory::Qspi) {
            StoreSetting("DeviceQspi", entry->name);
        }
    }
    const int family = profile_.Cpu().familyCode;
    // Only these two families get embedded destinations. The combined ones are added only when the
    // matching external memory is available.
    if (family == FamilyCodeB630 || family == FamilyCodeB7x0) {
        add(ProgrammingTarget::EmbeddedOnly);
        if (hasParallelDevice_)
            add(ProgrammingTarget::EmbeddedParallel);
        if (hasSerialDevice_)
            add(ProgrammingTarget::EmbeddedSerial);
        if (type_ == ProgrammerMemory::Ram)
            add(ProgrammingTarget::EmbeddedRam);
    }
    const BoardDefinition* board = inputs_.board;
    // True when the board names an MP QSPI device but no ordinary one; it decides the bus settings
    // and the default row below.
    const bool mpOnly = board && board->qspiDevice.empty() && !board->mpQspiDevice.empty();
    if (type_ == ProgrammerMemory::Qspi && entry) {
        // The order matters: with no embedded destinations in front, these are rows 1 and 2, which
        // the default choice at the end relies on.
        add(ProgrammingTarget::Qspi);
        add(ProgrammingTarget::MpQspi);
        if (entry->kind == FlashDeviceKind::Qspi) {
            bool dual = board && board->dualQspi == BoardYesNo::Yes;
            bool single = board && board->qspiSingleBit == BoardYesNo::Yes;
            // Unless the board has only an MP device, the MP driver is set to single bit whatever
            // the board says about its other QSPI memory.
            bool mpSingle = true;
            // Both drivers then follow the board's MP single-bit setting, and dual mode is off.
            if (mpOnly) {
                dual = false;
                single = mpSingle = board->mpQspiSingleBit == BoardYesNo::Yes;
            }
            engine_.QspiDriver().SelectDevice(entry, dual, single);
            engine_.MpQspiDriver().SelectDevice(entry, false, mpSingle);
        }
    } else if (type_ == ProgrammerMemory::Ram) {
        add(ProgrammingTarget::ExternalRam);
    } else if (type_ == ProgrammerMemory::Parallel && hasParallelDevice_) {
        add(ProgrammingTarget::Parallel);
    } else if (type_ == ProgrammerMemory::Serial && hasSerialDevice_) {
        add(ProgrammingTarget::Serial);
    } else if (type_ == ProgrammerMemory::Nand && engine_.NandDriver().Detected()) {
        add(ProgrammingTarget::Nand);
    }
    // Notes the first row of each group for SelectDefaultDestination. With EmbeddedOnly,
    // EmbeddedParallel and Parallel in rows 1 to 3, the three indexes become 1, 2 and 3. The range
    // tests depend on the numeric order of the target constants, so a new constant must be placed
    // in its group.
    firstEmbeddedOnly_ = firstEmbeddedExternal_ = firstExternal_ = -1;
    for (size_t i = 0; i < destinations_.size(); ++i) {
        const int target = destinations_[i].target;
        int& slot = target == ProgrammingTarget::EmbeddedOnly ? firstEmbeddedOnly_
                    : target >= ProgrammingTarget::EmbeddedParallel && target <= ProgrammingTarget::EmbeddedRam
                        ? firstEmbeddedExternal_
                    : target >= ProgrammingTarget::Parallel ? firstExternal_
                                                            : firstEmbeddedOnly_;
        // The placeholder's target falls into the last branch as well and must not claim a slot.
        if (target != ProgrammingTarget::None && slot < 0)
            slot = static_cast<int>(i);
    }
    // Empty groups borrow from the next one, and the order of the two steps matters. With Parallel
    // alone in row 1, the first step sets firstEmbeddedExternal_ to 1 and the second passes that
    // on to firstEmbeddedOnly_.
    if (firstEmbeddedExternal_ < 0)
        firstEmbeddedExternal_ = firstExternal_;
    if (firstEmbeddedOnly_ < 0)
        firstEmbeddedOnly_ = firstEmbeddedExternal_;
    // Two rows mean a single real destination, which is chosen at once. With more, the user has to
    // choose, except for Qspi, where row 1 or, for an MP-only board, row 2 is preselected.
    if (destinations_.size() == 2) {
        destination_ = 1;
    } else if (destinations_.size() == 1) {
        destinations_ = {{"No valid configuration!!!", ProgrammingTarget::None}};
        destination_ = 0;
    } else {
        destination_ = type_ == ProgrammerMemory::Qspi ? (mpOnly ? 2 : 1) : 0;
    }
    ApplyDestination();
}

void ProgrammerModel::ChooseDestination(int index) {
    if (index < 0 || static_cast<size_t>(index) >= destinations_.size())
        return;
    destination_ = index;
    ApplyDestination();
}

// Hands the chosen target to the engine and works out which operations are enabled. It has to run
// after each change of destination or image, because the flags are stored and not computed when
// asked for.
void ProgrammerModel::ApplyDestination() {
    const int target = destination_ >= 0 && static_cast<size_t>(destination_) < destinations_.size()
                           ? destinations_[static_cast<size_t>(destination_)].target
                           : ProgrammingTarget::None;
    engine_.SetTarget(target);
    const bool loaded = engine_.Image().Length() > 0;
    // Programming needs an image as well as a target; erasing and the blank check do not depend on
    // an image.
    programEnabled_ = target != ProgrammingTarget::None && loaded;
    eraseEnabled_ = target == ProgrammingTarget::Parallel || target == ProgrammingTarget::Serial ||
                    target == ProgrammingTarget::Qspi || target == ProgrammingTarget::MpQspi;
    const int family = profile_.Cpu().familyCode;
    // Family codes are compared by number here, so the check is open to B6xx and every higher
    // code, except for serial memory on a Cxxx.
    blankEnabled_ = (target == ProgrammingTarget::Parallel || target == ProgrammingTarget::Serial) &&
                    family >= FamilyCodeB6xx && !(target == ProgrammingTarget::Serial && family == FamilyCodeCxxx);
    if (target == ProgrammingTarget::Qspi || target == ProgrammingTarget::MpQspi) {
        uint32_t high = ParseHex(startHigh_);
        if (high > 0xFFFF)
            high = 0;
        // The constants describe the full address and are shifted down to its high half; the low
        // half stays as entered. Doing this again gives the same value, so repeated calls do no
        // harm.
        high &= QspiDeviceAddressMask >> 16;
        if (target == ProgrammingTarget::MpQspi)
            high |= MpQspiPortBits >> 16;
        startHigh_ = HexString4(high);
    }
}

} // namespace qor
