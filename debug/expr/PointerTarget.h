// The map symbol a pointer value points into, as the watch list shows it after the value:
// "table[2]", or "buffer | 00010000" when the value carries bits the search masked off.
#pragma once
#include "buildsys/MapFileReader.h"
#include "debug/info/DebugTypes.h"

#include <cstdint>
#include <string>

namespace qor {

struct PointerTarget {
    const MapSymbol* symbol = nullptr;
    // The type of what the pointer points to; it gives the element size.
    const dbginfo::BaseType* type = nullptr;
    int32_t start = 0;
    int64_t end = 0;
    uint32_t value = 0;
    uint32_t mask = 0;

    // False when nothing was found or the value lies inside an element rather than on its start.
    bool Format(std::string& text) const;
};

} // namespace qor
