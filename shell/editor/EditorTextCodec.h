// The boundary between the system's texts and the editor control. Files and the system's
// strings are single bytes, where 0x80-0xFF are data (and 0xC0-0xCE operator codes); the control
// holds UTF-8. Each byte becomes the character of the same number (Latin-1) on the way in and
// that byte again on the way out, so any file survives load, edit and save unchanged.
// Positions inside a line differ on the two sides: the assembler and the build messages count
// byte columns, the control counts UTF-8 bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// Length of the well-formed UTF-8 sequence at text[i] (1 for ASCII), or 0 when the byte there
// does not start one. Overlong forms, surrogates and values above U+10FFFF are not well formed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Bytes to the control's UTF-8.
std::string BytesToEditorText(std::string_view bytes);

// The control's UTF-8 back to bytes. A character above U+00FF (typed or pasted by the user) has
// no byte and becomes '?'; `replaced`, when given, receives how many did. A byte that is not
// part of a well-formed UTF-8 sequence stays itself.
std::string EditorTextToBytes(std::string_view utf8, std::size_t* replaced = nullptr);

// The control offset, within one line of UTF-8, of the character at byte column `column`;
// columns past the end give the line's length.
std::size_t EditorOffsetFromByteColumn(std::string_view utf8Line, std::size_t column);

// The byte column of the character that starts at (or contains) control offset `offset` within
// one line of UTF-8; offsets past the end give the line's column count.
std::size_t ByteColumnFromEditorOffset(std::string_view utf8Line, std::size_t offset);

} // namespace qor
