// The one place where a typed location of the debugger becomes words on the target. Paged
// locations are resolved through the core's page registers (DP1H for constants, DP0H for data,
// XSPH and BP for locals); values of 1 to 4 bytes are read and written in memory, I/O registers,
// internal RAM, Wyx memory and core registers; character strings are read with their escapes;
// and a pointer value is placed inside the map symbol it points into. The evaluator, the views
// and the hover tip build one on the fly for each value and never keep it.
#pragma once
#include "debug/expr/ChangeMark.h"
#include "debug/expr/PointerTarget.h"
#include "debug/target/ITargetAccess.h"
#include "debug/target/TargetLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class MapFileReader;

class TargetValue {
public:
    // The highest I/O register and internal-RAM word a value may be written to.
    static constexpr uint32_t LastIoRegister = 255;
    static constexpr uint32_t LastIramWord = 1023;

    TargetValue(ITargetAccess& target, const TargetLocation& location, uint32_t offset = 0)
        : target_(target), location_(location), offset_(offset) {}

    // Kinds 6, 7 and 10 keep the low word first, all others the high.
    void SetLocation(LocationKind kind, uint32_t address) { location_.Set(kind, address); }
    void SetType(dbginfo::BaseType* type) { location_.type = type; }
    void SetOffset(uint32_t offset) { offset_ = offset; }
    const TargetLocation& Location() const { return location_; }

    // A far pointer always keeps its low word first.
    bool HighWordFirst() const;

    // The resolved kind (paged kinds become FullAddress) and the address; Invalid while the
    // core is not halted, for an invalid kind, a page register that cannot be read, or an
    // offset that comes out negative.
    LocationKind ResolveAddress(uint32_t& address) const;
    // "0012:0100", "P:0010", "I:0200", "WYX:0830:0010", a literal's value in hex; "void" for
    // an invalid location. False for a location that has no such text.
    bool DescribeAddress(std::string& text) const;

    // False when the core is not halted, the kind or size does not fit, or the link failed:
    // a failed read never gives a value.
    bool ReadValue(uint32_t& value) const;
    // Writes of I/O registers above 255 and internal RAM above 1023 fail without touching the
    // target. A 32-bit value is two words: when the second fails the first stays written and
    // the write reports failure.
    bool WriteValue(uint32_t value) const;
    // Characters of a 1- or 2-byte character type or of "tagCHAR2", up to a zero character or
    // `count` of them (a negative count never ends the read); with only one unit of `maximum`
    // left a further character is shown as "...". False for an empty text, a character that has
    // no escape, or a failed read.
    bool ReadString(std::string& text, int maximum, int count) const;
    // Reads the value into a mark that is not yet up to date; false when the read failed.
    bool UpdateChangeMark(ChangeMark& mark) const;
    // The map symbol that the address (a pointer value) points into.
    bool FindPointedSymbol(PointerTarget& target, const MapFileReader& map) const;

private:
    bool ReadResolved(LocationKind kind, uint32_t address, uint32_t size, bool bitfield, uint32_t& value) const;
    bool ReadWord(LocationKind kind, uint32_t address, uint32_t& word) const;
    bool WriteWord(LocationKind kind, uint32_t address, uint16_t word) const;
    bool ReadRegisters(uint32_t address, uint32_t& value) const;
    bool WriteRegisters(uint32_t address, uint32_t value) const;

    ITargetAccess& target_;
    TargetLocation location_;
    uint32_t offset_;
};

// Tab, line feed and carriage return as "\t", "\n", "\r"; characters 32 to 127 as they are;
// false for all others.
bool EscapeTargetCharacter(std::string& text, uint8_t character);

} // namespace qor
