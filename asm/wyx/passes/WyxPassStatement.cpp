// Splitting of prepared Wyx statement text; see WyxPassStatement.h.
#include "asm/wyx/passes/WyxPassStatement.h"

#include "asm/wyx/front/WyxStatementFields.h"

namespace qor {

// The returned reference stays valid after the call even for a missing operand, because the empty
// string is static. The index is checked against both operandCount and the vector.
const std::string& WyxStatement::Operand(int i) const {
    static const std::string None;
    if (i < 0 || i >= operandCount || static_cast<size_t>(i) >= operands.size())
        return None;
    return operands[static_cast<size_t>(i)];
}

WyxStatement SplitWyxStatement(std::string text) {
    WyxStatement s;
    s.text = std::move(text);
    // The fields are cut from s.text, so the text has to be moved in first.
    s.operandCount = SplitStatement(s.text, s.label, s.opcode, s.operands, WyxStatement::MaxOperands);
    return s;
}

} // namespace qor
