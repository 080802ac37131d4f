// The memories of the simulated target: external memory as sparse 16-bit words over the 32-bit
// word address space (unwritten words read 0xFFFF, as erased flash and floating buses do), the
// internal RAM, 256 I/O registers whose reads and writes a later feature can hook, the fuses,
// and the DSP values the debug commands touch. The chip's personality shapes them the way the
// host's chip recognition probes them: how many banks of external memory keep their words, the
// QORB630's internal RAM repeating at 0x2000, the QORB720's memory at 0x0C000000, the QORB740's
// masked I/O 11, the QORA421's 12-bit I/O 13, the QORBxxx and QORCxxx identification registers
// and the SDRAM-ready bit.
//
// A reset brings back what the target held at power-on (its personality and what the scenario
// preloaded) and keeps only what does not forget: the fuses and the words the internal-flash
// command wrote. What the host wrote to RAM, internal RAM and the I/O registers is gone, as on a
// chip, so a host must load again after a reset; the read-only registers that tell the chip's
// model and revision keep their values. Devices on the external bus keep their state.
#pragma once
#include "tests/support/kyvsim/KyvSimBusDevice.h"
#include "tests/support/kyvsim/KyvSimChip.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor::kyvsim {

class KyvSimMemory {
public:
    using IoReadHook = std::function<uint16_t(uint16_t stored)>;
    using IoWriteHook = std::function<uint16_t(uint16_t value)>; // answers what is stored
    // A device model answering part of external memory: a read answers a word or nothing (not the
    // model's address), a write whether the model took the word.
    using WindowRead = std::function<std::optional<uint16_t>(uint32_t address)>;
    using WindowWrite = std::function<bool(uint32_t address, uint16_t value)>;

    explicit KyvSimMemory(const KyvSimChip& chip);

    // Devices on the external bus answer their addresses before memory does; the one named `name`
    // is replaced.
    void Attach(const std::string& name, std::unique_ptr<KyvSimBusDevice> device);
    KyvSimBusDevice* Device(const std::string& name) const;

    uint16_t ReadWord(uint32_t address) const;
    void WriteWord(uint32_t address, uint16_t value);
    // A word of the internal flash: kept over a reset.
    void WriteFlashWord(uint32_t address, uint16_t value);
    // What the memories hold now is what a reset brings back.
    void KeepAsPowerOn();
    void Reset();
    // Writes to `count` words from `address` on are taken and lost (a memory that does not keep
    // them); writes through the flash command included.
    void DropWrites(uint32_t address, uint32_t count) { dropped_.push_back({address, count}); }
    // Words of the flash command kept at the chip's flash base only (code at 0 runs from internal
    // RAM then), instead of at their code addresses with a second view at the base.
    void SetFlashAtBase(bool atBase) { flashAtBase_ = atBase; }
    // Where the flash command's word for flash address `address` lives.
    uint32_t FlashWordAddress(uint32_t address) const {
        return flashAtBase_ && chip_.flashBase != 0 ? chip_.flashBase + address : address;
    }
    bool WasWritten(uint32_t address) const { return words_.count(address) != 0; }
    size_t WrittenWords() const { return words_.size(); }

    // Addresses wrap at the chip's IRAM size; values keep its width.
    uint32_t ReadIram(uint32_t index) const;
    void WriteIram(uint32_t index, uint32_t value);

    uint16_t ReadIo(uint8_t reg);
    // The register as last written, without the read hook.
    uint16_t PeekIo(uint8_t reg) const { return io_[reg]; }
    void WriteIo(uint8_t reg, uint16_t value);
    void HookIo(uint8_t reg, IoReadHook onRead, IoWriteHook onWrite);
    void HookWindow(WindowRead onRead, WindowWrite onWrite) {
        windows_.push_back({std::move(onRead), std::move(onWrite)});
    }

    uint16_t ReadFuse(uint8_t index) const { return fuses_[index]; }
    void WriteFuse(uint8_t index, uint16_t value) { fuses_[index] = value; }

    uint32_t ReadDsp(uint32_t key) const;
    // The Wyx cores' break state: a status word per core, break data per core and register (0
    // until a scenario sets them).
    uint16_t WyxStatus(uint8_t core) const { return wyxStatus_[core]; }
    void SetWyxStatus(uint8_t core, uint16_t value) { wyxStatus_[core] = value; }
    uint32_t WyxBreakData(uint8_t core, uint16_t reg) const;
    void SetWyxBreakData(uint8_t core, uint16_t reg, uint32_t value) { wyxBreak_[Key(core, reg)] = value & 0xFFFFFF; }
    // QORAxxx DSP words have 32 bits, Wyx words 24.
    void WriteDsp(uint32_t key, uint32_t value) { dsp_[key] = chip_.qora ? value : value & 0xFFFFFF; }

private:
    // Where a word of external memory lives; false when nothing answers at `address`.
    bool Place(uint32_t& address) const;
    // Where the word went in the sparse memory; nothing when a device, a window or a dropped
    // range took it.
    std::optional<uint32_t> Store(uint32_t address, uint16_t value);

    const KyvSimChip& chip_;
    std::vector<std::pair<std::string, std::unique_ptr<KyvSimBusDevice>>> devices_;
    std::unordered_map<uint32_t, uint16_t> words_;
    std::vector<uint32_t> iram_;
    uint32_t iramMask_;
    uint32_t iramValueMask_;
    std::array<uint16_t, 256> io_{};
    std::array<IoReadHook, 256> ioRead_{};
    std::array<IoWriteHook, 256> ioWrite_{};
    struct Window {
        WindowRead read;
        WindowWrite write;
    };
    std::vector<Window> windows_;
    std::vector<std::pair<uint32_t, uint32_t>> dropped_;
    bool flashAtBase_ = false;
    std::array<uint16_t, 256> fuses_{};
    std::map<uint32_t, uint32_t> dsp_;
    static uint32_t Key(uint8_t core, uint16_t reg) { return (static_cast<uint32_t>(core) << 16) | reg; }
    std::array<uint16_t, 256> wyxStatus_{};
    std::map<uint32_t, uint32_t> wyxBreak_;

    struct PowerOn {
        std::unordered_map<uint32_t, uint16_t> words;
        std::vector<uint32_t> iram;
        std::array<uint16_t, 256> io{};
        std::map<uint32_t, uint32_t> dsp;
        std::array<uint16_t, 256> wyxStatus{};
        std::map<uint32_t, uint32_t> wyxBreak;
    };
    PowerOn powerOn_;
    std::unordered_map<uint32_t, uint16_t> flashWords_;
};

} // namespace qor::kyvsim
