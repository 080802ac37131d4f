// Text operations on single lines of compiler output, usable without a function: normalising
// a line, cutting it into label, mnemonic and operands, and evaluating the plain decimal
// operand sums the compiler and the optimiser write.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Comments go, tabs become blanks, runs of blanks shrink to one, trailing blanks go; a leading
// blank stays (it marks a line without label). A compiler comment "; ... name -> BP-n" becomes
// " LOCAL name,-n" when convertLocals is set. False for empty lines, other comment lines and
// lines beginning with "$" (which the optimiser passes over).
bool NormalizeLine(std::string& line, bool convertLocals);
// The same for a line left as it is: normalised into `into`, whose room a walk over many lines
// reuses (line must not be a view into `into`).
bool NormalizeLine(std::string_view line, std::string& into, bool convertLocals);
// The same appended to `text`, for a walk that keeps the normalised lines back to back (line must
// not be a view into `text`). The text grows by at most the line's length: with that room reserved,
// views into it stay valid.
bool NormalizeLineAppending(std::string_view line, std::string& text, bool convertLocals);

// A normalised line cut into its fields; missing fields are empty.
struct LineFields {
    std::string label;
    std::string mnemonic;
    std::string operand1;
    std::string operand2;
    // Everything after the second comma.
    std::string operand3;
};

// The same fields as views into the text they were cut from: for readers that only look, so that
// no field is copied. They hold only while that text stays unchanged.
struct LineFieldViews {
    std::string_view label;
    std::string_view mnemonic;
    std::string_view operand1;
    std::string_view operand2;
    std::string_view operand3;
};

// A line not beginning with a blank starts with its label (a line without any blank after
// its first character is only a label).
LineFields SplitLine(std::string_view line);
LineFieldViews SplitLineViews(std::string_view line);
// Into fields that already hold text, reusing their room: the line records are split again after
// every edit. line must not be one of fields' own strings.
void SplitLine(std::string_view line, LineFields& fields);
// The views' texts into fields (the views must not be fields' own strings).
void SetFields(const LineFieldViews& views, LineFields& fields);

// Decimal terms joined by "+" and "-", each term with optional signs of its own, evaluated
// left to right (5-2-1 is 2) with 32-bit wrap-around. False for an empty text, an empty term
// or anything but digits in a term (hexadecimal included); value is then left unchanged.
bool EvalNumber(std::string_view text, int32_t& value);

// The frame offset of an LXS/STXS operand: "BP" alone is 0, "BP-3" -3, "BP-2+1" -1. A frame
// slot lies within 16 signed bits of BP; a number beyond them is out of range (never wrapped
// into it), and a text after "BP" that is no sum of decimal numbers is no number.
enum class FrameOffsetForm { Slot, OutOfRange, NotANumber };
FrameOffsetForm ReadFrameOffset(std::string_view operand, int32_t& offset);

// The names of the compiler's system tables: "___systable_" followed by text that holds "__".
bool IsSystemTableName(std::string_view name);

// The address of an LX/STX operand as the register tables write it: frame offsets from "*BP",
// the data page 0 base left out.
std::string MemoryAddressText(const std::string& operand);

// A character of a name token in an operand (letters, digits, "_", "$" and ".").
bool IsNameCharacter(char c);

// The operand with every register token `from` (also as a byte half: R4L) written as `to`; names
// that merely contain the text (DR4, _R1x) stay.
std::string RenameInOperand(const std::string& operand, const std::string& from, const std::string& to);
// The operand names the register R0-R7 as a token (a byte half counts); false for any other number.
bool OperandNamesRegister(const std::string& operand, int reg);

// The C line of a compiler line position from the nearest ".dbline" before it; -1 when none.
int SourceLineOf(const std::vector<std::string>& compilerLines, int position);
// The compiler lines SourceLineOf searches for the position are those below this index (0: none).
int SourceLineSearchEnd(const std::vector<std::string>& compilerLines, int position);
// What a ".dbline" line with this operand answers: its C line (-1 for an operand that is no number),
// or nothing when the search goes on above it (line 0, negative lines other than -1).
std::optional<int> DblineSourceLine(std::string_view operand);

} // namespace qor
