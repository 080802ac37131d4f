// Reads of the memory-image target: the image's words where it has them, no value elsewhere.
#include "debug/target/MemoryImageTarget.h"

#include "common/UnknownValue.h"

namespace qor {

MemoryImageTarget::MemoryImageTarget(const ProgramImage& image) : image_(image) {}

void MemoryImageTarget::SetRegisterValue(int index, uint32_t value) {
    if (index >= 0 && index < CoreRegister::Count)
        registers_[static_cast<size_t>(index)] = value;
}

uint32_t MemoryImageTarget::GetCoreRegister(int index) {
    if (index < 0 || index >= CoreRegister::Count)
        return UnknownValue;
    return registers_[static_cast<size_t>(index)];
}

uint32_t MemoryImageTarget::ReadMemoryWord(uint32_t address) {
    // The image answers 0xFFFF outside itself; here that is no value, not a word of all ones.
    if (address < image_.Base() || address - image_.Base() >= static_cast<uint32_t>(image_.Length()))
        return UnknownValue;
    return image_.WordAt(address);
}

uint32_t MemoryImageTarget::ReadIoRegister(uint8_t) {
    return UnknownValue;
}

uint32_t MemoryImageTarget::ReadIramWord(uint16_t) {
    return UnknownValue;
}

uint32_t MemoryImageTarget::ReadWyx(uint16_t, uint16_t) {
    return UnknownValue;
}

} // namespace qor
