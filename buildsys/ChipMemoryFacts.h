// What the post-link checks need to know of the chip and of the configuration's target profile:
// the family, where the internal RAM starts and ends, and the sizes of the memories a link may
// fill. Plain values, so the checks run on any profile's figures and in tests without one.
#pragma once
#include "common/TargetProfile.h"

#include <cstdint>

namespace qor {

struct ChipMemoryFacts {
    int32_t familyCode = 0;
    int32_t internalRamStart = 0x18; // first internal RAM word a program may place data at
    int32_t iramHighEnd = 0x100;     // end of the upper internal RAM (IDATAHIGH)
    uint32_t xdataStart = 0;         // the chip's XDATA start, page in the high half
    int32_t internalRamSize = 0;     // usable internal RAM, words
    int32_t codeSpaceSize = 0;       // words
    int32_t fastRamSize = 0;         // words; 0 on families without fast RAM
    int codeMapping = 1;             // CodeMappingIntram: the code runs from internal RAM

    bool IsCxxx() const { return familyCode == FamilyCodeCxxx; }
};

} // namespace qor

namespace qor {

// The facts of the configuration's target profile.
ChipMemoryFacts ChipMemoryFactsFor(const TargetProfile& profile);

} // namespace qor
