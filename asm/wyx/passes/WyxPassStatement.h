// One Wyx statement split into its fields, as the preprocessor and both passes see it: the
// prepared (upper-cased, lexed) statement text, label, opcode and up to six operands.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct WyxStatement {
    static constexpr int MaxOperands = 6;

    std::string text;
    std::string label;
    std::string opcode;
    std::vector<std::string> operands;
    int operandCount = 0;

    // Operand i, or "" beyond the operands present.
    const std::string& Operand(int i) const;
    bool IsDirective() const { return !text.empty() && (text.front() == '$' || text.front() == '%'); }
};

// Splits prepared statement text into its fields.
WyxStatement SplitWyxStatement(std::string text);

} // namespace qor
