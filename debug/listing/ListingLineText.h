// The fields of a module listing (".lis") line as the post-link step reads and rewrites them.
// A line is: an optional '>' marking a Wyx line, an optional 'M', an address field (5 hex
// digits, 3 on Wyx lines), a TAB, a code field (4 hex digits for a Kyv word, 6 for a Wyx
// instruction), a TAB and the source statement. A TAB or '!' where the address stands means
// the line has none. The linked listing keeps the layout with the linked address and the word
// from the image in place of the module's.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// A statement without its comment, leading '>' and TABs, blanks collapsed to one and none at
// the end. A leading blank (no label) stays.
std::string NormalizeAsmLine(std::string_view text);

struct SplitOperand {
    std::string operand;
    std::string rest;
};

// The text up to the first ',' (a quoted '...' text at the start is skipped first), and the
// text behind that comma.
SplitOperand SplitFirstOperand(std::string_view text);

struct AsmStatement {
    std::string label;
    std::string mnemonic;
    std::string operands[3];
};

// A normalised statement: without a leading blank, the text up to the first blank is the
// label; then the mnemonic and up to three operands.
AsmStatement SplitStatement(std::string_view statement);

// The address field: 0 for an empty line; -1 when the line has no address (it ends after the
// markers, or a TAB or '!' stands there) or the field holds anything but hex digits.
int32_t ListingLineAddress(std::string_view line);

// Puts the address into the field (3 digits on a Wyx line, else 5), keeping the markers.
void SetListingAddress(std::string& line, uint32_t address);

// Whether the line carries a code field. continuation is set for the second half of a
// statement that the assembler split over two lines (a '.' ending a three-character field);
// such a line is dropped from the linked listing.
bool HasCodeField(std::string_view line, bool& continuation);

// Puts the word into the code field behind the first TAB (6 digits on a Wyx line, else 4).
void SetListingCode(std::string& line, uint32_t word);

} // namespace qor
