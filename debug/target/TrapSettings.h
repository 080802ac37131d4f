// The three hardware traps of the QORCxxx chips, which stop the Kyv core on an access: a bus
// address trap, an internal-RAM (IRAM) address trap and an I/O port trap. The project keeps one
// configuration; its "[TRAP]" section holds one line per trap (I/O port, bus, IRAM in the file),
// and Apply programs it into the chip's trap registers whenever the Kyv core is halted.
#pragma once
#include "common/UnknownValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

class TargetAccess;

struct TrapEntry {
    // 0 off, 1 read, 2 write, 3 any access.
    uint32_t kind = 0;
    // The exponent r of the address range 2^r (0 for the I/O port trap).
    uint32_t range = 0;
    // Port (8 bits), bus address (32 bits) or IRAM address (10 bits).
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t mask = 0;

    // "kind,range,address,value,mask": two decimal and three hexadecimal numbers (an optional
    // "0x" allowed), what follows the fifth ignored. The entry changes only when all five are
    // read; false otherwise.
    bool Parse(std::string_view text);
    // The line form: "2,0,3F,1234,FFFF".
    std::string Save() const;
    // A field holds the unknown value (a field that did not parse): such an entry is never
    // programmed.
    bool HasUnknownField() const;

    bool operator==(const TrapEntry&) const = default;
};

class TrapSettings {
public:
    // The entries in the settings' order.
    enum Entry : int { Bus = 0, Iram = 1, IoPort = 2 };
    static constexpr int Count = 3;

    std::array<TrapEntry, Count> entries{};

    TrapEntry& operator[](Entry entry) { return entries[static_cast<size_t>(entry)]; }
    const TrapEntry& operator[](Entry entry) const { return entries[static_cast<size_t>(entry)]; }

    void Clear() { entries = {}; }
    // The project file's reader: entry 0 to 2 from its line; false (unchanged) when the line is
    // not an entry or the index is out of range.
    bool SetTrap(int entry, std::string_view text);
    // The lines of the three entries in the settings' order; none when no entry has a kind or an
    // address, and then the project file gets no "[TRAP]" section.
    std::optional<std::array<std::string, Count>> TrapTexts() const;

    // Programs the traps into a halted QORCxxx chip: false without any link traffic on other
    // chips or while the core is not halted, and false when the link failed (the trap control
    // register is not written unless its current value was read).
    bool Apply(TargetAccess& target) const;
};

} // namespace qor
