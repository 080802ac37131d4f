// The area-kind table of the linked listing.
#include "debug/listing/ListingArea.h"

#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

// Sorts area names into kinds by two tables, prefixes first and exact names second, and gives each
// kind its label and its place in or out of the line tables. A name that matches neither table
// becomes None, so the caller has a valid slot index for any name.
struct AreaName {
    std::string_view name;
    ListingArea area;
};

// Tested in this order: "txth1" must not be taken for anything else, and the prefixes come
// before the exact names.
constexpr std::array<AreaName, 5> Prefixes{{
    {"text", ListingArea::Text},
    {"const", ListingArea::Const},
    {"txth", ListingArea::Txth},
    {"cnsth", ListingArea::Cnsth},
    {"cnstu", ListingArea::Cnstu},
}};

// A longer name does not match here: "data1" gives None, while "text1" gives Text by its prefix.
constexpr std::array<AreaName, 8> ExactNames{{
    {"data", ListingArea::Data},
    {"iram", ListingArea::Iram},
    {"iramh", ListingArea::Iramh},
    {"fixd", ListingArea::Fixd},
    {"fixi", ListingArea::Fixi},
    {"systab", ListingArea::SysTab},
    {"bss", ListingArea::Bss},
    {"idata", ListingArea::Idata},
}};

// Indexed by the enum's value, so the order must be that of ListingArea, and a new kind needs its
// label at the same position.
constexpr std::array<std::string_view, ListingAreaCount> Labels{
    "None", "Text", "Const", "Data",  "Iram",   "Iramh", "Fixd",
    "Fixi", "Txth", "Cnsth", "Cnstu", "SysTab", "Bss",   "Idata",
};

} // namespace

ListingArea AreaKindOf(std::string_view name) {
    for (const AreaName& prefix : Prefixes)
        if (HasPrefixNoCase(name, prefix.name))
            return prefix.area;
    for (const AreaName& exact : ExactNames)
        if (StrEqualNoCase(name, exact.name))
            return exact.area;
    return ListingArea::None;
}

std::string_view ListingAreaLabel(ListingArea area) {
    return Labels[ListingAreaIndex(area)];
}

bool EntersLineTables(ListingArea area) {
    switch (area) {
    case ListingArea::Text:
    case ListingArea::Const:
    case ListingArea::Txth:
    case ListingArea::Cnsth:
    case ListingArea::Cnstu:
        return true;
    default:
        return false;
    }
}

} // namespace qor
