// The trace drivers the IDE carries as target code (resources "DEVICE_DRIVER" 11003 to 11005):
// which one a chip takes, its words, and the FIFO size its header asks for. Word 4 of a driver
// receives the FIFO address as an offset from the driver's load address, word 5 the FIFO's
// page, and word 6 holds the FIFO size in words.
#pragma once
#include "common/ChipClasses.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class PromptIf;

namespace TraceDriverWord {
inline constexpr size_t FifoOffset = 4;
inline constexpr size_t FifoPage = 5;
inline constexpr size_t FifoSize = 6;
} // namespace TraceDriverWord

// The chip-class flags that choose a driver.
inline constexpr uint32_t TraceDriverFlagA = 0x10000;
inline constexpr uint32_t TraceDriverFlagB = 0x20000;
inline constexpr int MaxTraceFifoSize = 500;

// The resource id of the chip's trace driver; nothing for chips without one.
std::optional<uint32_t> TraceDriverResource(const CpuClass& cpu);

// The driver's words; nothing when the chip has no driver or the program carries none.
std::optional<std::vector<uint16_t>> LoadTraceDriver(const CpuClass& cpu);

// The driver's size and the FIFO size its header asks for, both in words; false without one.
bool TraceDriverSizes(const CpuClass& cpu, int& driverSize, int& fifoSize);

struct TraceDriverInfo {
    std::vector<uint16_t> words;
    int fifoSize = 0;
};

// False without a driver; a FIFO size above 500 shows "TRACE: Invalid fifo size, internal
// Qorlan error!!!" and gives false.
bool GetTraceDriverInfo(const CpuClass& cpu, PromptIf& prompt, TraceDriverInfo& info);

} // namespace qor
