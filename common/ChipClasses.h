// The chip table: one row per QOR chip model with the numbers every part of the toolchain needs
// about it (ids, memory sizes and limits, flags), the generic row of library builds and the
// rows of the assembler's three library wrapper classes. It never changes while the program runs.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor {

struct CpuClass {
    std::string name;
    int32_t chipId = 0;          // what the chip reports; the build's _TARGET_IC
    int32_t familyCode = 0;      // selects the family name and every family rule
    uint32_t classMask = 0x1000; // one bit per family group; 0x1000 = every target
    int32_t kernelDataStart = 0; // lowest IRAM address a firmware image may give as kernel idata start
    int32_t idataLimit = 0x100;  // IRAM end: words of internal data RAM
    int32_t codeLimit = 0x10000; // largest program in 16-bit words (largest CODE address + 1)
    uint32_t xdataStart = 0;     // page in the high 16 bits, offset in the low 16 bits
    int32_t ramSize = 0;         // internal RAM, 16-bit words
    uint32_t flashStart = 0;     // page:offset as xdataStart; 0 without embedded flash
    int32_t flashCodeSize = 0;   // code space in flash, 16-bit words; 0 without embedded flash
    uint32_t flags = 0;          // bits 0-5: Wyx cores; 0x100: extended stack; 0x80: eight sync-bus registers

    // The row of generic-target builds: no chip, every-target mask, no flags.
    static const CpuClass& Generic();

    // "A42x", "B7x0", "Cxxx", ...; "invalid" for the generic row.
    std::string_view GetFamilyName() const;
    // QORC210 and QORC220: the Cxxx chips with the smaller internal RAM and their own splits.
    bool IsSmallCxxx() const { return chipId == 0xC210 || chipId == 0xC220; }
};

namespace CpuFlag {
inline constexpr uint32_t WyxCoreMask = 0x3F;
inline constexpr uint32_t ExtendedStack = 0x100;
inline constexpr uint32_t EightSyncBusRegisters = 0x80;
} // namespace CpuFlag

inline constexpr int32_t FamilyCodeA42x = 0xA42F;
inline constexpr int32_t FamilyCodeA43x = 0xA43F;
inline constexpr int32_t FamilyCodeB6xx = 0xB600;
inline constexpr int32_t FamilyCodeB630 = 0xB630;
inline constexpr int32_t FamilyCodeB7x0 = 0xB7F0;
inline constexpr int32_t FamilyCodeCxxx = 0xCFFF;

// The family's name as build symbols and messages give it, "invalid" for an unknown code.
std::string_view FamilyName(int32_t familyCode);

// All 23 rows: the 19 chip models, "QOR_GENERIC", then the three rows of the assembler's
// library wrapper classes (QORB621, QORB740, QORC242 with the values the wrappers assume).
std::span<const CpuClass> ChipTable();
// The chip models and, last, the generic row "QOR_GENERIC".
std::span<const CpuClass> ChipClasses();
// The row of a whole model name (compared ignoring case), generic row included, or null.
const CpuClass* FindChipClass(std::string_view name);

// The chip model of a profile's chip text, or null: an optional "QOR" is skipped, the aliases
// A410 and Ax20 (A420), B610 (B620), B611 (B621) and C232 (C242) are applied, and the first
// four characters are compared ignoring case ("QORC220B" finds QORC220). Never the generic row.
const CpuClass* LookupChipModel(std::string_view text);
// The first chip model with that chip id, or null.
const CpuClass* FindCpuClassById(int32_t chipId);

} // namespace qor
