// The values of operand texts, as a part that is not the statement evaluator asks for them:
// a source text is first lexed into statement text, which is then evaluated to a plain 32-bit
// value. The assembler answers with its lexer and evaluator; a test answers with a table.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class KyvOperandValues {
public:
    virtual ~KyvOperandValues() = default;

    // The statement text of a source text (no brackets kept, strings as literals) into out.
    virtual void Scan(std::string& out, std::string_view source) = 0;
    // The value of a statement text and its kind (the symbol flags it carries), for the
    // statement at the location; false when it does not evaluate (a register name counts).
    virtual bool Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind) = 0;

protected:
    KyvOperandValues() = default;
    KyvOperandValues(const KyvOperandValues&) = default;
    KyvOperandValues& operator=(const KyvOperandValues&) = default;
};

} // namespace qor
