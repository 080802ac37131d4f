/*
 * Turns a message in target memory into display text in two passes: Read collects the characters
 * through a word-reading callback, and Expand replaces register references through a
 * register-reading callback. Neither pass keeps state, so the text from Read can go to Expand
 * while the core still holds the values the message refers to. Both passes have an upper limit, so
 * a missing terminator cannot make them run on.
 */
#include "debug/session/KyvRuntimeMessage.h"

#include "debug/target/CoreRegisters.h"

#include <cctype>
#include <cstdio>

namespace qor {
namespace {

std::string Format(uint32_t value, bool wide, char kind) {
    char text[24];
    switch (kind) {
    case 'd': {
        const int64_t signedValue = wide ? static_cast<int64_t>(static_cast<int32_t>(value))
                                         : static_cast<int64_t>(static_cast<int16_t>(value));
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(signedValue));
        break;
    }
    case 'u':
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(wide ? value : value & 0xFFFF));
        break;
    default:
        std::snprintf(text, sizeof text, wide ? "%08X" : "%04X", static_cast<unsigned>(wide ? value : value & 0xFFFF));
        break;
    }
    return text;
}

} // namespace

std::string KyvRuntimeMessage::Read(const std::function<uint32_t(uint32_t)>& readWord, uint32_t address) {
    std::string text;
    size_t characters = 0;
    for (uint32_t at = address; characters < MaxReadCharacters; ++at) {
        const uint32_t word = readWord(at);
        // A result above 0xFFFF cannot be a 16-bit word and counts as a failed read; the
        // characters gathered so far are still returned.
        if (word > 0xFFFF)
            break;
        for (uint32_t byte : {word & 0xFF, word >> 8}) {
            if (byte == 0)
                return text;
            // Counted before the filter, so dropped control characters use up the limit too, and a
            // newline counts once although it adds two characters.
            ++characters;
            if (byte == '\n')
                text += "\r\n";
            else if (byte >= 32)
                text += static_cast<char>(byte);
            if (characters == MaxReadCharacters)
                return text;
        }
    }
    return text;
}

std::string KyvRuntimeMessage::Expand(std::string_view text, const std::function<uint32_t(int)>& reg) {
    std::string out;
    size_t i = 0;
    auto lower = [&](size_t at) {
        return at < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))) : '\0';
    };
    auto digit = [&](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '7' ? text[at] - '0' : -1;
    };
    while (i < text.size() && out.size() < MaxShownCharacters) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        if (lower(i + 1) == '%') {
            out += '%';
            i += 2;
            continue;
        }
        bool wide = false;
        size_t at = i + 1;
        if (lower(at) == 'd' && lower(at + 1) == 'r') {
            wide = true;
            at += 2;
        } else if (lower(at) == 'r') {
            at += 1;
        } else {
            out += text[i++];
            continue;
        }
        const int n = digit(at);
        if (n < 0) {
            out += text[i++];
            continue;
        }
        ++at;
        // DR0 to DR3 are built from register pairs with the even register as the low half: for
        // %DR2, R4 = 0x5678 and R5 = 0x1234 give 0x12345678. DR4 to DR7 are fetched whole.
        uint32_t value = 0;
        if (!wide)
            value = reg(CoreRegister::R0 + n) & 0xFFFF;
        else if (n < 4)
            value = (reg(CoreRegister::R0 + 2 * n) & 0xFFFF) | (reg(CoreRegister::R0 + 2 * n + 1) & 0xFFFF) << 16;
        else
            value = reg(CoreRegister::DR4 + n - 4);
        char kind = 'x';
        if (const char c = lower(at); c == 'x' || c == 'd' || c == 'u') {
            kind = c;
            ++at;
        }
        out += Format(value, wide, kind);
        i = at;
    }
    // The loop tests the length before each piece, so a last expansion can overshoot by a few
    // characters.
    if (out.size() > MaxShownCharacters)
        out.resize(MaxShownCharacters);
    return out;
}

} // namespace qor
