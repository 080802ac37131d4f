// Resolving, reading and writing typed locations on the target. Every failure is a false result
// with nothing shown as a value: a read that failed must never look like a word that holds 0.
#include "debug/expr/TargetValue.h"

#include "common/UnknownValue.h"
#include "debug/info/DebugInfo.h"
#include "debug/target/CoreRegisters.h"

#include <cstdio>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// A register byte at or above this names no register (the second half of a single register).
constexpr uint32_t NoRegister = CoreRegister::Count;
constexpr uint32_t LastValueRegister = CoreRegister::Count - 1;

// Far pointers come in two forms, a kind of their own and an ordinary pointer flagged far; both
// must be caught because the word order depends on it.
bool IsFarPointerType(const BaseType* type) {
    const BaseType* t = dbginfo::SkipConstTypes(type);
    return t != nullptr && (t->Kind() == TypeKind::FarPointer || (t->Kind() == TypeKind::Pointer && t->IsFar()));
}

bool IsBitfield(const BaseType* type) {
    const BaseType* t = dbginfo::SkipConstTypes(type);
    return t != nullptr && t->IsBitfield();
}

// A register that the cache could not read answers the undefined-value marker.
bool ReadRegister(ITargetAccess& target, uint32_t index, uint32_t& value) {
    value = target.GetCoreRegister(static_cast<int>(index));
    return value != UnknownValue;
}

// The cache answers false for a value it already holds, which is no failure.
bool WriteRegister(ITargetAccess& target, uint32_t index, uint32_t value) {
    return target.WriteCoreRegister(static_cast<int>(index), value) ||
           target.GetCoreRegister(static_cast<int>(index)) == value;
}

} // namespace

bool TargetValue::HighWordFirst() const {
    return location_.highWordFirst && !IsFarPointerType(location_.type);
}

LocationKind TargetValue::ResolveAddress(uint32_t& address) const {
    // Every read and write passes through this check first, so none of them reaches the target
    // while the core is not halted.
    if (target_.RunState() < ITargetAccess::RunStateHalted)
        return LocationKind::Invalid;
    const auto kindNumber = static_cast<uint8_t>(location_.kind);
    // The kind is checked as a number because the switch's default branch would otherwise hand an
    // undefined kind back as resolved.
    if (kindNumber == 0 || kindNumber > LastLocationKind)
        return LocationKind::Invalid;
    uint32_t offset = location_.address + offset_;
    uint32_t page = 0;
    switch (location_.kind) {
    case LocationKind::ConstantPage:
        if (!ReadRegister(target_, CoreRegister::DP1H, page))
            return LocationKind::Invalid;
        break;
    case LocationKind::ConstantZero:
        break;
    case LocationKind::DataPage:
        if (!ReadRegister(target_, CoreRegister::DP0H, page))
            return LocationKind::Invalid;
        break;
    case LocationKind::FrameLocal: {
        uint32_t base = 0;
        if (!ReadRegister(target_, CoreRegister::XSPH, page) || !ReadRegister(target_, CoreRegister::BP, base))
            return LocationKind::Invalid;
        // A local's address counts from BP and may be negative: 0xFFFFFFFE (-2) with BP at 0x0100
        // wraps to 0x00FE.
        offset += base;
        break;
    }
    case LocationKind::FullAddress:
        // Split here and joined again below: 0x00120100 gives page 0x12 and offset 0x0100. Being
        // masked to 16 bits, this offset can't fail the sign test.
        page = offset >> 16;
        offset &= 0xFFFF;
        break;
    default:
        // Literals, registers and the other unpaged kinds keep their number as it is, with no page
        // and no sign test.
        address = offset;
        return location_.kind;
    }
    if (static_cast<int32_t>(offset) < 0)
        return LocationKind::Invalid;
    // The page is added rather than merged, so an offset past 0xFFFF carries into the next page:
    // page 0x12 with offset 0x10004 gives 0x00130004.
    address = offset + ((page & 0xFFFF) << 16);
    return LocationKind::FullAddress;
}

