// The lines the debugger's stores keep, as the views count them: the stores carry UnknownValue
// (or a negative line) where nothing was found, and the listing queries count listing lines from
// 1 (0: none) while the editors count from 0.
#pragma once
#include "common/UnknownValue.h"

#include <cstdint>

namespace qor {

inline int32_t KnownLine(int32_t line) {
    return line == static_cast<int32_t>(UnknownValue) || line < 0 ? -1 : line;
}

inline int32_t EditorLineOfListing(int32_t listingLine) {
    return listingLine == static_cast<int32_t>(UnknownValue) || listingLine <= 0 ? -1 : listingLine - 1;
}

} // namespace qor
