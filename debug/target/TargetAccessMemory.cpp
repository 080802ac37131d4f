// Words of the Kyv core's memory, its I/O registers and its internal RAM, for the debugger's
// values. Only QORCxxx chips send a 16-bit internal-RAM address; the others send one byte, so a
// higher address would silently reach another word and is refused here instead.
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

namespace qor {
namespace {

constexpr uint16_t LastByteAddressedIram = 0xFF;

} // namespace

uint32_t TargetAccess::ReadMemoryWord(uint32_t address) {
    return link_.ReadXtMemAt(address);
}

bool TargetAccess::ReadMemoryBlock(uint32_t address, int count, uint16_t* words) {
    return link_.ReadMemory(address, count, words);
}

bool TargetAccess::WriteMemoryWord(uint32_t address, uint16_t value) {
    return link_.WriteWord(address, value);
}

uint32_t TargetAccess::ReadIoRegister(uint8_t reg) {
    const uint32_t value = link_.ReadIo(reg);
    // A lost target answers all ones, which no 16-bit register holds.
    return value > 0xFFFF ? UnknownValue : value;
}

bool TargetAccess::WriteIoRegister(uint8_t reg, uint16_t value) {
    return link_.WriteIo(reg, value);
}

uint32_t TargetAccess::ReadIramWord(uint16_t address) {
    if (!link_.Traits().IsQorC() && address > LastByteAddressedIram)
        return UnknownValue;
    return link_.ReadIram(address);
}

bool TargetAccess::WriteIramWord(uint16_t address, uint16_t value) {
    if (!link_.Traits().IsQorC() && address > LastByteAddressedIram)
        return false;
    return link_.WriteIram(address, value);
}

} // namespace qor
