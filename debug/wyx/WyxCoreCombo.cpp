// Sizing the core selector to the chip.
#include "debug/wyx/WyxCoreCombo.h"

#include "common/ChipClasses.h"

namespace qor::wyx {

void FillWyxCoreCombo(WyxCoreComboIf& combo, uint32_t chipClassFlags) {
    const int cores = static_cast<int>(chipClassFlags & CpuFlag::WyxCoreMask);
    if (combo.Count() == cores) {
        combo.Redraw();
        return;
    }
    combo.Clear();
    for (int i = 0; i < cores; ++i)
        combo.AddEmptyEntry();
    if (cores > 0)
        combo.Select(0);
}

} // namespace qor::wyx
