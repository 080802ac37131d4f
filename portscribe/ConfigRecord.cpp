/*
 * Looks values up in the choice tables: a controller value gives its display name, a rate mask its
 * list of rates in Hz.
 */
#include "portscribe/ConfigRecord.h"

#include <cstdlib>

namespace qor::portscribe {

const char* ChipDisplayName(uint32_t value) {
    for (const KeyChoice& chip : ControllerChoices) {
        if (chip.value == value)
            return chip.text;
    }
    return nullptr;
}

SelectedRates RatesFromMask(uint32_t mask) {
    SelectedRates selected;
    for (const KeyChoice& rate : RateChoices) {
        // Mask 0x012 selects 44100 and 88200 and so sets highRates; bits that no entry has are
        // ignored.
        if ((mask & rate.value) == 0)
            continue;
        const auto hz = static_cast<uint32_t>(std::strtoul(rate.text, nullptr, 10));
        selected.rates.push_back(hz);
        selected.highRates = selected.highRates || hz >= 88200;
    }
    return selected;
}

} // namespace qor::portscribe
