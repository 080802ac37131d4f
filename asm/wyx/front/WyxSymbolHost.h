// What the Wyx symbol table and the evaluator ask of the run they serve: the value of a name
// (the program's own, or a symbol of the including Kyv program when the name begins with ':'),
// and the evaluation of an operand expression (an EQU text at the first use of its symbol), each
// for the statement whose location they are given. The assembler implements it over its parts;
// a test implements it with a small fake, so that the front end is tried without an assembler.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/front/WyxValue.h"

#include <string_view>

namespace qor {

class WyxSymbolHost {
public:
    virtual ~WyxSymbolHost() = default;

    // Evaluates an operand expression (lexed statement text); false leaves the reason in the
    // pending message. Sets the pending relocation of the result.
    virtual bool EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) = 0;
    // The value of a Wyx symbol, or of a symbol of the including Kyv program when the name
    // begins with ':' (its class is then the Kyv flag word). False when the name is unknown or
    // its value is still undefined.
    virtual bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) = 0;

protected:
    WyxSymbolHost() = default;
    WyxSymbolHost(const WyxSymbolHost&) = default;
    WyxSymbolHost& operator=(const WyxSymbolHost&) = default;
};

} // namespace qor
