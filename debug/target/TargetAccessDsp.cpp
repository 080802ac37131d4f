// The QORAxxx chips' DSP word memory and the Wyx cores of the later chips, through the monitor's
// DSP opcodes. Each operation answers a fixed value without any traffic on chips it does not
// apply to.
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

namespace qor {
namespace {

// Family ids up to this one are QORAxxx chips.
constexpr uint16_t LastQorA = 0xAFFF;

} // namespace

uint32_t TargetAccess::ReadDspHigh(uint16_t index) {
    if (familyId_ > LastQorA)
        return NoDspWord;
    return link_.SetDspBreak(index, 0);
}

uint32_t TargetAccess::ReadDspWord24(uint16_t index) {
    if (familyId_ > LastQorA)
        return NoDspWord;
    const uint32_t high = link_.SetDspBreak(index, 0);
    const uint32_t low = link_.ReadDsp(index, 0);
    if (high == UnknownValue || low == UnknownValue)
        return UnknownValue;
    return (high << 12) | ((low >> 4) & 0xFFF);
}

uint32_t TargetAccess::ReadDspWord32(uint16_t index) {
    if (familyId_ > LastQorA)
        return NoDspWord;
    const uint32_t high = link_.SetDspBreak(index, 0);
    const uint32_t low = link_.ReadDsp(index, 0);
    if (high == UnknownValue || low == UnknownValue)
        return UnknownValue;
    return (high << 16) | (low & 0xFFFF);
}

void TargetAccess::WriteDspWord(uint16_t index, uint32_t value) {
    if (familyId_ > LastQorA)
        return;
    link_.Commands().WriteDsp(index, 0, value);
}

uint32_t TargetAccess::ReadWyx(uint16_t address, uint16_t word) {
    if (!Halted())
        return UnknownValue;
    if (familyId_ <= LastQorA)
        return NoWyxWord;
    return link_.ReadDsp(address, word);
}

bool TargetAccess::WriteWyx(uint16_t address, uint16_t word, uint32_t value) {
    if (!link_.Linked() || familyId_ <= LastQorA)
        return false;
    return link_.Commands().WriteDsp(address, word, value);
}

uint32_t TargetAccess::SetWyxBreak(uint16_t address, uint8_t core) {
    if (!Halted() || familyId_ <= LastQorA)
        return NoWyxBreak;
    return link_.SetDspBreak(address, core);
}

uint32_t TargetAccess::WaitWyxBreak(uint16_t address, uint8_t core) {
    if (!link_.Linked() || familyId_ <= LastQorA)
        return NoWyxBreak;
    return link_.Commands().WaitDspBreak(address, core);
}

uint32_t TargetAccess::ReadWyxBreakData(uint16_t reg, uint8_t core) {
    if (!link_.Linked() || familyId_ <= LastQorA)
        return NoWyxBreak;
    return link_.Commands().ReadDspBreakData(reg, core);
}

} // namespace qor
