// The QSPI SRAM configuration word: page order and size in the top and low bits, the clock
// divider in bits 4-7 and the chip-select high time in bits 11-13.
#include "buildsys/QspiSramConfig.h"

#include <algorithm>

namespace qor {

namespace {

// The controller clock the divider steps down from, MHz.
constexpr int ControllerMhz = 200;
// The divider field holds four bits; an SRAM slower than its largest step still gets that step.
constexpr int LargestDivider = 15;

int ClockDivider(int mhz) {
    if (mhz >= ControllerMhz / 2)
        return 0;
    int steps = 1;
    while (steps < LargestDivider && ControllerMhz / (2 + steps) > mhz)
        ++steps;
    return steps;
}

} // namespace

uint16_t QspiSramConfigWord(const TargetProfile& profile, const BoardQspiSettings* board,
                            std::vector<std::string>* warnings) {
    if (profile.kindA != MemoryKind::QspiSram)
        return 0;
    uint32_t word = profile.portBFirst ? 0x4000 : 0x8000;
    word |= profile.sizeA > 15 ? 6 : 4;
    int mhz = 16;
    uint32_t csHigh = 4;
    if (board) {
        if (board->spiSramQuad == 1)
            word |= 1;
        mhz = std::max(board->spiSramMhz, 10);
        const int steps = (std::max(board->spiSramCsHigh, 0) + 4) / 5;
        csHigh = static_cast<uint32_t>(std::min(steps == 0 ? 0 : steps - 1, 7));
    } else if (warnings) {
        warnings->push_back("!W Using Default Configuration for QSPI SRAM");
    }
    word |= static_cast<uint32_t>(ClockDivider(mhz)) << 4;
    word |= csHigh << 11;
    return static_cast<uint16_t>(word);
}

std::string QspiSramFamily(const BoardQspiSettings* board) {
    if (board && !board->spiSramFamily.empty())
        return board->spiSramFamily;
    return "23LC";
}

} // namespace qor
