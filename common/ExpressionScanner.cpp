// Scanner of the formula language: longest match first, keywords before names.
#include "common/ExpressionScanner.h"

#include "common/ExpressionFormat.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qor::expr {
namespace {

// Longer tokens are outside the language; they end the parse with a message.
constexpr std::size_t MaxTokenLength = 511;

// Both tests know only capital letters, so callers convert the character first.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}
bool IsNamePart(char c) {
    return IsNameStart(c) || IsAsciiDigit(c);
}

struct Keyword {
    const char* text;
    uint8_t op;
};

// Names are compared whole, so SQR and SQRT cannot be confused and the order has no effect. Note
// that SQR squares, SQRT takes the root, and LOG has base 10 while LN is natural.
constexpr Keyword Functions[] = {
    {"SIN", OpSin},     {"ARCSIN", OpArcSin}, {"SINH", OpSinh},     {"COS", OpCos},   {"ARCCOS", OpArcCos},
    {"COSH", OpCosh},   {"TAN", OpTan},       {"ARCTAN", OpArcTan}, {"TANH", OpTanh}, {"SQR", OpSquare},
    {"SQRT", OpSqrt},   {"EXP", OpExp},       {"LOG", OpLog10},     {"LN", OpLn},     {"ROUND", OpRound},
    {"TRUNC", OpTrunc}, {"ABS", OpAbs},
};

} // namespace

void ReportError(ExContext& context, const char* message) {
    if (context.errorCallback != nullptr)
        context.errorCallback(&context, message);
}

// Moves context.source itself, so the caller's pointer ends behind the last token read, which may
// be the parser's lookahead. The closing zero byte is not passed; further calls give End again.
Token Scanner::Next() {
    const char*& at = context.source;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
        ++at;
    Token token;
    char c = AsciiToUpper(*at);
    if (c == '\0')
        return token;

    if (IsAsciiDigit(c) || IsNameStart(c)) {
        std::string text;
        if (IsAsciiDigit(c)) {
            // Gives the index of the first character at or after from that is not a digit.
            auto digits = [&](std::size_t from) {
                std::size_t n = from;
                while (IsAsciiDigit(at[n]))
                    ++n;
                return n;
            };
            std::size_t n = digits(0);
            // A point or exponent belongs to the number only if digits follow. "1.5E3" is one
            // token, "2E" is the number 2 followed by the name E, and ".5" starts with a Char
            // token.
            if (at[n] == '.' && IsAsciiDigit(at[n + 1]))
                n = digits(n + 1);
            if (AsciiToUpper(at[n]) == 'E') {
                std::size_t e = n + 1;
                if (at[e] == '+' || at[e] == '-')
                    ++e;
                if (IsAsciiDigit(at[e]))
                    n = digits(e);
            }
            text.assign(at, n);
        } else {
            std::size_t n = 0;
            while (IsNamePart(AsciiToUpper(at[n])))
                ++n;
            text.assign(at, n);
        }
        // The source moves on before the length test, so an overlong token is consumed as a whole;
        // 511 characters still pass.
        at += text.size();
        if (text.size() > MaxTokenLength) {
            ReportError(context, "Token too long");
            token.type = TokenType::Invalid;
            return token;
        }
        // Needed for more than names: NumberToken looks for a capital 'E' to find the exponent.
        for (char& ch : text)
            ch = AsciiToUpper(ch);
        return IsAsciiDigit(c) ? NumberToken(text) : Name(text);
    }

    ++at;
    char next = *at;
    auto pair = [&](TokenType type) {
        ++at;
        token.type = type;
        return token;
    };
    if (c == '>' && next == '=')
        return pair(TokenType::GreaterEqual);
    if (c == '<' && next == '=')
        return pair(TokenType::LessEqual);
    if (c == '=' && next == '=')
        return pair(TokenType::Equal);
    if (c == '!' && next == '=')
        return pair(TokenType::NotEqual);
    token.type = TokenType::Char;
    token.ch = c;
    return token;
}

