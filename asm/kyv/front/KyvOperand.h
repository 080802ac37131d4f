// What encoding one operand asks of the instruction: whether the instruction takes a second
// word and in which form, and how the linker must treat a relocatable value in it. The field
// encoder and the addressing-mode parsers fill it; pass 2 reads it when it emits the words.
#pragma once
#include <cstdint>

namespace qor {

namespace ExtraWord {
inline constexpr int32_t None = 0;
inline constexpr int32_t HighHalf = 1;    // the high 16 bits of the field form the second word
inline constexpr int32_t Immediate32 = 2; // a 32-bit immediate follows in two words
inline constexpr int32_t Address19 = 3;   // bits 16-18 in the opcode word, bits 0-15 in the second
} // namespace ExtraWord

struct FieldRequest {
    int32_t extraWordKind = ExtraWord::None;
    // 0x4000 when only the low byte of the second word is relocated.
    int32_t secondWordRelocationExtra = 0;
    // The second word holds a relocatable value that the linker must subtract.
    bool negatedRelocation = false;
};

// The result of GenField for an operand that does not fit the instruction form; every other
// result is the field's bits, 0 to 0xFFFFFFFF.
inline constexpr int64_t FieldDoesNotFit = -1;

} // namespace qor
