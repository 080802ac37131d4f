#include "portscribe/ConfigRecord.h"

#include <cstdlib>

namespace qor::portscribe {
namespace {

struct ChipName {
    uint32_t value;
    const char* text;
};

constexpr std::array<ChipName, 6> ChipNames = {{
    {0xCA00, "Kelvo QORCxxx FS Explicit FB"},
    {0xCA01, "Kelvo QORCxxx HS Explicit FB"},
    {0xCA02, "Kelvo QORCxxx FS Synchronous"},
    {0xCA03, "Kelvo QORCxxx HS Synchronous"},
    {0xCA04, "Kelvo QORCxxx FS Implicit FB"},
    {0xCA05, "Kelvo QORCxxx HS Implicit FB"},
}};

constexpr std::array<RateChoice, 7> Rates = {{
    {"32000", 0x001},
    {"44100", 0x002},
    {"48000", 0x004},
    {"88200", 0x010},
    {"96000", 0x020},
    {"176400", 0x080},
    {"192000", 0x100},
}};

} // namespace

const char* ChipDisplayName(uint32_t value) {
    for (const ChipName& chip : ChipNames) {
        if (chip.value == value)
            return chip.text;
    }
    return nullptr;
}

const std::array<RateChoice, 7>& RateTable() {
    return Rates;
}

SelectedRates RatesFromMask(uint32_t mask) {
    SelectedRates selected;
    for (const RateChoice& rate : Rates) {
        if ((mask & rate.bit) == 0)
            continue;
        const auto hz = static_cast<uint32_t>(std::strtoul(rate.text, nullptr, 10));
        selected.rates.push_back(hz);
        selected.highRates = selected.highRates || hz >= 88200;
    }
    return selected;
}

} // namespace qor::portscribe
