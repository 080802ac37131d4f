// Words of the Kyv core's memory, its I/O registers and its internal RAM, for the debugger's
// values. Only QORCxxx chips send a 16-bit internal-RAM address; the others send one byte, so a
// higher address would silently reach another word and is refused here instead.
#include "common/UnknownValue.h"
#include "debug/link/CommandBatch.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

#include <algorithm>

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

// A run of words (the call stack's search reads the internal RAM up to its end) goes out as
// batches of single-word reads, one wait for the line per batch instead of one per word. A batch's
// commands wait in the monitor's receive buffer while it answers the first ones, so a batch holds
// no more command bytes than that buffer; a batch that goes wrong is read again word by word,
// with the single reads' own retries.
void TargetAccess::ReadIramWords(uint16_t address, size_t count, uint32_t* words) {
    const bool qorc = link_.Traits().IsQorC();
    const size_t last = qorc ? 0xFFFF : LastByteAddressedIram;
    const size_t piece = monitor::MonitorReceiveBytes / (qorc ? 3 : 2);
    size_t done = 0;
    while (done < count) {
        const size_t first = size_t{address} + done;
        if (first > last) {
            std::fill(words + done, words + count, UnknownValue);
            return;
        }
        const size_t n = std::min({piece, count - done, last + 1 - first});
        CommandBatch batch;
        for (size_t i = 0; i < n; ++i)
            batch.ReadIram(static_cast<uint16_t>(first + i));
        const bool ran = link_.Batches().RunBatch(batch);
        for (size_t i = 0; i < n; ++i)
            words[done + i] = ran ? batch.Value(i) : ReadIramWord(static_cast<uint16_t>(first + i));
        done += n;
    }
}

bool TargetAccess::WriteIramWord(uint16_t address, uint16_t value) {
    if (!link_.Traits().IsQorC() && address > LastByteAddressedIram)
        return false;
    return link_.WriteIram(address, value);
}

} // namespace qor
