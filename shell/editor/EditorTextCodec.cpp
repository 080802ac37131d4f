/*
 * Maps single bytes to UTF-8 characters of the same number and back, and translates positions
 * within a line between the two forms. Everything that reads UTF-8 steps by Utf8SequenceLength,
 * and a byte it rejects counts as one character, so text conversion and column counting agree on
 * malformed input.
 */
#include "shell/editor/EditorTextCodec.h"

namespace qor {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Bytes of the control text that make up the character at i: a malformed byte counts alone.
std::size_t CharacterLength(std::string_view utf8, std::size_t i) {
    const std::size_t length = Utf8SequenceLength(utf8, i);
    return length == 0 ? 1 : length;
}

} // namespace

// The index must lie inside the text, since the lead byte is read before any length check. Leads
// C0 and C1 could only start overlong forms and F5 upwards only values that are too large, so they
// fall through to 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    const std::size_t left = text.size() - i;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && IsContinuation(at(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The length is tested first, so the continuation bytes are read only when they exist.
        if (left < 3 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)))
            return 0;
        // After E0 a second byte below A0 would encode a value under 0x800, which fits in two
        // bytes.
        if (lead == 0xE0 && at(i + 1) < 0xA0)
            return 0;
        // ED A0 is where the surrogates begin, at 0xD800.
        if (lead == 0xED && at(i + 1) >= 0xA0)
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !IsContinuation(at(i + 1)) || !IsContinuation(at(i + 2)) || !IsContinuation(at(i + 3)))
            return 0;
        // F0 needs 90 or more to reach 0x10000, and F4 needs less than 90 to stay within 0x10FFFF.
        if (lead == 0xF0 && at(i + 1) < 0x90)
            return 0;
        if (lead == 0xF4 && at(i + 1) >= 0x90)
            return 0;
        return 4;
    }
    return 0;
}

std::string BytesToEditorText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // Two bytes suffice for 0x80 to 0xFF: E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::string EditorTextToBytes(std::string_view utf8, std::size_t* replaced) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t unmapped = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (length == 0 || length == 1) {
            out.push_back(utf8[i]);
            ++i;
        } else if (length == 2 && lead <= 0xC3) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + 1]);
            // Leads C2 and C3 cover exactly 0x80 to 0xFF: C3 A9 gives (3 << 6) | 0x29 = E9.
            out.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
            i += 2;
        } else {
            out.push_back('?');
            ++unmapped;
            // The whole sequence is skipped, so a character of two, three or four bytes yields a
            // single '?'.
            i += length;
        }
    }
    if (replaced)
        *replaced = unmapped;
    return out;
}

std::size_t EditorOffsetFromByteColumn(std::string_view utf8Line, std::size_t column) {
    std::size_t offset = 0;
    // For the bytes 61 C3 A9 62, column 2 steps over one byte and then two, giving offset 3.
    for (std::size_t k = 0; k < column && offset < utf8Line.size(); ++k)
        offset += CharacterLength(utf8Line, offset);
    return offset;
}

std::size_t ByteColumnFromEditorOffset(std::string_view utf8Line, std::size_t offset) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < utf8Line.size();) {
        const std::size_t length = CharacterLength(utf8Line, i);
        // An offset inside a character belongs to that character: in 61 C3 A9 62, offsets 1 and 2
        // both give column 1.
        if (offset < i + length)
            return column;
        i += length;
        ++column;
    }
    return column;
}

} // namespace qor
