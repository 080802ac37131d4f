/*
 * Packs a device's read parameters into four register words without touching hardware. The
 * single-bit and quad branches fill the first two words from their own command, dummy code and
 * clock limit; chip-select time and divider are then packed the same way for both.
 */
#include "programmer/QspiControllerSettings.h"

#include <algorithm>

namespace qor {
namespace {

// The controller's base clock in MHz; the divider n gives BaseClock / (n + 2).
constexpr uint32_t BaseClockMHz = 200;
constexpr uint16_t SingleFallbackDivider = 6;
constexpr uint16_t QuadFallbackDivider = 2;
constexpr uint32_t MaxCsHighCode = 7;
constexpr uint16_t MappedFlag = 0x8000;

} // namespace

uint16_t QspiClockDivider(uint32_t maxMHz, uint16_t fallback) {
    if (maxMHz == 0)
        return fallback;
    // BaseClockMHz / (n + 2) falls to 1 at n = 99, which every non-zero maximum allows.
    uint16_t n = 0;
    // Integer quotients are compared: for 50 MHz they run 100, 66, 50, so n ends at 2.
    while (maxMHz < BaseClockMHz / (n + 2u))
        ++n;
    return n;
}

std::array<uint16_t, 4> ComputeQspiControllerSettings(const QspiDeviceParams& p, bool dual, bool singleBit) {
    std::array<uint16_t, 4> r{};
    uint16_t divider = 0;
    if (singleBit) {
        r[0] = static_cast<uint16_t>(0x200 + (p.singleRead & 0xFF));
        r[1] = static_cast<uint16_t>(((p.singleDummyCode & 0xF) << 3 | (p.addressBytes & 7)) << 1);
        divider = QspiClockDivider(p.singleMaxMHz, SingleFallbackDivider);
    } else {
        r[0] = static_cast<uint16_t>(0x200 + (p.quadIoRead & 0xFF));
        r[1] = static_cast<uint16_t>(0x100 | ((p.quadDummyCode & 0xF) << 3 | (p.addressBytes & 7)) << 1);
        const bool extendedOnly = (p.options & QspiOption::ExtendedSpi) && !(p.options & QspiOption::ExtendedAddress);
        // The shift left bit 0 clear, so adding 1 sets just that bit: dummy code 6 with 3 address
        // bytes gives 0x166, then 0x167.
        if (!extendedOnly)
            r[1] = static_cast<uint16_t>(r[1] + 1);
        divider = QspiClockDivider(p.quadMaxMHz, QuadFallbackDivider);
    }
    // Rounds up to steps of 5, so 12 gives 3; values above 35 are held at 7, which keeps the code
    // below bit 15.
    const uint32_t csHigh = std::min<uint32_t>((p.csHigh + 4) / 5, MaxCsHighCode);
    r[2] = static_cast<uint16_t>(csHigh << 12 | (dual ? 0x890 : 0x90));
    r[3] = static_cast<uint16_t>(divider | MappedFlag);
    return r;
}

} // namespace qor
