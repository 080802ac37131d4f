// The state of one Kyv run, in the pieces its users read: the chip it assembles for, the
// switches of the module it makes, where the passes stand, and the totals of the build. The
// frame owns it whole and hands each part only the pieces that part reads, so that a part
// sees nothing of the others; the reset at the start of a run clears what does not carry over.
#pragma once
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvRunTotals.h"

namespace qor {

struct KyvRunState {
    KyvChipState chip;
    KyvModuleSwitches switches;
    KyvPassPosition position;
    KyvRunTotals totals;
};

} // namespace qor
