// Template texts keep the escapes the resource compiler of the templates' first home left in
// them, so the reader undoes them here rather than at each caller.
#include "platform/DialogTemplateText.h"

namespace qor {

namespace {

// Decodes little-endian 16-bit template fields without running off the bytes. HasUnit and PeekUnit
// do the bounds checks: a cursor at the end peeks as 0, which is no hex digit, so digit loops stop
// there. The two character readers move a cursor on by whole units, and TemplateText picks between
// them by the sign of its length. TemplateU16 and TemplateU32 check nothing themselves.
constexpr uint16_t Backslash = '\\';

bool HasUnit(const TemplateCharCursor& c) {
    // The first test keeps the unsigned subtraction from wrapping when the offset is past the end.
    return c.offset <= c.bytes.size() && c.bytes.size() - c.offset >= 2;
}

uint16_t PeekUnit(const TemplateCharCursor& c) {
    return HasUnit(c) ? TemplateU16(c.bytes, c.offset) : 0;
}

std::optional<uint16_t> HexDigit(uint16_t unit) {
    if (unit >= '0' && unit <= '9')
        return uint16_t(unit - '0');
    if (unit >= 'A' && unit <= 'F')
        return uint16_t(unit - 'A' + 10);
    if (unit >= 'a' && unit <= 'f')
        return uint16_t(unit - 'a' + 10);
    return std::nullopt;
}

} // namespace

uint16_t TemplateU16(TemplateBytes bytes, size_t offset) {
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t TemplateU32(TemplateBytes bytes, size_t offset) {
    return uint32_t(TemplateU16(bytes, offset)) | (uint32_t(TemplateU16(bytes, offset + 2)) << 16);
}

std::optional<size_t> SkipTemplateName(TemplateBytes bytes, size_t& offset) {
    TemplateCharCursor c{bytes, offset};
    if (!HasUnit(c))
        return std::nullopt;
    if (PeekUnit(c) == TemplateOrdinalMark) {
        if (bytes.size() - offset < 4)
            return std::nullopt;
        offset += 4;
        return 2;
    }
    // Counting starts at 1 so that the closing zero is included: 'A', 'B', 0 returns 3 and moves
    // offset by 6.
    for (size_t units = 1; HasUnit(c); ++units, c.offset += 2) {
        if (PeekUnit(c) == 0) {
            offset = c.offset + 2;
            return units;
        }
    }
    return std::nullopt;
}

std::optional<uint16_t> TemplateOrdinal(TemplateBytes bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4 || TemplateU16(bytes, offset) != TemplateOrdinalMark)
        return std::nullopt;
    return TemplateU16(bytes, offset + 2);
}

uint16_t ReadTemplateChar(TemplateCharCursor& cursor) {
    if (!HasUnit(cursor))
        return 0;
    uint16_t unit = PeekUnit(cursor);
    cursor.offset += 2;
    // A backslash with nothing after it ends the text here, while the counted reader returns it as
    // a character.
    if (unit != Backslash || !HasUnit(cursor))
        return unit == Backslash ? 0 : unit;
    uint16_t next = PeekUnit(cursor);
    cursor.offset += 2;
    if (next != 'x' && next != 'X')
        return next;
    uint16_t value = 0;
    while (auto digit = HexDigit(PeekUnit(cursor))) {
        // Digits are taken without a limit and the oldest shift out at the top: \x12345 gives
        // 0x2345.
        value = uint16_t((value << 4) | *digit);
        cursor.offset += 2;
    }
    return value;
}

uint16_t ReadTemplateCharCounted(TemplateCharCursor& cursor, int& remaining) {
    if (remaining <= 0)
        return 0;
    if (!HasUnit(cursor)) {
        remaining = 0;
        return 0;
    }
    uint16_t unit = PeekUnit(cursor);
    cursor.offset += 2;
    --remaining;
    if (unit != Backslash || remaining == 0 || !HasUnit(cursor))
        return unit;
    uint16_t next = PeekUnit(cursor);
    cursor.offset += 2;
    --remaining;
    if (next != 'x' && next != 'X')
        return next;
    uint16_t value = 0;
    while (remaining > 0) {
        auto digit = HexDigit(PeekUnit(cursor));
        if (!digit)
            break;
        value = uint16_t((value << 4) | *digit);
        cursor.offset += 2;
        --remaining;
    }
    return value;
}

std::string TemplateText(TemplateBytes bytes, size_t offset, int length) {
    std::string text;
    TemplateCharCursor cursor{bytes, offset};
    if (length < 0) {
        if (auto ordinal = TemplateOrdinal(bytes, offset))
            return "#" + std::to_string(*ordinal);
        // The whole 16-bit value is tested, so 0x0100 adds a zero byte instead of ending the text.
        while (uint16_t c = ReadTemplateChar(cursor))
            text += char(c & 0xFF);
        return text;
    }
    int remaining = length;
    // Zeros do not end a counted text, and an escape spends all its units: \x41 with length 4
    // gives the single character A.
    while (remaining > 0 && HasUnit(cursor))
        text += char(ReadTemplateCharCounted(cursor, remaining) & 0xFF);
    return text;
}

} // namespace qor
