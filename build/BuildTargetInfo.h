// What the build's predefined symbols read of the target profile: the chip row's id, family and
// flags, the code mapping, and on Cxxx chips the sizes of the internal RAM split and the external
// RAM on the two memory ports. Held as plain values so that the symbols can be filled from any
// owner of a profile (the project's, a library variant's) and checked in tests without one.
#pragma once
#include "asm/TargetProfile.h"

#include <cstdint>
#include <string>

namespace qor {

// External memory kinds of a profile's memory ports.
namespace MemoryKind {
inline constexpr int None = 0;
inline constexpr int Sram = 1;
inline constexpr int Sdram = 2;
inline constexpr int DdrSdram = 3;
inline constexpr int Nor = 4;
inline constexpr int Nand = 5;
inline constexpr int QspiSram = 6;
inline constexpr int QspiNor = 7;
} // namespace MemoryKind

struct MemoryPort {
    int kind = MemoryKind::None;
    int sizeExponent = 19; // the memory holds 2 to this power bytes
};

struct BuildTargetInfo {
    int32_t chipId = 0;
    int32_t familyCode = 0;
    uint32_t targetFlags = 0; // the chip row's flags; the build passes the low 16 bits
    int codeMapping = 1;
    // The profile's canonical text: "QORC231 INTRAM(32k)+EXTSDR(8M,CL2/Row13/Col9)".
    std::string profileText;

    // Cxxx only.
    uint32_t wyxReservedBytes = 0;
    uint32_t internalRamSize = 0; // usable internal RAM, 16-bit words
    uint32_t codeSpaceSize = 0;   // 16-bit words
    MemoryPort portA;
    MemoryPort portB;
    bool portBFirst = false; // the page order is "DevB, DevA"

    bool IsCxxx() const { return familyCode == FamilyCodeCxxx; }
};

// The family's name as the build symbols and messages give it ("B7x0", "Cxxx"), "invalid" for
// an unknown family code.
const char* ChipFamilyName(int32_t familyCode);

} // namespace qor
