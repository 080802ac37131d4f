#include "tests/support/kyvsim/KyvSimTraceDriver.h"

namespace qor::kyvsim {
namespace {

constexpr uint16_t FifoSizeWord = 0x0104;
constexpr uint32_t FifoSizeIndex = 6;
// Words 0-3 (the two entries) and word 7 on are zero in the placeholder.
bool IsPlaceholderDriver(const KyvSimMemory& memory, uint32_t driver) {
    // The FIFO size first: the core asks at every instruction.
    if (memory.ReadWord(driver + FifoSizeIndex) != FifoSizeWord)
        return false;
    for (uint32_t k = 0; k < 4; ++k)
        if (memory.ReadWord(driver + k) != 0)
            return false;
    return memory.ReadWord(driver + FifoSizeIndex) == FifoSizeWord && memory.ReadWord(driver + 7) == 0 &&
           memory.WasWritten(driver + FifoSizeIndex);
}

} // namespace

std::optional<std::vector<uint8_t>> RunTraceDriverCall(KyvSimMemory& memory, kyv::Machine& machine) {
    const uint32_t at = machine.pc;
    uint32_t driver = 0;
    bool record = false;
    if (IsPlaceholderDriver(memory, at)) {
        driver = at;
        record = true;
    } else if (at >= 2 && IsPlaceholderDriver(memory, at - 2)) {
        driver = at - 2;
    } else {
        return std::nullopt;
    }
    // The call left its return address on the internal-RAM stack: the site is two words before it.
    const uint16_t returnAddress = machine.Iram(machine.Iram(kyv::SP));
    std::vector<uint8_t> bytes;
    const uint32_t fifo =
        static_cast<uint32_t>(memory.ReadWord(driver + 5)) << 16 | ((driver + memory.ReadWord(driver + 4)) & 0xFFFF);
    const bool enabled = (memory.ReadWord(fifo) & 0x50) != 0;
    if (record && enabled) {
        const uint16_t data = memory.ReadWord(static_cast<uint32_t>(returnAddress) - 3);
        const uint32_t count = (data >> 8) & 0x7F;
        const uint32_t value = machine.Reg(5) | static_cast<uint32_t>(machine.Reg(6)) << 16;
        const auto send = [&](uint8_t byte) {
            bytes.push_back(byte);
            if (byte == 0xAA)
                bytes.push_back(byte);
        };
        send(static_cast<uint8_t>(data));
        for (uint32_t k = 0; k < count && k < 4; ++k)
            send(static_cast<uint8_t>(value >> (8 * k)));
    }
    if (!machine.ReturnThroughIramStack().empty())
        return std::nullopt;
    return bytes;
}

} // namespace qor::kyvsim
