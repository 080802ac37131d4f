// The area kinds of the linked listing: which area a module listing's ".area" line switches to,
// the name messages give it, and whether its code lines enter the line tables. The post-link
// step numbers them its own way, apart from the map reader's MapArea, and keeps its per-module
// positions in one slot per kind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

enum class ListingArea : uint8_t {
    None,  // any name outside the table
    Text,  // names beginning with "text"
    Const, // names beginning with "const"
    Data,
    Iram,
    Iramh,
    Fixd,
    Fixi,
    Txth,  // names beginning with "txth"
    Cnsth, // names beginning with "cnsth"
    Cnstu, // names beginning with "cnstu"
    SysTab,
    Bss,
    Idata,
};

inline constexpr size_t ListingAreaCount = 14;

inline size_t ListingAreaIndex(ListingArea area) {
    return static_cast<size_t>(area);
}

// The kind of an area name, ignoring case: the prefixed kinds first (text, const, txth, cnsth,
// cnstu), then the exact names.
ListingArea AreaKindOf(std::string_view name);

// "Text", "SysTab", ...; "None" for the kind outside the table.
std::string_view ListingAreaLabel(ListingArea area);

// The code-space kinds, whose code lines get (address, listing line) pairs.
bool EntersLineTables(ListingArea area);

} // namespace qor
