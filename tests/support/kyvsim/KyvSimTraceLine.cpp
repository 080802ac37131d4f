/*
 * Takes finished trace records out of a driver's FIFO in target memory and returns them as line
 * bytes. Entering notes the driver when the core steps on its header, and Send finds the FIFO
 * through that note, so a driver never seen by Entering sends nothing. A Send while the core is
 * inside the driver only sets the due flag, and the caller has to ask again later.
 */
#include "tests/support/kyvsim/KyvSimTraceLine.h"

namespace qor::kyvsim {
namespace {

constexpr uint32_t LengthIndex = 1;
constexpr uint32_t FifoOffsetIndex = 4;
constexpr uint32_t FifoPageIndex = 5;
constexpr uint32_t FifoSizeIndex = 6;
constexpr uint16_t ShortJumpMask = 0xFF00;
constexpr uint16_t ShortJump = 0x7800;

} // namespace

bool KyvSimTraceLine::IsDriverAt(uint32_t address) const {
    // The FIFO size first: the core asks at every instruction.
    return memory_.ReadWord(address + FifoSizeIndex) == FifoSizeWord && memory_.WasWritten(address + FifoSizeIndex) &&
           (memory_.ReadWord(address) & ShortJumpMask) == ShortJump &&
           (memory_.ReadWord(address + 2) & ShortJumpMask) == ShortJump;
}

void KyvSimTraceLine::Entering(uint32_t pc) {
    if (!IsDriverAt(pc))
        return;
    driver_ = pc;
    length_ = memory_.ReadWord(pc + LengthIndex);
}

std::vector<uint8_t> KyvSimTraceLine::Send(uint32_t pc) {
    if (driver_ && pc >= *driver_ && pc < *driver_ + length_) {
        due_ = true;
        return {};
    }
    due_ = false;
    // A program loaded since may have put something else where the driver was.
    if (!driver_ || !IsDriverAt(*driver_))
        return {};
    const uint32_t driver = *driver_;
    // The offset counts from the driver and wraps within 16 bits, the page giving the upper half:
    // driver 0xC0FFF0, offset 0x20 and page 0xC0 give 0xC00010.
    const uint32_t fifo = static_cast<uint32_t>(memory_.ReadWord(driver + FifoPageIndex)) << 16 |
                          ((driver + memory_.ReadWord(driver + FifoOffsetIndex)) & 0xFFFF);
    const uint32_t unread = memory_.ReadWord(fifo + 3);
    if (unread == 0 || unread > RingBytes)
        return {};
    uint32_t index = memory_.ReadWord(fifo + 2) % RingBytes;
    std::vector<uint8_t> bytes;
    for (uint32_t n = 0; n < unread; ++n) {
        const uint16_t word = memory_.ReadWord(fifo + HeaderWords + index / 2);
        // Even ring indexes are low bytes: index 5 is the high byte of ring word 2.
        const uint8_t byte = static_cast<uint8_t>(index % 2 == 0 ? word & 0xFF : word >> 8);
        bytes.push_back(byte);
        if (byte == 0xAA)
            bytes.push_back(byte);
        index = (index + 1) % RingBytes;
    }
    memory_.WriteWord(fifo + 2, static_cast<uint16_t>(index));
    memory_.WriteWord(fifo + 3, 0);
    return bytes;
}

} // namespace qor::kyvsim
