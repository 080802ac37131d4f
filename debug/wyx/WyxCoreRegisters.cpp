// Reading a halted Wyx core's registers into its slot's shadow. The break-data selectors: 0xE0
// the program counter, 0xC0 + e and 0xD0 + e the X and R registers of bank entry e (bank × 8 +
// i), 0xF0 + bank × 8 status A; on QORCxxx chips 0x8D0 + e and 0x10D0 + e the lower parts of the
// R6/R7 accumulators. Status B lies in core memory at 0x1FFD (bank 0) or 0x1FFC (bank 1).
#include "debug/link/MonitorProtocol.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxAccumulator.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxWord.h"

namespace qor::wyx {
namespace {

constexpr uint16_t ProgramCounterData = 0xE0;
constexpr uint16_t XData = 0xC0;
constexpr uint16_t RData = 0xD0;
constexpr uint16_t StatusAData = 0xF0;
constexpr uint16_t AccumulatorMiddleData = 0x8D0;
constexpr uint16_t AccumulatorLowData = 0x10D0;
constexpr uint16_t StatusBWord = 0x1FFD;
constexpr uint32_t BankBit = 1u << 10;
constexpr uint32_t ExtendedAccumulators = 0x100;
constexpr int FirstAccumulator = 6;

} // namespace

bool WyxCoreSlot::ReadRegisters(TargetAccess& target) {
    const uint8_t c = core_;
    bool ok = true;
    auto data = [&](uint16_t selector) {
        const uint32_t value = target.ReadWyxBreakData(selector, c);
        ok = ok && WyxWordArrived(value);
        return value & WyxWordMask;
    };

    const uint32_t status = target.WaitWyxBreak(1, c);
    if (status > 0xFFFF) {
        registers.Invalidate();
        return false;
    }
    const uint32_t b = (status & BankBit) != 0 ? 1 : 0;
    registers.bank = b;
    registers.pc = (data(ProgramCounterData) >> 8) & 0xFFFF;

    const bool qorc = target.FamilyId() == monitor::FamilyQorCxxx;
    registers.statusA = 0;
    registers.statusB = 0;
    if (qorc) {
        registers.statusA = data(static_cast<uint16_t>(StatusAData | (b * 8)));
        const uint32_t mode = target.ReadWyx(static_cast<uint16_t>(StatusBWord - b),
                                             static_cast<uint16_t>(c | WyxBreakpointStore::CoreMemory));
        ok = ok && WyxWordArrived(mode);
        registers.statusB = mode & WyxWordMask;
    }
    const bool extended = (registers.statusB & ExtendedAccumulators) != 0;
    for (int i = 0; i < WyxRegisters::Count; ++i) {
        const uint16_t e = static_cast<uint16_t>(b * 8 + static_cast<uint32_t>(i));
        const size_t at = static_cast<size_t>(i);
        registers.x[at] = (data(XData | e) >> 8) & 0xFFFF;
        const uint32_t high = data(RData | e);
        if (qorc && i >= FirstAccumulator) {
            AccumulatorWire wire{high, data(AccumulatorMiddleData | e), data(AccumulatorLowData | e)};
            registers.r[at] = AccumulatorFromWire(wire, extended);
        } else {
            registers.r[at] = static_cast<int64_t>(high);
        }
    }
    if (!ok) {
        registers.Invalidate();
        return false;
    }
    return true;
}

} // namespace qor::wyx
