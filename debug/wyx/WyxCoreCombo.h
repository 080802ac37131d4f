// The main frame's core selector: one owner-drawn entry per Wyx core of the chip. The combo
// draws its entries from the store's slots, so filling it only sizes it.
#pragma once
#include <cstdint>

namespace qor::wyx {

// What filling asks of the combo box; the debugger views implement it over the control.
class WyxCoreComboIf {
public:
    virtual ~WyxCoreComboIf() = default;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual void AddEmptyEntry() = 0;
    virtual void Select(int index) = 0;
    virtual void Redraw() = 0;
};

// n := the chip class's Wyx cores (low 6 bits of its flags). A combo that already holds n entries
// is only redrawn; otherwise it gets n empty entries and entry 0 is selected (a chip without Wyx
// cores leaves it empty).
void FillWyxCoreCombo(WyxCoreComboIf& combo, uint32_t chipClassFlags);

} // namespace qor::wyx
