// The chip selects of serial memories: a pin code of a board definition (bits 0-3 a pin or line
// number, bits 4-7 the kind, bit 8 the selecting level) decoded per chip family into up to three
// register/bit pairs. Pair A is switched for every transfer; pairs B and C are set once before
// the device is used and prepare the pin (function and direction).
#pragma once
#include "common/ChipClasses.h"

#include <cstdint>
#include <string>

namespace qor {

namespace SerialPinBits {
inline constexpr uint16_t Used = 0x8000;
inline constexpr uint16_t NoRead = 0x4000; // written without reading the register first
inline constexpr uint16_t Value = 0x0100;  // the value written; for pair A the selecting level
inline constexpr uint16_t Idle = 0x0200;   // pair A: the level while not selected
inline constexpr uint16_t BitMask = 0x000F;
} // namespace SerialPinBits

namespace SerialPinKind {
inline constexpr uint16_t Dfcs = 0x10;
inline constexpr uint16_t Sel = 0x20;
inline constexpr uint16_t Row = 0x30;
inline constexpr uint16_t Mk = 0x40;
inline constexpr uint16_t Br = 0x50;
inline constexpr uint16_t Line = 0x60;  // "P" n of the QORA43x
inline constexpr uint16_t SpiCs = 0x70; // "SPICS" n of the QORCxxx
inline constexpr uint16_t Port = 0x80;  // 0x80-0xF0: port pin P g.b, g in bits 4-6
inline constexpr uint16_t LevelHigh = 0x100;
} // namespace SerialPinKind

// A register (an I/O register up to 255, else a target address reached through the link) and
// its bit word (SerialPinBits).
struct SerialPinPair {
    uint32_t reg = 0;
    uint16_t bits = 0;
    bool Used() const { return (bits & SerialPinBits::Used) != 0; }
    int Bit() const { return bits & SerialPinBits::BitMask; }
    bool operator==(const SerialPinPair&) const = default;
};

struct SerialPin {
    SerialPinPair select;    // A
    SerialPinPair prepare;   // B
    SerialPinPair direction; // C
};

// False with the reason added to `error` when the chip cannot use the pin.
bool DecodeSerialPin(const CpuClass& chip, uint16_t code, SerialPin& pin, std::string& error);

} // namespace qor
