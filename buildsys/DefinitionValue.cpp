// Definition values: three passes (strings, then operators and blanks, then the operators whose
// meaning depends on what stands before them), each a small state machine over bytes.
#include "buildsys/DefinitionValue.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>
#include <utility>

namespace qor {
namespace {

// Closed means the ending quote was read but not yet written, since another string may still
// follow and join.
enum class DefinitionStringState { Outside, Inside, Escape, HexEscape, OctalEscape, Closed };

// Bytes outside strings are copied, and each byte inside becomes two hex digits between single
// quotes, whichever quote opened it: "AB" gives '4142'. An apostrophe inside a double-quoted
// string is plain data, because only the opening quote character closes.
std::string EncodeDefinitionStrings(const std::string& text) {
    std::string out;
    DefinitionStringState state = DefinitionStringState::Outside;
    char closing = 0;
    int budget = 0;
    unsigned value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // This applies inside strings too, so a literal tab there is encoded as a blank, 20.
        const char c = text[i] == '\t' ? ' ' : text[i];
        switch (state) {
        case DefinitionStringState::Outside:
            if (c == '"' || c == '\'') {
                closing = c;
                out += '\'';
                state = DefinitionStringState::Inside;
            } else {
                out += c;
            }
            break;
        case DefinitionStringState::Inside:
            if (c == closing) {
                state = DefinitionStringState::Closed;
            } else if (c == '\\') {
                state = DefinitionStringState::Escape;
                // Three digits is the limit for a hex escape; the octal branch lowers it to two
                // because its first digit is already in value.
                budget = 3;
                value = 0;
            } else {
                AppendHexWidth(out, static_cast<unsigned char>(c), 2);
            }
            break;
        case DefinitionStringState::Escape:
            if (const int simple = StringEscapeCode(c); simple >= 0) {
                AppendHexWidth(out, static_cast<unsigned>(simple), 2);
                state = DefinitionStringState::Inside;
            } else if (c == 'x' || c == 'X') {
                state = DefinitionStringState::HexEscape;
            } else if (c >= '0' && c <= '7') {
                value = static_cast<unsigned>(c - '0');
                budget = 2;
                state = DefinitionStringState::OctalEscape;
            } else {
                AppendHexWidth(out, static_cast<unsigned char>(c), 2);
                state = DefinitionStringState::Inside;
            }
            break;
        case DefinitionStringState::HexEscape:
        case DefinitionStringState::OctalEscape: {
            const bool hex = state == DefinitionStringState::HexEscape;
            const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '7' ? c - '0' : -1);
            if (budget > 0 && digit >= 0) {
                // Octal \101 runs 1, 8, 65 and is written as 41. Three digits can exceed a byte,
                // so only the low eight bits are written: \x141 also gives 41.
                value = value * (hex ? 16u : 8u) + static_cast<unsigned>(digit);
                --budget;
            } else {
                // The escape ends here; this character belongs to the string again.
                AppendHexWidth(out, value & 0xFF, 2);
                state = DefinitionStringState::Inside;
                // Stepping back makes the loop read this character again as Inside, so a quote
                // right after an escape still closes the string.
                --i;
            }
            break;
        }
        // Blanks after a string are dropped while the closing quote is held back: "A" "B" becomes
        // '4142', and "A" +1 becomes '41'+1.
        case DefinitionStringState::Closed:
            if (c == ' ')
                break;
            if (c == '"' || c == '\'') {
                state = DefinitionStringState::Inside; // adjacent strings join; the first quote still closes
            } else {
                out += '\'';
                out += c;
                state = DefinitionStringState::Outside;
            }
            break;
        }
    }
    // Text that ends within a string still owes its closing quote, and a numeric escape cut off by
    // the end also owes its byte. A lone backslash at the end adds nothing.
    switch (state) {
    case DefinitionStringState::Outside:
        break;
    case DefinitionStringState::HexEscape:
    case DefinitionStringState::OctalEscape:
        AppendHexWidth(out, value & 0xFF, 2);
        out += '\'';
        break;
    default:
        out += '\'';
        break;
    }
    return out;
}

std::string Byte(unsigned char code) {
    return std::string(1, static_cast<char>(code));
}

