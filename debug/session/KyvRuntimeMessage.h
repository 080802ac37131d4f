// The message of the run-time library's fatal-error handler: read from target memory two
// characters to a word, and its register references (%R2, %DR0x, ...) expanded with the values
// of the halted core. The text comes from the target, so it is only ever copied and expanded
// here, never used as a format; anything after a percent sign that is not a register reference
// stays as it is.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qor {

class ITargetAccess;

struct KyvRuntimeMessage {
    // The read stops at a 0 byte or after this many characters.
    static constexpr size_t MaxReadCharacters = 80;
    // The expanded text is cut here.
    static constexpr size_t MaxShownCharacters = 256;

    // Words from `address` on, low byte first; characters below 32 are dropped except newline,
    // which becomes CR LF. A word that cannot be read ends the text.
    static std::string Read(const std::function<uint32_t(uint32_t)>& readWord, uint32_t address);
    // `reg(n)` gives core register n (R0-R7: 0-7, DR4-DR7: 8-11).
    static std::string Expand(std::string_view text, const std::function<uint32_t(int)>& reg);
};

} // namespace qor
