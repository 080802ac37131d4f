// Assembles the descriptor table's text back into its bytes: the small subset of assembler
// syntax the table writer uses (labels, comments, db, dw and equ lines with numbers and
// character constants), anything else reported with a message that quotes the line. The three
// formatters turn the bytes into dw lines, C initialisers or a hex dump.
#pragma once
#include "portscribe/DescriptorBuffers.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

struct ConvertedBlock {
    // The number of bytes produced, or -1 after an error.
    long result = 0;
    std::vector<uint8_t> bytes; // empty after an error: no partial block remains
    std::string errorText;      // the message, with the line number and the whole line

    bool Failed() const { return result < 0; }
    // The block as little-endian 16-bit words (a last odd byte is left out).
    std::vector<uint16_t> Words() const;
};

ConvertedBlock ConvertDescriptorText(std::string_view text);

// Eight words a line: "\tdw\t0x0112, ..." and the index of the line's first word as comment.
void FormatWordsAsDw(TextBuffer& text, std::span<const uint16_t> words);
// Eight words a line as C initialisers, the index in a C comment.
void FormatWordsAsC(TextBuffer& text, std::span<const uint16_t> words);
// Sixteen bytes a line after the offset of the line's first byte.
void FormatBytesAsHex(TextBuffer& text, std::span<const uint8_t> bytes);

} // namespace qor::portscribe