// Must run after the strings are hex pairs, or operators and blanks inside them would be changed
// as well.
void EncodeOperators(std::string& text) {
    const std::array<std::pair<std::string_view, std::string>, 9> replacements{{
        {"<<", Byte(OpShiftLeft)},
        {">>", Byte(OpShiftRight)},
        {"<=", Byte(OpLessEqual)},
        {">=", Byte(OpGreaterEqual)},
        {"!=", Byte(OpNotEqual)},
        {"&&", Byte(OpLogicalAnd)},
        {"||", Byte(OpLogicalOr)},
        {"==", "="},
        {"->", Byte(OpArrow)},
    }};
    for (const auto& [from, to] : replacements)
        ReplaceAll(text, from, to);
    // Blanks go only after the replacements, so "< <" stays two separate characters and does not
    // turn into a shift.
    std::erase(text, ' ');
}

bool IsOperatorCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    // The range test relies on the numbering in OperatorBytes.h: an operator code added outside it
    // needs its own test here. The cast matters because plain char may be signed.
    if ((code >= OpShiftLeft && code <= OpAmpersand) || code == OpUnaryMinus || code == OpRemainder)
        return true;
    // Parentheses are left out on purpose of the state machine below: after "(a)" an operand still
    // stands before the next character, so the minus in "(a)-1" stays binary.
    return std::string_view(",+-~!*/%<>=&^|:").find(c) != std::string_view::npos;
}

enum class OperandState { Expected, After, HexNumber };

// What stands before a character decides its meaning. In "a-&b" the '-' follows an operand and is
// kept, while the '&' follows an operator and becomes OpAmpersand.
std::string EncodeUnaryOperators(const std::string& text) {
    std::string out;
    OperandState state = OperandState::Expected;
    for (const char c : text) {
        switch (state) {
        case OperandState::Expected:
            if (c == '(') {
                out += c;
            } else if (c == '$') {
                out += c;
                state = OperandState::HexNumber;
            } else if (c == '&') {
                out += static_cast<char>(OpAmpersand);
            } else if (c == '*') {
                out += static_cast<char>(OpStar);
            } else if (c == '-') {
                out += static_cast<char>(OpUnaryMinus);
            } else {
                out += c;
                // Operators such as '!' or '~' leave an operand still expected, so the minus in
                // "!-1" is unary. A '%' here also stays as it is; only one after an operand
                // becomes OpRemainder.
                if (!IsOperatorCharacter(c))
                    state = OperandState::After;
            }
            break;
        case OperandState::After:
        case OperandState::HexNumber:
            if (c == '%') {
                out += static_cast<char>(OpRemainder);
                state = OperandState::Expected;
            } else if (state == OperandState::HexNumber && (c == '(' || c == ')' || c == ',')) {
                out += c;
                state = OperandState::Expected;
            } else {
                out += c;
                if (IsOperatorCharacter(c))
                    state = OperandState::Expected;
            }
            break;
        }
    }
    return out;
}

} // namespace

// The last pass needs "&&" and "->" already folded, or their second or first character could be
// taken for an operator of its own. Example: "A" == -1 becomes '41'=-1, then the minus after '='
// gets the unary code. Call it once per value: a second run would encode '41' again as '3431'.
void EncodeDefinitionValue(std::string& value) {
    if (value.empty())
        return;
    std::string text = EncodeDefinitionStrings(value);
    EncodeOperators(text);
    value = EncodeUnaryOperators(text);
}

void SplitThreeFields(std::string_view text, std::string& first, std::string& second, std::string& third,
                      std::string& fourth) {
    // The added blank ends the last field, so each field is found the same way. Copying first also
    // lets text view one of the output strings.
    const std::string padded = std::string(text) + ' ';
    second.clear();
    third.clear();
    fourth.clear();
    size_t start = 0;
    size_t blank = padded.find(' ');
    first = padded.substr(0, blank);
    // "a  b" gives "a", an empty second field and "b". When no blank is left the loop returns, and
    // the remaining fields keep the empty value set above.
    for (std::string* field : {&second, &third, &fourth}) {
        start = blank + 1;
        blank = padded.find(' ', start);
        if (blank == std::string::npos)
            return;
        *field = padded.substr(start, blank - start);
    }
}

} // namespace qor
