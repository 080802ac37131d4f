// Sizing the core selector to the chip, and the text and colour of its entries.
#include "debug/wyx/WyxCoreCombo.h"

#include "common/ChipClasses.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxProgram.h"

#include <cstdio>

namespace qor::wyx {

// Sizes the core selector and supplies what its entries show. Filling adds only empty entries;
// their text and disc colour are worked out from the item number and the slot's program and state.
// An unchanged count asks for a redraw and selects nothing, while a rebuild with at least one core
// selects entry 0.
void FillWyxCoreCombo(WyxCoreComboIf& combo, uint32_t chipClassFlags) {
    const int cores = static_cast<int>(chipClassFlags & CpuFlag::WyxCoreMask);
    if (combo.EntryCount() == cores) {
        combo.RedrawEntries();
        return;
    }
    combo.ClearEntries();
    for (int i = 0; i < cores; ++i)
        combo.AddEmptyEntry();
    if (cores > 0)
        combo.SelectEntry(0);
}

std::string WyxCoreItemText(int item, int cores, const WyxCoreSlot* slot) {
    // Item 0 is core 63 and item 3 core 60, which reads "#60 (83Ch"; the mask keeps a stray item
    // within three digits, so head is long enough.
    const unsigned core = static_cast<unsigned>(WyxBreakpointStore::FirstCore - item) & 0xFF;
    char head[32];
    std::snprintf(head, sizeof head, "#%02u (%3Xh", core, core | WyxBreakpointStore::CoreMemory);
    std::string text = head;
    if (item < 0 || item >= cores || slot == nullptr)
        text += ", ???";
    else if (slot->Program() != nullptr)
        text += ", " + slot->Program()->Name();
    else if (slot->State() > WyxCoreSlot::NoProgram)
        text += ", <unknown>";
    return text + ")";
}

uint32_t WyxCoreStateColour(int state) {
    switch (state) {
    case 0:
        return 0xFFFFFF;
    case 1:
        return 0x00FFFF;
    case 2:
        return 0xFF0000;
    case 3:
        return 0xFF00FF;
    case 4:
        return 0x00FF00;
    case 5:
        return 0x008000;
    default:
        return WyxStockGrey;
    }
}

} // namespace qor::wyx
