// The Kyv register names and ROM entry points that every assembly predefines for its chip
// class. Flags: 0x1000 on all targets; 0x8000 a ROM routine (value is a code address),
// otherwise a register (an internal-RAM address, with 0x4000 set); the low six bits select
// chip classes.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qor {

struct Asm16PredefinedSymbol {
    const char* name;
    uint32_t value;
    uint32_t flags;
};

namespace PredefinedSymbolFlag {
inline constexpr uint32_t AllTargets = 0x1000;
inline constexpr uint32_t Register = 0x4000;
inline constexpr uint32_t RomRoutine = 0x8000;
inline constexpr uint32_t ClassMask = 0x3F;
} // namespace PredefinedSymbolFlag

std::span<const Asm16PredefinedSymbol> Asm16PredefinedSymbolTable();

struct CpuClass;
// The low 16 bits of the first entry of that name (ignoring case) that the chip's class defines,
// as an assembly for that chip would; 0 when there is none. The target link finds the connected
// chip's register and ROM-routine addresses with it.
uint16_t FindPredefinedSymbol(const CpuClass& chip, std::string_view name);

} // namespace qor
