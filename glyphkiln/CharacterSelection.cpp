// The pattern is read item by item; a code 0 or a lone backslash at the end stops it, as the
// pattern field of the program has always behaved.
#include "glyphkiln/CharacterSelection.h"

#include <optional>
#include <utility>

namespace qor::glyphkiln {

void CharacterSelection::Add(int code) {
    if (code < first) {
        first = code;
    }
    if (code > last) {
        last = code;
    }
    if (!codes.test(static_cast<size_t>(code))) {
        codes.set(static_cast<size_t>(code));
        ++count;
    }
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

// The code of the item at pos, which moves past it; nothing when the pattern ends there.
std::optional<int> ReadItem(std::string_view pattern, size_t& pos) {
    if (pos >= pattern.size()) {
        return std::nullopt;
    }
    int code = static_cast<unsigned char>(pattern[pos++]);
    if (code == '\\') {
        if (pos >= pattern.size()) {
            return std::nullopt;
        }
        const char escaped = pattern[pos++];
        switch (escaped) {
        case '\\':
            code = '\\';
            break;
        case 'n':
            code = '\n';
            break;
        case 't':
            code = '\t';
            break;
        case 'x':
            if (pattern.size() - pos >= 2) {
                code = HexDigit(pattern[pos]) * 16 + HexDigit(pattern[pos + 1]);
                pos += 2;
            } else {
                code = 'x';
            }
            break;
        default:
            code = static_cast<unsigned char>(escaped);
            break;
        }
    }
    if (code == 0) {
        return std::nullopt;
    }
    return code;
}

} // namespace

CharacterSelection ParseCharacterPattern(std::string_view pattern) {
    if (pattern == "*") {
        pattern = "\\x20..\\xff";
    }
    CharacterSelection selection;
    size_t pos = 0;
    while (const std::optional<int> code = ReadItem(pattern, pos)) {
        if (pattern.substr(pos, 2) != "..") {
            selection.Add(*code);
            continue;
        }
        pos += 2;
        const std::optional<int> end = ReadItem(pattern, pos);
        if (!end) {
            break;
        }
        int low = *code;
        int high = *end;
        if (high < low) {
            std::swap(low, high);
        }
        for (int c = low; c <= high; ++c) {
            selection.Add(c);
        }
    }
    return selection;
}

} // namespace qor::glyphkiln
