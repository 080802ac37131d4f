// The low-level fields of dialog templates: little-endian numbers, name fields (an ordinal or a
// zero-terminated string of 16-bit units) and the escapes inside texts. Every read stays inside
// the template's bytes: a field that runs off the end reads as ending there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qor {

using TemplateBytes = std::span<const uint8_t>;

// The unit that marks a name field as an ordinal; the ordinal follows it.
inline constexpr uint16_t TemplateOrdinalMark = 0xFFFF;

// The caller has checked that the value lies inside `bytes`.
uint16_t TemplateU16(TemplateBytes bytes, size_t offset);
uint32_t TemplateU32(TemplateBytes bytes, size_t offset);

// Moves `offset` past one name field and returns the 16-bit units it used (2 for an ordinal,
// else the string's units with its zero). Nothing when the field does not end inside `bytes`;
// `offset` is then unchanged.
std::optional<size_t> SkipTemplateName(TemplateBytes bytes, size_t& offset);

// The ordinal of a name field, when it is one and lies inside `bytes`.
std::optional<uint16_t> TemplateOrdinal(TemplateBytes bytes, size_t offset);

// A position inside the units of a text field.
struct TemplateCharCursor {
    TemplateBytes bytes;
    size_t offset = 0;
};

// One character of a zero-terminated text: "\x" and hex digits give the value (kept to 16
// bits, 0 without a digit), two backslashes one backslash, a backslash before any other unit
// that unit. The end of the bytes reads as the terminating zero.
uint16_t ReadTemplateChar(TemplateCharCursor& cursor);

// The same within `remaining` units, which is lowered by every unit used; with none left it
// returns 0 and uses nothing. A backslash that is the last unit reads as itself.
uint16_t ReadTemplateCharCounted(TemplateCharCursor& cursor, int& remaining);

// A text field as single-byte text: each character's low 8 bits. Length -1 reads up to the
// zero; a length of 0 or more reads exactly that many units. An ordinal field reads "#<number>".
std::string TemplateText(TemplateBytes bytes, size_t offset, int length = -1);

} // namespace qor
