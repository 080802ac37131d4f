// Where a value of the target lies, as expression evaluation fills it and target values and
// trace read it: the kind of memory, the address (or the value itself for a literal), the type
// of the value, and the word order of 32-bit values.
#pragma once
#include "debug/info/DebugTypes.h"

#include <cstdint>

namespace qor {

enum class LocationKind : uint8_t {
    Invalid = 0,
    Literal = 1,      // the address field holds the value
    ConstantPage = 2, // constant data addressed in the constant page
    ConstantZero = 3, // constant data in page 0
    DataPage = 4,     // data addressed in the data page
    FrameLocal = 5,   // a local addressed from the frame pointer
    IoRegister = 6,
    InternalRam = 7,
    WyxMemory = 8,
    CoreRegister = 9,
    CoreRegisterPair = 10,
    FullAddress = 11, // 32-bit address, page in the high half
};
inline constexpr uint8_t LastLocationKind = static_cast<uint8_t>(LocationKind::FullAddress);

struct TargetLocation {
    LocationKind kind = LocationKind::Invalid;
    uint32_t address = 0;
    // A 32-bit value's high word comes first; callers start with it set.
    bool highWordFirst = true;
    dbginfo::BaseType* type = nullptr;
    // Characters lie two to a word, the first in the low byte; an indexed one names its byte.
    enum class ByteLane : uint8_t { Word, Low, High };
    ByteLane lane = ByteLane::Word;

    // I/O registers, internal RAM and register pairs keep the low word first, all else the high.
    void Set(LocationKind newKind, uint32_t newAddress) {
        kind = newKind;
        address = newAddress;
        lane = ByteLane::Word;
        highWordFirst = !(kind == LocationKind::IoRegister || kind == LocationKind::InternalRam ||
                          kind == LocationKind::CoreRegisterPair);
    }
    // The 32-bit value of two words read at the address and the next one.
    uint32_t Combine(uint16_t first, uint16_t second) const {
        return highWordFirst ? (static_cast<uint32_t>(first) << 16) | second
                             : (static_cast<uint32_t>(second) << 16) | first;
    }
};

} // namespace qor
