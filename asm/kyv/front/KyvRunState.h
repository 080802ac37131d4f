// The scalar state of one Kyv run: what the statements of the source switched, which chip
// row it assembles for, where the passes are, and the totals the build reads afterwards.
// The frame holds it and hands it to the parts with the rest of the run's data (KyvRunData);
// the reset at the start of a run clears what does not carry over.
#pragma once
#include "common/ChipClasses.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <string>

namespace qor {

// The XFUNC or LFUNC being assembled: its name and the source lines that opened them (0: none).
struct OpenFunctionState {
    std::string name;
    int32_t xfuncLine = 0;
    int32_t lfuncLine = 0;
};

struct KyvRunState {
    // The target and option word the build gave, as $TARGET statements left them.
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

    bool relocatable = false;
    bool linkFirst = false;
    bool keepCase = false;
    // A stopped run places and reports nothing more.
    bool stopped = false;
    // The run's source holds a $JUMPFIX: pass 2 may turn jump fixing on (or off) whatever the
    // build asked, so another run may follow.
    bool jumpFixDirective = false;
    bool inPass1 = false;
    int32_t passIndex = -1;
    int32_t macroDebugLevel = 0;
    std::string currentFileName;
    OpenFunctionState openFunction;

    // The code size pass 1 counted, the size of the final image, and how many runs it took.
    int32_t pass1CodeSize = 0;
    int32_t finalCodeSize = 0;
    int runCount = 0;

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