bool TargetValue::DescribeAddress(std::string& text) const {
    uint32_t address = 0;
    const LocationKind kind = ResolveAddress(address);
    char buffer[32];
    switch (kind) {
    case LocationKind::Invalid:
        text = "void";
        return true;
    case LocationKind::Literal:
        std::snprintf(buffer, sizeof buffer, "%X", address);
        break;
    case LocationKind::FullAddress:
        std::snprintf(buffer, sizeof buffer, "%04X:%04X", address >> 16, address & 0xFFFF);
        break;
    case LocationKind::IoRegister:
        std::snprintf(buffer, sizeof buffer, "P:%04X", address);
        break;
    case LocationKind::InternalRam:
        std::snprintf(buffer, sizeof buffer, "I:%04X", address);
        break;
    case LocationKind::WyxMemory:
        std::snprintf(buffer, sizeof buffer, "WYX:%04X:%04X", address >> 16, address & 0xFFFF);
        break;
    default:
        // The text still receives the name of the kind, although the result is false.
        text = DebugInfo::SymbolKindName(static_cast<int>(kind));
        return false;
    }
    text = buffer;
    return true;
}

bool TargetValue::ReadWord(LocationKind kind, uint32_t address, uint32_t& word) const {
    switch (kind) {
    case LocationKind::IoRegister:
        if (address > LastIoRegister)
            return false;
        word = target_.ReadIoRegister(static_cast<uint8_t>(address));
        break;
    case LocationKind::InternalRam:
        // Reads accept the full 16-bit range, whereas WriteValue stops at LastIramWord.
        if (address > 0xFFFF)
            return false;
        word = target_.ReadIramWord(static_cast<uint16_t>(address));
        break;
    case LocationKind::FullAddress:
        word = target_.ReadMemoryWord(address);
        break;
    default:
        return false;
    }
    // The marker is compared after every kind of access, so a failed link can't pass as data.
    return word != UnknownValue;
}

// The address packs two register numbers, the low word's in bits 0 to 7 and the high word's in
// bits 8 to 15: 0x0504 means register 4 for the low word and 5 for the high.
bool TargetValue::ReadRegisters(uint32_t address, uint32_t& value) const {
    const uint32_t low = address & 0xFF;
    const uint32_t high = (address >> 8) & 0xFF;
    if (low > LastValueRegister) {
        value = UnknownValue;
        return false;
    }
    if (!ReadRegister(target_, low, value))
        return false;
    // A single register is returned with all its bits; only a pair cuts the low register to 16.
    if (high >= NoRegister)
        return true;
    uint32_t highValue = 0;
    if (!ReadRegister(target_, high, highValue))
        return false;
    value = (value & 0xFFFF) | (highValue << 16);
    return true;
}

bool TargetValue::ReadResolved(LocationKind kind, uint32_t address, uint32_t size, bool bitfield,
                               uint32_t& value) const {
    // A bit field in memory is read as two words whatever its size, so that FormatWatchScalar can
    // shift out bits lying beyond the first word.
    const bool twoWords = size == 4 || (kind == LocationKind::FullAddress && bitfield);
    switch (kind) {
    case LocationKind::Literal:
        value = address;
        return true;
    case LocationKind::WyxMemory:
        value = target_.ReadWyx(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16));
        if (value == UnknownValue)
            return false;
        if (size == 2)
            value /= 256;
        return true;
    case LocationKind::CoreRegister:
    case LocationKind::CoreRegisterPair:
        return ReadRegisters(address, value);
    case LocationKind::FullAddress:
        // Three-byte values in ordinary memory go through the Wyx access too, with the address
        // split into its low and high halves.
        if (size == 3) {
            value = target_.ReadWyx(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16));
            return value != UnknownValue;
        }
        break;
    case LocationKind::IoRegister:
    case LocationKind::InternalRam:
        break;
    default:
        return false;
    }
    uint32_t first = 0;
    if (!ReadWord(kind, address, first))
        return false;
    if (!twoWords) {
        value = first;
        return true;
    }
    uint32_t second = 0;
    if (!ReadWord(kind, address + 1, second))
        return false;
    // A fresh location carries the word order because the flag in location_ does not take the
    // far-pointer exception into account; HighWordFirst does.
    TargetLocation order;
    order.highWordFirst = HighWordFirst();
    value = order.Combine(static_cast<uint16_t>(first), static_cast<uint16_t>(second));
    return true;
}

