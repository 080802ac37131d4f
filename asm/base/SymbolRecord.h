// One assembler symbol: its value, its flag word, and two optional texts (the defining
// expression while it cannot be evaluated yet, and a text that some features keep with the
// symbol). The flag word is also the kind word of the expression evaluators.
#pragma once
#include "asm/base/AsmValue.h"

#include <cstdint>
#include <string>

namespace qor {

namespace SymbolFlag {
inline constexpr uint32_t Absolute = 0x1;
inline constexpr uint32_t Public = 0x2;
inline constexpr uint32_t External = 0x4;
inline constexpr uint32_t Xdata = 0x8;
inline constexpr uint32_t InternalRam = 0x10;
inline constexpr uint32_t Code = 0x20;
// On an external name the CODE bit means "referenced".
inline constexpr uint32_t Referenced = 0x20;
inline constexpr uint32_t Predefined = 0x40;
inline constexpr uint32_t Redefinable = 0x80;
inline constexpr uint32_t AreaIndexMask = 0x7FFF0000;
inline constexpr int AreaIndexShift = 16;
inline constexpr uint32_t AreaRelative = 0x80000000;

// Flag words of the symbols the frame predefines.
inline constexpr uint32_t PredefinedRegister = Predefined | InternalRam | Absolute; // 0x51
inline constexpr uint32_t PredefinedRomRoutine = Predefined | Code | Absolute;      // 0x61
inline constexpr uint32_t PredefinedValue = Predefined | Absolute;                  // 0x41
// The kind bits of a value that names a predefined register's address.
inline constexpr uint32_t RegisterAddress = InternalRam | Predefined;
} // namespace SymbolFlag

// A value of this kind is a number, not relative to an area.
inline constexpr bool IsAbsolute(uint32_t kind) {
    return (kind & SymbolFlag::Absolute) != 0;
}

struct SymbolRecord {
    // Empty text means none: the features never store an empty expression or text.
    std::string deferredExpression;
    std::string attachedText;
    AsmValue value;
    uint32_t flags = 0;
};

} // namespace qor
