// Choosing and reading the trace driver; see TraceDriver.h.
#include "debug/trace/TraceDriver.h"

#include "debug/link/TargetImages.h"
#include "platform/Prompt.h"

namespace qor {

namespace {
// Picks the trace driver for a chip from its class flags, reads that resource as 16-bit words and
// takes the FIFO size from the driver's own header. Both query methods go through LoadTraceDriver,
// and no state is kept between calls. Only GetTraceDriverInfo enforces the FIFO limit and reports
// to the user.
constexpr uint32_t DriverFlagA = 11003;
constexpr uint32_t DriverFlagB = 11004;
constexpr uint32_t DriverA43x = 11005;
} // namespace

std::optional<uint32_t> TraceDriverResource(const CpuClass& cpu) {
    // Flag A is tested first, so it decides for a chip that has both flags.
    if (cpu.flags & TraceDriverFlagA)
        return DriverFlagA;
    if (cpu.flags & TraceDriverFlagB)
        return cpu.familyCode == FamilyCodeA43x ? DriverA43x : DriverFlagB;
    return std::nullopt;
}

std::optional<std::vector<uint16_t>> LoadTraceDriver(const CpuClass& cpu) {
    const std::optional<uint32_t> id = TraceDriverResource(cpu);
    if (!id)
        return std::nullopt;
    const auto bytes = FindTargetImage(*id);
    if (!bytes || bytes->size() < 2)
        return std::nullopt;
    // An odd last byte is dropped; the bytes 0x34 0x12 become the word 0x1234.
    std::vector<uint16_t> words(bytes->size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    return words;
}

bool TraceDriverSizes(const CpuClass& cpu, int& driverSize, int& fifoSize) {
    const std::optional<std::vector<uint16_t>> words = LoadTraceDriver(cpu);
    if (!words || words->size() <= TraceDriverWord::FifoSize)
        return false;
    driverSize = static_cast<int>(words->size());
    fifoSize = (*words)[TraceDriverWord::FifoSize];
    return true;
}

bool GetTraceDriverInfo(const CpuClass& cpu, PromptIf& prompt, TraceDriverInfo& info) {
    std::optional<std::vector<uint16_t>> words = LoadTraceDriver(cpu);
    if (!words || words->size() <= TraceDriverWord::FifoSize)
        return false;
    const int fifoSize = (*words)[TraceDriverWord::FifoSize];
    if (fifoSize > MaxTraceFifoSize) {
        prompt.MessageBox("TRACE: Invalid fifo size, internal Qorlan error!!!", "", PromptButtons::Ok,
                          PromptIcon::Error);
        return false;
    }
    // info is written only after the checks have passed, so a false result leaves the caller's
    // copy as it was.
    info.words = std::move(*words);
    info.fifoSize = fifoSize;
    return true;
}

} // namespace qor