// After a false result the output may hold the marker or half of a register pair, so callers must
// test the result before using it.
bool TargetValue::ReadValue(uint32_t& value) const {
    uint32_t address = 0;
    const LocationKind kind = ResolveAddress(address);
    if (kind == LocationKind::Invalid)
        return false;
    const uint32_t size = dbginfo::SizeOfType(location_.type);
    if (!ReadResolved(kind, address, size, IsBitfield(location_.type), value))
        return false;
    // A byte inside a word is picked by its lane: from 0x4142 the high lane gives 0x41 and the low
    // lane 0x42. Without a lane the whole word is returned.
    if (size == 1 && location_.lane != TargetLocation::ByteLane::Word)
        value = location_.lane == TargetLocation::ByteLane::High ? (value >> 8) & 0xFF : value & 0xFF;
    return true;
}

bool TargetValue::WriteWord(LocationKind kind, uint32_t address, uint16_t word) const {
    switch (kind) {
    case LocationKind::IoRegister:
        return address <= LastIoRegister && target_.WriteIoRegister(static_cast<uint8_t>(address), word);
    case LocationKind::InternalRam:
        return address <= LastIramWord && target_.WriteIramWord(static_cast<uint16_t>(address), word);
    case LocationKind::FullAddress:
        return target_.WriteMemoryWord(address, word);
    default:
        return false;
    }
}

bool TargetValue::WriteRegisters(uint32_t address, uint32_t value) const {
    const uint32_t low = address & 0xFF;
    const uint32_t high = (address >> 8) & 0xFF;
    if (low > LastValueRegister)
        return false;
    // A single register takes the value uncut, matching the way ReadRegisters returns it.
    if (high >= NoRegister)
        return WriteRegister(target_, low, value);
    // The low register of a pair holds only the low word.
    return WriteRegister(target_, low, value & 0xFFFF) && WriteRegister(target_, high, value >> 16);
}

bool TargetValue::WriteValue(uint32_t value) const {
    uint32_t address = 0;
    // An invalid location isn't tested separately; like a literal, it ends in the default branch
    // and fails.
    const LocationKind kind = ResolveAddress(address);
    const uint32_t size = dbginfo::SizeOfType(location_.type);
    const bool bitfield = IsBitfield(location_.type);
    const auto wyxWord = [&](uint32_t word) {
        return target_.WriteWyx(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16), word & 0xFFFFFF);
    };
    bool twoWords = false;
    switch (kind) {
    case LocationKind::IoRegister:
    case LocationKind::InternalRam: {
        // Both words of a 32-bit value must lie inside the range before either is written.
        const uint32_t last = kind == LocationKind::IoRegister ? LastIoRegister : LastIramWord;
        // A 4-byte value at I/O register 255 fails since its second word would be 256. Testing the
        // address alone first also keeps the addition from wrapping.
        if (address > last || (size == 4 && address + 1 > last))
            return false;
        // Single bytes are refused, as writing one would overwrite the other byte of its word.
        if (size != 4 && size != 2)
            return false;
        twoWords = size == 4;
        break;
    }
    case LocationKind::WyxMemory:
        if (size == 2)
            return wyxWord(value << 8);
        return size == 3 && wyxWord(value);
    case LocationKind::CoreRegister:
    case LocationKind::CoreRegisterPair:
        return WriteRegisters(address, value);
    case LocationKind::FullAddress:
        if (size == 3)
            return wyxWord(value);
        if (size != 4 && size != 2 && !bitfield)
            return false;
        // Both words of a bit field are overwritten, so the value must be the complete 32-bit
        // storage with the neighbouring bits already merged in, not just the field.
        twoWords = size == 4 || bitfield;
        break;
    default:
        return false;
    }
    if (!twoWords)
        return WriteWord(kind, address, static_cast<uint16_t>(value));
    const auto high = static_cast<uint16_t>(value >> 16);
    const auto low = static_cast<uint16_t>(value);
    const bool highFirst = HighWordFirst();
    // A failed second word leaves the first written; the caller learns of it by the failure.
    return WriteWord(kind, address, highFirst ? high : low) && WriteWord(kind, address + 1, highFirst ? low : high);
}

bool TargetValue::UpdateChangeMark(ChangeMark& mark) const {
    // Both states count as up to date and cause no target access; a mark has to leave them before
    // its value is read again.
    if (mark.state == ChangeMark::Unchanged || mark.state == ChangeMark::Changed)
        return true;
    uint32_t value = 0;
    // A failed read leaves the mark's state and old value alone, so a later call can still compare
    // against them.
    if (!ReadValue(value))
        return false;
    mark.state =
        mark.state >= ChangeMark::ReadAgain && value != mark.value ? ChangeMark::Changed : ChangeMark::Unchanged;
    mark.value = value;
    return true;
}

} // namespace qor