// On an out-of-range result from_chars leaves the value untouched, so infinity or zero has to be
// chosen by hand from the text.
Token Scanner::NumberToken(const std::string& text) {
    Token token;
    token.type = TokenType::Number;
    auto result = std::from_chars(text.data(), text.data() + text.size(), token.value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity and too small gives zero, as the C library's conversion
        // does; which one follows from the position of the first significant digit.
        std::size_t ePos = text.find('E');
        std::string mantissa = text.substr(0, ePos);
        // The token's length bounds the magnitude far below this, so clamping the exponent
        // keeps the sign of their sum and the sum itself from overflowing.
        constexpr long ExponentLimit = 100000;
        long exponent = 0;
        if (ePos != std::string::npos) {
            const char* first = text.data() + ePos + 1;
            // from_chars accepts a leading minus but not a plus.
            if (*first == '+')
                ++first;
            auto parsed = std::from_chars(first, text.data() + text.size(), exponent);
            if (parsed.ec == std::errc::result_out_of_range)
                exponent = text[ePos + 1] == '-' ? -ExponentLimit : ExponentLimit;
            exponent = std::clamp(exponent, -ExponentLimit, ExponentLimit);
        }
        std::size_t point = mantissa.find('.');
        std::size_t intDigits = point == std::string::npos ? mantissa.size() : point;
        std::size_t firstNonZero = mantissa.find_first_not_of("0.");
        // Power of ten just above the mantissa: 123.4 gives 3 and 0.001 gives -2. Adding the
        // exponent shows the direction: 1E400 comes to 401 and becomes infinity, 0.001E-400 comes
        // to -402 and becomes zero.
        long magnitude = firstNonZero < intDigits ? static_cast<long>(intDigits - firstNonZero)
                                                  : -static_cast<long>(firstNonZero - intDigits - 1);
        token.value = firstNonZero != std::string::npos && magnitude + exponent > 0 ? HUGE_VAL : 0.0;
    }
    return token;
}

// Looks in a fixed order: E and PI, LEN, the functions, then the name table. A table entry spelled
// like a keyword is therefore not reached.
Token Scanner::Name(const std::string& text) {
    Token token;
    if (text == "E" || text == "PI") {
        token.type = TokenType::Number;
        token.value = text == "E" ? std::numbers::e : std::numbers::pi;
        return token;
    }
    if (text == "LEN") {
        token.type = TokenType::Length;
        return token;
    }
    for (const auto& function : Functions) {
        if (text == function.text) {
            token.type = TokenType::Function;
            token.op = function.op;
            return token;
        }
    }

    if (context.names != nullptr && context.compareNames != nullptr) {
        // The clamp to 256 keeps each index within the single byte that a node has for it. Null
        // entries are skipped but keep their number.
        int known = std::clamp(context.nameCount, 0, MaxVariables);
        for (int i = 0; i < known; ++i) {
            if (context.names[i] != nullptr && context.compareNames(context.names[i], text.c_str()) == 0) {
                token.type = TokenType::Variable;
                token.variable = i;
                return token;
            }
        }
        int capacity = std::clamp(context.nameCapacity, 0, MaxVariables);
        // The free gap between the names at the start of the buffer and the nodes at its end; the
        // copy takes one byte more than the text for its zero byte.
        long room = static_cast<long>(context.codeFree) - context.namesUsed;
        if (context.nameCount >= 0 && context.nameCount < capacity && context.namesUsed >= 0 &&
            static_cast<long>(text.size()) + 1 <= room) {
            char* copy = reinterpret_cast<char*>(context.code) + context.namesUsed;
            std::memcpy(copy, text.c_str(), text.size() + 1);
            context.namesUsed += static_cast<int>(text.size()) + 1;
            // The table entry points into the code buffer, so the name lives only as long as that
            // memory keeps its contents.
            context.names[context.nameCount] = copy;
            token.type = TokenType::NewVariable;
            token.variable = context.nameCount++;
            return token;
        }
    } else if (context.names != nullptr) {
        // The name is still reported as undefined below, so this case gives two messages.
        ReportError(context, "VarCompare undefined!");
    }
    std::string message = "Undefined: " + text;
    ReportError(context, message.c_str());
    token.type = TokenType::Undefined;
    return token;
}

} // namespace qor::expr
