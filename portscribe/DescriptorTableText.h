// The pieces every part of the descriptor table is spelled with: word lines and byte lines that
// count the 16-bit words they add (every offset in the table is that count when its item
// begins), a control table's row, and names made safe for comment lines.
#pragma once
#include "portscribe/DescriptorBuffers.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor::portscribe {

// One row of a configuration's control table: the entity's subtype, the word offset of its
// control map, its side (0 input, 1 output) and the offset of the limits it uses.
struct ControlTableRow {
    uint32_t acType = 0;
    uint32_t offCtl = 0;
    uint32_t flags = 0;
    uint32_t offMinMaxInfo = 0;
};

// "<label>\tdw\t<value>": one word.
void WriteWordLine(uint32_t& words, TextBuffer& text, const char* label, uint32_t value);

// "\tdb\t" lines of twelve bytes, an odd count padded with a dummy zero byte, then an empty
// line: (n + 1) / 2 words.
void WriteByteLines(uint32_t& words, TextBuffer& text, std::span<const uint8_t> bytes);

// A descriptor as its byte count in one word followed by its bytes.
void WriteLengthPrefixed(uint32_t& words, TextBuffer& text, std::span<const uint8_t> bytes);

// A name as it may stand in a comment line: 8-bit, with control characters (a line feed from a
// .ucf escape would end the comment and break the table) and characters beyond 8 bits as '?'.
std::string CommentText(std::u16string_view text);
std::string CommentText(std::string_view text);

} // namespace qor::portscribe
