// Splitting a lexed Wyx statement (label, blank, opcode, blank, operands separated by commas)
// into its fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Label, opcode and up to maximum operand fields (operands is resized to maximum and cleared).
// A text that begins with a blank has no label; a text without blank is all label. For IS and
// ISGLOBAL the whole rest is operand 0. Gives the number of operand fields (fields beyond the
// maximum are counted but dropped); 0 without blank and for IS and ISGLOBAL.
int SplitStatement(std::string_view text, std::string& label, std::string& opcode, std::vector<std::string>& operands,
                   int maximum);
// The word before the first blank (empty when the text begins with one) and the rest after
// it with every blank removed.
void SplitHead(std::string_view text, std::string& word, std::string& rest);
// The text after the second blank, blanks removed; empty when there is none.
std::string OperandText(std::string_view text);
// The number of comma-separated fields of OperandText (0 when it is empty).
int CountOperands(std::string_view text);
// The text before the first ',' into field; the text after it is returned (empty without ',').
std::string NextOperand(std::string_view operands, std::string& field);

} // namespace qor
