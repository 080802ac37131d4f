// The area kind table of the map and the matching of area row names.
#include "buildsys/MapArea.h"

#include "common/TextHelpers.h"

namespace qor {
namespace {

using C = MapMemoryClass;

constexpr std::array<MapAreaKind, MapAreaCount> Kinds{{
    {MapArea::Fixd, "fixd", "FIXDAT", C::Code},
    {MapArea::Text, "text", "CODE", C::Code},
    {MapArea::Const, "const", "CONST", C::Code},
    {MapArea::Idata, "idata", "ROMVAR", C::Code},
    {MapArea::Txth, "txth", "CODEHIGH", C::Code},
    {MapArea::Cnsth, "cnsth", "CONSTHIGH", C::Code},
    {MapArea::Cnstu, "cnstu", "CONSTUPPER", C::Code},
    {MapArea::Data, "data", "RAMVAR", C::Xdata},
    {MapArea::Bss, "bss", "XDATA", C::Xdata},
    {MapArea::Fixi, "fixi", "FIXIDATA", C::Iram},
    {MapArea::Iram, "iram", "IDATA", C::Iram},
    {MapArea::Iramh, "iramh", "IDATAHIGH", C::Iram},
    {MapArea::Stack, "stack", "STACK", C::Xdata},
    {MapArea::Fram, "fram", "FASTDATA", C::FastRam},
}};

} // namespace

const std::array<MapAreaKind, MapAreaCount>& MapAreaKinds() {
    return Kinds;
}

std::optional<MapAreaToken> MatchMapAreaToken(std::string_view token) {
    // Whole names are compared, never prefixes: "iramh" is its own area, not "iram" with a
    // stray letter.
    for (const MapAreaKind& kind : Kinds) {
        const std::string_view name = kind.areaName;
        if (token.size() < name.size() || !StrEqualNoCase(token.substr(0, name.size()), name))
            continue;
        if (token.size() == name.size())
            return MapAreaToken{kind.area, 0};
        if (token.size() == name.size() + 1) {
            const char digit = token.back();
            if (digit >= '0' && digit <= '7')
                return MapAreaToken{kind.area, static_cast<size_t>(digit - '0')};
        }
    }
    return std::nullopt;
}

} // namespace qor
