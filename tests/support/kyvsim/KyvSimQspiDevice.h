// A simulated QSPI NOR flash chip as its controller drives it: a command byte when the select
// goes low, an address and data bytes, and the work done when the select goes high again. It
// answers its JEDEC id (eight bytes, the extra ones for the host's id checks), the status
// register (WIP bit 0, WEL bit 1 and the error bits a test sets), the flag status and the
// DataFlash-style status (ready in bit 7), two configuration registers, write enable, erase by
// its erase unit or of the whole chip, and page program with wrap-around inside the page (bits can only be cleared).
//
// Faults: the device stays busy for ever, a page ignores programming, a bit reads inverted, the
// registers ignore writes (a protected part).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSimQspiDevice {
public:
    // An erased device of `bytes` bytes.
    void SetSize(uint32_t bytes) {
        size_ = bytes;
        data_.clear();
    }
    uint32_t Size() const { return size_; }
    void SetId(const std::array<uint8_t, 8>& id) { id_ = id; }
    void SetPage(uint32_t bytes) { page_ = bytes; }
    void SetSector(uint32_t bytes) { sector_ = bytes; }
    void SetBusyPolls(int polls) { busyPolls_ = polls; }
    void SetNeverReady(bool on) { neverReady_ = on; }
    void SetErrorBits(uint8_t bits) { errorBits_ = bits; }
    void SetRegistersLocked(bool locked) { registersLocked_ = locked; }
    void SetRegister(uint8_t readCommand, uint8_t value);
    uint8_t Register(uint8_t readCommand) const;
    void SetStuckPage(uint32_t address) { stuckPages_.insert(address / page_); }
    void Flip(uint32_t address, unsigned bit) { flips_[address] ^= static_cast<uint8_t>(1u << (bit & 7)); }

    // A byte as reading the array gives it (flips applied); FF beyond the size.
    uint8_t ReadArray(uint32_t address) const;
    // Writes the array directly (a test's preload).
    void Poke(uint32_t address, uint8_t value);

    // One transfer: select low with the command, then address and data, then select high.
    void Begin(uint8_t command);
    void Address(uint32_t address) { address_ = Size() ? address % Size() : 0; }
    void Write(uint8_t byte);
    uint8_t Read();
    void End();

private:
    bool Busy() const { return neverReady_ || busyLeft_ > 0; }
    uint8_t Status() const;
    void StartBusy();
    bool IsErase(uint8_t command) const;
    bool IsProgram(uint8_t command) const;

    // Makes the array's first `bytes` bytes (at most Size()) addressable in data_.
    void Reach(uint32_t bytes);

    uint32_t size_ = 0;
    // The array up to the highest byte ever written; the bytes after it are erased (FF). Each
    // simulated target has several devices of 16 MiB: filling them at start-up cost a sanitized
    // kyvsim seconds before it could print its line, for every test that starts one.
    std::vector<uint8_t> data_;
    std::array<uint8_t, 8> id_{};
    uint32_t page_ = 256;
    uint32_t sector_ = 0x10000;
    int busyPolls_ = 1;
    bool neverReady_ = false;
    bool registersLocked_ = false;
    uint8_t errorBits_ = 0;
    std::set<uint32_t> stuckPages_;
    std::map<uint32_t, uint8_t> flips_;
    // Status register 1 (bits 2-7), configuration registers 1 and 2.
    uint8_t status_ = 0;
    std::array<uint8_t, 2> config_{};
    bool writeEnabled_ = false;
    int busyLeft_ = 0;
    bool shownError_ = false;
    // The transfer.
    bool active_ = false;
    uint8_t command_ = 0;
    uint32_t address_ = 0;
    std::vector<uint8_t> written_;
    size_t readIndex_ = 0;
};

} // namespace qor::kyvsim
