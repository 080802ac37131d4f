// Fixed-size list of AES regions.
#include "asm/base/AesRegionList.h"

namespace qor {

bool AesRegionList::Add(uint32_t start, uint32_t end, uint32_t third, uint32_t fourth, uint8_t flag) {
    if (count_ >= MaxRegions)
        return false;
    entries_[static_cast<size_t>(count_++)] = {start, end, third, fourth, flag};
    return true;
}

} // namespace qor
