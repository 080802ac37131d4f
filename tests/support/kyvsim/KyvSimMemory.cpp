#include "tests/support/kyvsim/KyvSimMemory.h"

namespace qor::kyvsim {

KyvSimMemory::KyvSimMemory(const KyvSimChip& chip)
    : iram_(chip.iramWords, 0), iramMask_(static_cast<uint32_t>(chip.iramWords - 1)),
      iramValueMask_(chip.iramBits == 24 ? 0xFFFFFFu : 0xFFFFu) {
  fuses_.fill(0xFFFF);
}

uint16_t KyvSimMemory::ReadWord(uint32_t address) const {
  auto it = words_.find(address);
  return it == words_.end() ? 0xFFFF : it->second;
}

void KyvSimMemory::WriteWord(uint32_t address, uint16_t value) { words_[address] = value; }

uint32_t KyvSimMemory::ReadIram(uint32_t index) const { return iram_[index & iramMask_]; }

void KyvSimMemory::WriteIram(uint32_t index, uint32_t value) { iram_[index & iramMask_] = value & iramValueMask_; }

uint16_t KyvSimMemory::ReadIo(uint8_t reg) {
  return ioRead_[reg] ? ioRead_[reg](io_[reg]) : io_[reg];
}

void KyvSimMemory::WriteIo(uint8_t reg, uint16_t value) {
  io_[reg] = ioWrite_[reg] ? ioWrite_[reg](value) : value;
}

void KyvSimMemory::HookIo(uint8_t reg, IoReadHook onRead, IoWriteHook onWrite) {
  ioRead_[reg] = std::move(onRead);
  ioWrite_[reg] = std::move(onWrite);
}

uint32_t KyvSimMemory::ReadDsp(uint32_t key) const {
  auto it = dsp_.find(key);
  return it == dsp_.end() ? 0 : it->second;
}

} // namespace qor::kyvsim
