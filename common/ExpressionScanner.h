// The tokens of the formula language. Letters are read as upper case, so keywords and
// variable names are case-insensitive; a name that is not yet known is added to the
// context's name table (its text stored at the start of the code buffer) while there is
// room, and is otherwise reported and handed on as an undefined name.
#pragma once
#include "common/Expression.h"

#include <cstdint>
#include <string>

namespace qor::expr {

enum class TokenType {
    End,
    Number,      // numbers, E and PI: value
    Function,    // one-operand function: op
    Length,      // LEN
    Variable,    // a known name: variable
    NewVariable, // a name this scan added: variable
    Undefined,   // a name that is neither known nor could be added
    GreaterEqual,
    LessEqual,
    Equal,
    NotEqual,
    Char,    // any other single character: ch
    Invalid, // the scanner reported why
};

struct Token {
    TokenType type = TokenType::End;
    double value = 0.0;
    uint8_t op = 0;
    int variable = 0;
    char ch = 0;
};

void ReportError(ExContext& context, const char* message);

class Scanner {
public:
    explicit Scanner(ExContext& context) : context(context) {}
    Token Next();

private:
    Token Name(const std::string& text);
    Token NumberToken(const std::string& text);

    ExContext& context;
};

} // namespace qor::expr
