// The memory facts as the profile's chip class and memory configuration give them.
#include "buildsys/ChipMemoryFacts.h"

namespace qor {

ChipMemoryFacts ChipMemoryFactsFor(const TargetProfile& profile) {
    const CpuClass& chip = profile.Cpu();
    ChipMemoryFacts facts;
    facts.familyCode = chip.familyCode;
    facts.internalRamStart = chip.kernelDataStart;
    facts.iramHighEnd = chip.idataLimit;
    facts.xdataStart = profile.GetXdataStart();
    facts.internalRamSize = static_cast<int32_t>(profile.GetInternalRamSize().usable);
    facts.codeSpaceSize = static_cast<int32_t>(profile.GetCodeSpaceSize());
    facts.fastRamSize = static_cast<int32_t>(profile.GetFastRamSize());
    facts.codeMapping = profile.codeMapping;
    return facts;
}

} // namespace qor
