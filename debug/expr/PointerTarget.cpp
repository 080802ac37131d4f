// Where a pointer value points: the map symbol whose extent holds it, and its text with the
// element index inside a table.
#include "debug/expr/PointerTarget.h"

#include "debug/expr/TargetValue.h"

#include <cstdio>

namespace qor {

using dbginfo::TypeKind;

namespace {

constexpr uint32_t CodeMask = 0x7FFFF;
constexpr uint32_t DataMask = 0xFFFF;

bool Search(const MapFileReader& map, MapMemoryClass memoryClass, uint32_t value, uint32_t mask,
            const dbginfo::BaseType* type, PointerTarget& target) {
    MapExtent extent;
    if (!map.GetExtentAt(memoryClass, static_cast<int32_t>(value & mask), extent))
        return false;
    // An extent may carry no symbol of its own; the symbol at its start address then names it.
    const MapSymbol* symbol = extent.symbol ? extent.symbol : map.FindSymbolByAddress(memoryClass, extent.start);
    if (symbol == nullptr)
        return false;
    // The value is kept unmasked beside its mask so that Format can show the bits the search
    // ignored.
    target = {symbol, type, extent.start, extent.end, value, mask};
    return true;
}

// A map symbol of code is never a table.
bool IsCodeArea(MapArea area) {
    return area == MapArea::Text || area == MapArea::Txth;
}

} // namespace

bool TargetValue::FindPointedSymbol(PointerTarget& target, const MapFileReader& map) const {
    const uint32_t value = location_.address + offset_;
    // A null pointer points into nothing, even when a symbol lies at address 0.
    if (value == 0)
        return false;
    switch (location_.kind) {
    case LocationKind::ConstantPage:
    case LocationKind::ConstantZero:
        return Search(map, MapMemoryClass::Code, value, CodeMask, location_.type, target);
    case LocationKind::DataPage:
        return Search(map, MapMemoryClass::Xdata, value, DataMask, location_.type, target);
    case LocationKind::FullAddress:
        // Code is tried first with 19 bits, then data with 16: 0x00010020 is looked up as code
        // 0x10020 and, failing that, as data 0x0020, where Format appends " | 00010000".
        return Search(map, MapMemoryClass::Code, value, CodeMask, location_.type, target) ||
               Search(map, MapMemoryClass::Xdata, value, DataMask, location_.type, target);
    default:
        return false;
    }
}

bool PointerTarget::Format(std::string& text) const {
    if (symbol == nullptr)
        return false;
    const dbginfo::BaseType* t = dbginfo::SkipConstTypes(type);
    uint32_t elementWords = 0;
    if (t != nullptr && t->SizeInBytes() >= 1 &&
        (t->Kind() == TypeKind::Pointer || t->Kind() == TypeKind::FarPointer || t->Kind() == TypeKind::Scalar ||
         t->Kind() == TypeKind::StructUnion))
        elementWords = (t->SizeInBytes() + 1) / 2;
    const int64_t searched = static_cast<int64_t>(value & mask);
    bool indexed = false;
    int64_t index = 0;
    // Only an extent with room for two elements or more is treated as a table.
    if (elementWords > 0 && end - start >= 2 * int64_t{elementWords}) {
        const int64_t distance = searched - start;
        // With two-word elements from 0x100, 0x104 is index 2 while 0x103 falls inside an element.
        // The text is still untouched here.
        if (distance % elementWords != 0)
            return false;
        index = distance / elementWords;
        indexed = true;
    }
    text = symbol->name;
    // The index is left off once the element starts beyond the symbol's size, as in padding up to
    // the next symbol.
    if (indexed && index * elementWords < symbol->size && !IsCodeArea(symbol->area)) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "[%u]", static_cast<unsigned>(index));
        text += buffer;
    }
    if ((value & ~mask) != 0) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, " | %08X", value & ~mask);
        text += buffer;
    }
    return true;
}

} // namespace qor
