// The chip a Kyv run assembles for: the target and option word the build gave, as $TARGET
// statements left them, and the switches of its chip class. The keyword tables, the evaluator,
// the symbol table and the features that differ by chip read it.
#pragma once
#include "common/ChipClasses.h"
#include "common/TargetProfile.h"

#include <cstdint>

namespace qor {

struct KyvChipState {
    TargetProfile target;
    uint32_t optionWord = 0;
    // The build's generic-target switch, taken from the options when the keyword tables load
    // and at the start of every run: a generic build assembles for the generic chip row.
    bool genericTarget = false;

    // Switches of the chip class, set at the start of a build. The chip class lacks the
    // C-support instructions: they are emulated, or refused.
    bool wyxCore = false;
    bool emulatesCSupport = false;
    bool rejectsCSupport = false;

    // The switches of the chip class the build assembles for (a generic build: no Wyx core,
    // the C-support instructions refused), set at the start of a build.
    void SetChipSwitches(bool generic) {
        const CpuClass& cpu = target.Cpu();
        wyxCore = !generic && (cpu.flags & CpuFlag::WyxCoreMask) != 0;
        emulatesCSupport = !generic && (cpu.flags & CpuFlag::ExtendedStack) == 0;
        rejectsCSupport = generic;
    }

    // The chip row the run assembles for.
    const CpuClass& ChipRow() const { return genericTarget ? CpuClass::Generic() : target.Cpu(); }
    bool IsCxxxTarget() const { return ChipRow().familyCode == FamilyCodeCxxx; }
    bool WyxCoreCapable() const { return wyxCore && !genericTarget; }
};

} // namespace qor
