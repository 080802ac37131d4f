// The main frame's core selector: one owner-drawn entry per Wyx core of the chip. The combo
// draws its entries from the store's slots, so filling it only sizes it.
#pragma once
#include <cstdint>
#include <string>

namespace qor::wyx {

// What filling asks of the combo box; the debugger views implement it over the control.
class WyxCoreComboIf {
public:
    virtual ~WyxCoreComboIf() = default;
    virtual int EntryCount() const = 0;
    virtual void ClearEntries() = 0;
    virtual void AddEmptyEntry() = 0;
    virtual void SelectEntry(int index) = 0;
    virtual void RedrawEntries() = 0;
};

// n := the chip class's Wyx cores (low 6 bits of its flags). A combo that already holds n entries
// is only redrawn; otherwise it gets n empty entries and entry 0 is selected (a chip without Wyx
// cores leaves it empty).
void FillWyxCoreCombo(WyxCoreComboIf& combo, uint32_t chipClassFlags);

} // namespace qor::wyx

namespace qor::wyx {

class WyxCoreSlot;

// The text of item `item` of the core combo: "#63 (83Fh" with the core number and its memory
// space, then ", ???" for no item or one past the chip's cores, ", NAME" for a slot with a
// program, ", <unknown>" for a slot whose state is above 0, and ")".
std::string WyxCoreItemText(int item, int cores, const WyxCoreSlot* slot);

// The disc colour of a core state (COLORREF: red in the low byte): 0 white, 1 yellow, 2 blue, 3
// magenta, 4 green, 5 dark green; any other state the stock grey.
inline constexpr uint32_t WyxStockGrey = 0x808080;
uint32_t WyxCoreStateColour(int state);

} // namespace qor::wyx
