// The fourteen area kinds of a linked map: the name the map file gives each one, the segment name
// messages use for it and the memory it lies in. These are the map's own numbers; the listing
// areas of the post-link step are numbered differently and have a type of their own, so the
// two can never be mixed up.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qor {

enum class MapArea : uint8_t {
    Fixd,  // FIXDAT
    Text,  // CODE
    Const, // CONST
    Idata, // ROMVAR
    Txth,  // CODEHIGH
    Cnsth, // CONSTHIGH
    Cnstu, // CONSTUPPER
    Data,  // RAMVAR
    Bss,   // XDATA
    Fixi,  // FIXIDATA
    Iram,  // IDATA
    Iramh, // IDATAHIGH
    Stack, // STACK
    Fram,  // FASTDATA
};

inline constexpr size_t MapAreaCount = 14;
// Instances of one area kind the map can name ("text" is instance 0, "text1" to "text7" the
// others).
inline constexpr size_t MapAreaInstanceCount = 8;

enum class MapMemoryClass : uint8_t {
    Code,    // code and constants
    Xdata,   // external data RAM
    Iram,    // internal RAM
    FastRam, // the fast RAM of Cxxx chips
};

struct MapAreaKind {
    MapArea area;
    const char* areaName;
    const char* segmentName;
    MapMemoryClass memoryClass;
};

// Every area kind, in the map's order (the order look-ups search them in).
const std::array<MapAreaKind, MapAreaCount>& MapAreaKinds();

inline size_t MapAreaIndex(MapArea area) {
    return static_cast<size_t>(area);
}

struct MapAreaToken {
    MapArea area;
    size_t instance;
};

// The area and instance an area row's first token names, ignoring case: an area name, or an
// area name followed by one instance digit 0-7. None for any other token ("text8", "cst",
// "systab").
std::optional<MapAreaToken> MatchMapAreaToken(std::string_view token);

} // namespace qor
