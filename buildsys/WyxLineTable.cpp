/*
 * Stores each listing line in the slot of its address and in the index for the reverse lookup,
 * refusing addresses outside the table.
 */
#include "buildsys/WyxLineTable.h"

#include <algorithm>

namespace qor {

bool WyxLineTable::SetLine(int32_t address, int32_t line) {
    if (address < 0 || address >= SlotCount)
        return false;
    count_ = std::max(count_, address + 1);
    slots_[static_cast<size_t>(address)] = line;
    index_.Add(line, address);
    return true;
}

int32_t WyxLineTable::Line(int32_t address) const {
    return address >= 0 && address < SlotCount ? slots_[static_cast<size_t>(address)] : 0;
}

} // namespace qor
