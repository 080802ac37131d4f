/*
 * Routes external-memory accesses in a fixed order: bus devices, then windows, then the sparse
 * word map, with the chip's address quirks applied only at the last stage. Ordinary and flash
 * writes share one store path and differ only in whether the word is remembered for a reset. The
 * constructor shapes registers and hooks from the chip description, then takes the first power-on
 * snapshot. A scenario that preloads contents must take a new snapshot afterwards, or a reset
 * discards them.
 */
#include "tests/support/kyvsim/KyvSimMemory.h"

#include "debug/link/MonitorProtocol.h"

namespace qor::kyvsim {
namespace {

constexpr uint8_t QorcIdIo = 64;
// Reads zero on the QORB6xx chips only.
constexpr uint8_t B7x0IdIo = 24;
constexpr uint8_t PackageIo = 250;
constexpr uint8_t RevisionIo = 251;
constexpr uint8_t SdramIo = 23;
// The 16 banks below and at 0x083F0000 that the host probes for external memory.
constexpr uint32_t ProbeBank = 0x083F;
constexpr uint32_t ProbeBanks = 16;
constexpr uint32_t B7x0SignatureAddress = 0x083F0C86;
constexpr uint16_t B7x0Signature = 0x6597;
constexpr uint32_t B630Ram = 0x04000000;
constexpr uint32_t B630RamWords = 0x2000;
constexpr uint32_t B720Memory = 0x0C000000;

} // namespace

// `chip` is kept by reference and must outlive this object. The index mask needs a power-of-two
// `iramWords`: 0x800 words give mask 0x7FF, so index 0x805 reaches word 5.
KyvSimMemory::KyvSimMemory(const KyvSimChip& chip)
    : chip_(chip), iram_(chip.iramWords, 0), iramMask_(static_cast<uint32_t>(chip.iramWords - 1)),
      iramValueMask_(chip.iramBits == 24 ? 0xFFFFFFu : 0xFFFFu) {
    fuses_.fill(0xFFFF);
    io_[PackageIo] = chip.packageCode;
    io_[RevisionIo] = chip.revision;
    if (chip.qorc)
        io_[QorcIdIo] = 1;
    if (chip.family == monitor::FamilyQorB7x0) {
        words_[B7x0SignatureAddress] = B7x0Signature;
        io_[B7x0IdIo] = 1;
    }
    if (chip.name == "QORB740") {
        // I/O 15 all ones opens the low byte of I/O 11 for the chip's own use.
        HookIo(11, nullptr,
               [this](uint16_t value) { return io_[15] == 0xFFFF ? static_cast<uint16_t>(value & 0xFF00) : value; });
    }
    if (chip.name == "QORA421")
        HookIo(
            13, [](uint16_t stored) { return static_cast<uint16_t>(stored & 0x0FFF); }, nullptr);
    if (chip.qorc) {
        // Starting the SDRAM (bit 6) reports it ready (bit 7) at once, unless it never gets there.
        HookIo(SdramIo, nullptr, [this](uint16_t value) {
            // Writing 0x0040 stores 0x00C0. Without the start bit, bit 7 is cleared even if the
            // host wrote it.
            bool start = (value & 0x40) != 0 && !chip_.sdramNeverReady;
            return static_cast<uint16_t>(start ? value | 0x80 : value & ~0x80);
        });
    }
    KeepAsPowerOn();
}

// The flash words are already part of the copied `words_`, so their separate list starts empty
// again. Fuses and hooks stay outside the snapshot, which is why a reset leaves them alone.
void KyvSimMemory::KeepAsPowerOn() {
    powerOn_ = {words_, iram_, io_, dsp_, wyxStatus_, wyxBreak_};
    flashWords_.clear();
}

void KyvSimMemory::Reset() {
    words_ = powerOn_.words;
    // Laid over the restored words, so a flash word wins over the power-on value at the same
    // address.
    for (const auto& [address, value] : flashWords_)
        words_[address] = value;
    iram_ = powerOn_.iram;
    // The registers that tell what the chip is are read-only: they say the same after a reset.
    const std::array<uint16_t, 256> before = io_;
    io_ = powerOn_.io;
    for (uint8_t reg : {QorcIdIo, B7x0IdIo, PackageIo, RevisionIo})
        io_[reg] = before[reg];
    dsp_ = powerOn_.dsp;
    wyxStatus_ = powerOn_.wyxStatus;
    wyxBreak_ = powerOn_.wyxBreak;
}

bool KyvSimMemory::Place(uint32_t& address) const {
    uint32_t page = address >> 16;
    // Only pages 0x0830 to 0x083F are limited, counted down from the top: with 4 banks, 0x083C to
    // 0x083F answer and 0x083B does not. A negative `banks` means no limit.
    if (chip_.banks >= 0 && page <= ProbeBank && page + ProbeBanks > ProbeBank &&
        ProbeBank - page >= static_cast<uint32_t>(chip_.banks))
        return false;
    // The address tests come first: every word the core runs is read here.
    if (address >= B630Ram && address < B630Ram + 2 * B630RamWords && chip_.name == "QORB630")
        address = B630Ram + (address - B630Ram) % B630RamWords;
    if (address >= B720Memory && address < B720Memory + 4 && chip_.family == monitor::FamilyQorB7x0 &&
        chip_.name != "QORB720")
        return false;
    return true;
}

void KyvSimMemory::Attach(const std::string& name, std::unique_ptr<KyvSimBusDevice> device) {
    // A replacement keeps its predecessor's place in the list, and with it its priority when
    // addresses overlap. The old device is destroyed, so pointers from `Device` to it become
    // invalid.
    for (auto& [known, attached] : devices_) {
        if (known == name) {
            attached = std::move(device);
            return;
        }
    }
    devices_.emplace_back(name, std::move(device));
}

KyvSimBusDevice* KyvSimMemory::Device(const std::string& name) const {
    for (const auto& [known, attached] : devices_) {
        if (known == name)
            return attached.get();
    }
    return nullptr;
}

uint16_t KyvSimMemory::ReadWord(uint32_t address) const {
    uint16_t value = 0;
    for (const auto& device : devices_) {
        if (device.second->Read(address, value))
            return value;
    }
    for (const Window& window : windows_) {
        if (std::optional<uint16_t> hooked = window.read(address))
            return *hooked;
    }
    // The embedded flash reads back at the chip's flash base too.
    if (!flashAtBase_ && chip_.flashBase != 0 && address >= chip_.flashBase && address - chip_.flashBase < 0x10000)
        address -= chip_.flashBase;
    if (!Place(address))
        return 0xFFFF;
    auto it = words_.find(address);
    return it == words_.end() ? 0xFFFF : it->second;
}

std::optional<uint32_t> KyvSimMemory::Store(uint32_t address, uint16_t value) {
    for (const auto& device : devices_) {
        if (device.second->Write(address, value))
            return std::nullopt;
    }
    for (const Window& window : windows_) {
        if (window.write(address, value))
            return std::nullopt;
    }
    // Compares the offset rather than `from + count`, which could wrap at the top of the address
    // space.
    for (const auto& [from, count] : dropped_) {
        if (address >= from && address - from < count)
            return std::nullopt;
    }
    if (!Place(address))
        return std::nullopt;
    words_[address] = value;
    return address;
}

void KyvSimMemory::WriteWord(uint32_t address, uint16_t value) {
    // An ordinary write over a flash word ends its retention: the next reset brings back the
    // power-on content there.
    if (std::optional<uint32_t> placed = Store(address, value))
        flashWords_.erase(*placed);
}

void KyvSimMemory::WriteFlashWord(uint32_t address, uint16_t value) {
    if (std::optional<uint32_t> placed = Store(address, value))
        flashWords_[*placed] = value;
}

uint32_t KyvSimMemory::ReadIram(uint32_t index) const {
    return iram_[index & iramMask_];
}

void KyvSimMemory::WriteIram(uint32_t index, uint32_t value) {
    // Compared after wrapping, so the stuck word ignores writes through every alias of its index.
    if (chip_.stuckIram >= 0 && (index & iramMask_) == static_cast<uint32_t>(chip_.stuckIram))
        return;
    iram_[index & iramMask_] = value & iramValueMask_;
}

uint16_t KyvSimMemory::ReadIo(uint8_t reg) {
    return ioRead_[reg] ? ioRead_[reg](io_[reg]) : io_[reg];
}

void KyvSimMemory::WriteIo(uint8_t reg, uint16_t value) {
    // The hook runs before the assignment, so it can still see the old value in `io_`.
    io_[reg] = ioWrite_[reg] ? ioWrite_[reg](value) : value;
}

void KyvSimMemory::HookIo(uint8_t reg, IoReadHook onRead, IoWriteHook onWrite) {
    // Both hooks are replaced together; a null one restores plain access in that direction,
    // including where the constructor had set a hook.
    ioRead_[reg] = std::move(onRead);
    ioWrite_[reg] = std::move(onWrite);
}

uint32_t KyvSimMemory::ReadDsp(uint32_t key) const {
    auto it = dsp_.find(key);
    return it == dsp_.end() ? 0 : it->second;
}

uint32_t KyvSimMemory::WyxBreakData(uint8_t core, uint16_t reg) const {
    // Looks up without inserting, so reading an unset register leaves the map, and any later
    // snapshot, unchanged.
    auto it = wyxBreak_.find(Key(core, reg));
    return it == wyxBreak_.end() ? 0 : it->second;
}

} // namespace qor::kyvsim
