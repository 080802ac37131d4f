// Preparation, number forms, variables and the evaluation by operator levels of the build-time
// expressions.
//
// The text is prepared once, at the outer call: preparing a sub-expression again would encode a
// string that was already turned into hex pairs a second time. A parenthesised group is put back
// as a number form that holds no operator character (a negative value as a quoted 4-byte
// string), so that a group behind "*" keeps its sign: 3*(0-5) is -15.
#include "buildsys/BuildExpression.h"

#include "buildsys/DefinitionValue.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace qor {
namespace {

// The one-character code of a two-character operator ("%%" included; "==" becomes '=').
constexpr char Code(unsigned char code) {
    return static_cast<char>(code);
}

// Deeper nesting of groups or longer chains of one operator level are refused rather than
// risking the stack on a malformed line.
constexpr int MaxDepth = 400;

// Closed means the closing quote has been read but not yet written, so that a string that follows
// directly can still be joined to this one.
enum class StringState { Outside, Inside, Escape, Digits, Closed };

// Step 2 of the preparation: strings to quoted hex pairs, ';' ends the text.
bool EncodeStrings(std::string& text) {
    // Each string character becomes two hex digits, so 'a;b' becomes '613B62'. The digits hold no
    // operator, bracket, blank or ';', so the later replacements and the split at operators cannot
    // damage a string.
    bool ok = true;
    std::string out;
    StringState state = StringState::Outside;
    char closing = 0;
    bool hexDigits = false;
    int digitsLeft = 0;
    unsigned value = 0;
    // Also runs when an escape stops early. A value above one byte marks the text as bad but still
    // writes its low byte: \x123 is 291, which gives 23 and false.
    const auto endDigits = [&] {
        if (value >= 256)
            ok = false;
        AppendHexWidth(out, value & 0xFF, 2);
        state = StringState::Inside;
    };
    bool ended = false;
    for (size_t i = 0; i < text.size() && !ended; ++i) {
        const char c = text[i];
        switch (state) {
        case StringState::Outside:
            if (c == '"' || c == '\'') {
                closing = c;
                out += '\'';
                state = StringState::Inside;
            } else if (c == ';') {
                // Only a ';' outside a string gets here; one inside a string is encoded like any
                // other character.
                ended = true;
            } else {
                out += c;
            }
            break;
        case StringState::Digits: {
            const int digit = hexDigits ? HexDigitValue(c) : (c >= '0' && c <= '7' ? c - '0' : -1);
            if (digit >= 0) {
                value = value * (hexDigits ? 16u : 8u) + static_cast<unsigned>(digit);
                if (--digitsLeft == 0)
                    endDigits();
                break;
            }
            // Fewer digits than the maximum are enough: in "\x4g" the 'g' ends the escape as 04
            // and is then handled as an ordinary string character.
            endDigits();
            [[fallthrough]]; // the character that ended the digits belongs to the string
        }
        case StringState::Inside:
            if (c == closing) {
                state = StringState::Closed;
            } else if (c == '\\') {
                state = StringState::Escape;
            } else {
                AppendHexWidth(out, static_cast<unsigned char>(c), 2);
            }
            break;
        case StringState::Escape:
            if (const int code = StringEscapeCode(c); code >= 0) {
                AppendHexWidth(out, static_cast<unsigned>(code), 2);
                state = StringState::Inside;
            } else if (c == 'x' || c == 'X') {
                hexDigits = true;
                // Up to three hex digits are taken, although two fill a byte; a third one that
                // pushes the value past 255 is reported by endDigits.
                digitsLeft = 3;
                value = 0;
                state = StringState::Digits;
            } else if (c >= '0' && c <= '7') {
                hexDigits = false;
                // The digit just read is the first of at most three octal digits, so two remain:
                // \101 gives 65.
                digitsLeft = 2;
                value = static_cast<unsigned>(c - '0');
                state = StringState::Digits;
            } else {
                ok = false;
                // An unknown escape keeps its character without the backslash, so the preparation
                // can go on while the result turns false.
                AppendHexWidth(out, static_cast<unsigned char>(c), 2);
                state = StringState::Inside;
            }
            break;
        case StringState::Closed:
            // Blanks behind a string are dropped while the closing quote is held back, so 'a' 'b'
            // gives the single string '6162'.
            if (c == ' ')
                break;
            if (c == '"' || c == '\'') {
                state = StringState::Inside; // adjacent strings join; the first quote still closes
                break;
            }
            // Something other than a string follows, so the held quote is written before the
            // character.
            out += '\'';
            state = StringState::Outside;
            if (c == ';')
                ended = true;
            else
                out += c;
            break;
        }
    }
    // The text ended right behind a string, so its held quote is still due.
    if (state == StringState::Closed) {
        out += '\'';
    } else if (state != StringState::Outside) {
        out += '\''; // an escape still collecting digits is dropped
        ok = false;
    }
    text = std::move(out);
    return ok;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigitText(std::string_view text) {
    for (const char c : text)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}

// The H form: a leading decimal digit, hex digits, 'H'; later digits push earlier ones out.
bool ParseHForm(std::string_view text, int32_t& value) {
    // Expects upper case, which ParseBuildNumber provides. The leading decimal digit separates a
    // number from a name: 0FFH is 255, while FFH is left to the variable lookup.
    if (text.size() < 2 || !IsDecimalDigit(text.front()) || text.back() != 'H')
        return false;
    const std::string_view digits = text.substr(0, text.size() - 1);
    if (!IsHexDigitText(digits))
        return false;
    uint32_t result = 0;
    for (const char c : digits)
        result = result << 4 | static_cast<uint32_t>(HexDigitValue(c));
    value = static_cast<int32_t>(result);
    return true;
}

// The caller has checked the quotes. With them, 4 to 10 characters are 1 to 4 bytes, the first
// byte highest: '4142' is 4142 hex, or 16706. Four bytes can set the sign bit, which is how
// GroupValueText passes a negative value.
bool ParseQuotedForm(std::string_view text, int32_t& value) {
    if (text.size() < 4 || text.size() % 2 != 0 || text.size() > 10)
        return false;
    uint32_t result = 0;
    for (size_t i = 1; i + 1 < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        result = result << 8 | static_cast<uint32_t>(high << 4 | low);
    }
    value = static_cast<int32_t>(result);
    return true;
}

// An optional sign, then the digits up to the first other character.
int32_t ParseSignedDecimal(std::string_view text) {
    // The sum is unsigned so that an overflow wraps: 4294967295 reads as -1.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint32_t result = 0;
    for (; i < text.size() && IsDecimalDigit(text[i]); ++i)
        result = result * 10u + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(negative ? 0u - result : result);
}

// A decimal fraction times 2^23, truncated toward zero and wrapped to 32 bits.
int32_t ParseFixedPoint(std::string_view text) {
    bool negative = false;
    // The sign is taken off first because from_chars accepts no '+'. It is applied again at the
    // end, after truncation, which is what makes the truncation go toward zero.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    double scaled = std::trunc(number * 8388608.0);
    if (!std::isfinite(scaled))
        return 0;
    // The remainder by 2^32 brings the number into the range of the unsigned cast: 0.5 gives
    // 4194304, and 512.5 wraps to the same value.
    scaled = std::fmod(scaled, 4294967296.0);
    uint32_t result = static_cast<uint32_t>(static_cast<uint64_t>(scaled));
    return static_cast<int32_t>(negative ? 0u - result : result);
}

// Holds references only, so the table and the sink must outlive it. Evaluate and Combine call each
// other, each time with a shorter text and a greater depth.
struct Evaluator {
    const BuildDefines& table;
    const ExpressionErrorSink& report;

    void Report(const std::string& message) const {
        if (report)
            report(message);
    }

    bool Evaluate(std::string text, int32_t& value, int depth) const;
    bool Combine(int level, const std::string& text, size_t at, int32_t& value, int depth) const;
};

// The binary operator levels, loosest first.
const std::array<std::string, 7> Levels{{
    {Code(OpLogicalAnd), Code(OpLogicalOr)},
    "&^|",
    {'=', Code(OpNotEqual)},
    {'<', '>', Code(OpLessEqual), Code(OpGreaterEqual)},
    {Code(OpShiftLeft), Code(OpShiftRight)},
    "+-",
    {'*', '/', Code(OpRemainder)},
}};

// The eight digits and two quotes are exactly the longest text ParseQuotedForm accepts; -5 becomes
// 'FFFFFFFB'. Written as "-5", its sign would be taken for a binary operator in the next split.
std::string GroupValueText(int32_t value) {
    if (value >= 0)
        return IntToString(value);
    return "'" + HexString8Plain(static_cast<uint32_t>(value)) + "'";
}

// Expects prepared text. Groups are replaced by their values first, then the text is split at its
// loosest operator; a text without a binary operator is a unary operation, a number or a variable,
// tried in that order.
bool Evaluator::Evaluate(std::string text, int32_t& value, int depth) const {
    value = 0;
    // Each group, operand and unary operator adds one level. In a chain such as 1+1+1 the left
    // operand loses just one operator per level, so long chains count as well as deep brackets.
    if (depth > MaxDepth) {
        Report("Expression too complex");
        return false;
    }
    // Each round removes one group, so the loop ends.
    for (;;) {
        // A leading sign has no left operand for Combine, so '+' is dropped and "-5" becomes
        // "0-5". This covers a sign at the start of a text, group or operand; 3*-5 splits at the
        // '-' and fails with an empty operand, so it needs brackets.
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        else if (!text.empty() && text.front() == '-')
            text.insert(0, 1, '0');
        if (text.empty()) {
            Report("Empty expression");
            return false;
        }
        const size_t open = text.find('(');
        if (open == std::string::npos)
            break;
        // Finds the bracket that matches the first '('; inner groups are left to the recursive
        // call.
        size_t close = open;
        int nesting = 0;
        for (; close < text.size(); ++close) {
            if (text[close] == '(')
                ++nesting;
            else if (text[close] == ')' && --nesting == 0)
                break;
        }
        if (close == text.size()) {
            Report("Missing right parenthesis");
            return false;
        }
        int32_t group = 0;
        if (!Evaluate(text.substr(open + 1, close - open - 1), group, depth + 1))
            return false;
        text.replace(open, close - open + 1, GroupValueText(group));
    }

    // Splitting at the loosest operator first makes the tighter ones bind inside the operands, and
    // taking the rightmost makes a level work from left to right: 10-3-2 is (10-3)-2 = 5.
    // Operators of one level have equal rank, unlike in C: 1|2&4 is (1|2)&4 = 0.
    for (int level = 0; level < static_cast<int>(Levels.size()); ++level) {
        const int at = RightmostOperator(text, Levels[static_cast<size_t>(level)]);
        if (at >= 0)
            return Combine(level, text, static_cast<size_t>(at), value, depth);
    }

    // No binary operator is left here, so '~' and '!' bind tighter than all of them: !A+1 is
    // (!A)+1. Repeated ones such as !!A are resolved by the recursion.
    const size_t unary = text.find_first_of("~!");
    if (unary != std::string::npos) {
        if (unary != 0)
            return false;
        int32_t operand = 0;
        if (!Evaluate(text.substr(1), operand, depth + 1))
            return false;
        value = text[0] == '~' ? ~operand : (operand == 0 ? 1 : 0);
        return true;
    }
    // Numbers come before names, so a symbol called BEEF is read as a chip code here and not
    // looked up.
    if (ParseBuildNumber(text, value))
        return true;
    return LookupBuildVariable(text, value, nullptr, table, report);
}

bool Evaluator::Combine(int level, const std::string& text, size_t at, int32_t& value, int depth) const {
    const char op = text[at];
    const std::string left = text.substr(0, at);
    const std::string right = text.substr(at + 1);
    if (level == 2 && right.find('?') != std::string::npos) {
        const bool match = MatchVariablePattern(left, right, table, report);
        value = (match == (op == '=')) ? 1 : 0;
        return true;
    }
    int32_t a = 0;
    int32_t b = 0;
    // Both sides are evaluated for "&&" and "||" too, so 0&&X fails if X is undefined. A failing
    // left side skips the right one, which keeps it to one error.
    if (!Evaluate(left, a, depth + 1) || !Evaluate(right, b, depth + 1))
        return false;
    // Unsigned copies make overflow wrap, where signed arithmetic would be undefined.
    const auto ua = static_cast<uint32_t>(a);
    const auto ub = static_cast<uint32_t>(b);
    switch (op) {
    case Code(OpLogicalAnd):
        value = a != 0 && b != 0;
        return true;
    case Code(OpLogicalOr):
        value = a != 0 || b != 0;
        return true;
    case '&':
        value = static_cast<int32_t>(ua & ub);
        return true;
    case '^':
        value = static_cast<int32_t>(ua ^ ub);
        return true;
    case '|':
        value = static_cast<int32_t>(ua | ub);
        return true;
    case '=':
        value = a == b;
        return true;
    case Code(OpNotEqual):
        value = a != b;
        return true;
    case '<':
        value = a < b;
        return true;
    case '>':
        value = a > b;
        return true;
    case Code(OpLessEqual):
        value = a <= b;
        return true;
    case Code(OpGreaterEqual):
        value = a >= b;
        return true;
    case Code(OpShiftLeft):
        // Only the low five bits of the count are used, because a shift by 32 or more is
        // undefined: 1<<33 is 2.
        value = static_cast<int32_t>(ua << (ub & 31u));
        return true;
    case Code(OpShiftRight):
        // Shifts the signed value, so the sign is kept: -8>>1 is -4.
        value = a >> (ub & 31u);
        return true;
    case '+':
        value = static_cast<int32_t>(ua + ub);
        return true;
    case '-':
        value = static_cast<int32_t>(ua - ub);
        return true;
    case '*':
        value = static_cast<int32_t>(ua * ub);
        return true;
    default: // '/' and the remainder
        if (b == 0) {
            Report("Division by zero");
            return false;
        }
        // Through 64 bits, so that the smallest value divided by -1 wraps instead of trapping.
        const int64_t quotient = static_cast<int64_t>(a) / b;
        // Division truncates toward zero and the remainder takes the sign of the left side: -7/2
        // is -3 and -7%%2 is -1.
        value = op == '/' ? static_cast<int32_t>(static_cast<uint32_t>(quotient))
                          : static_cast<int32_t>(static_cast<int64_t>(a) % b);
        return true;
    }
}

} // namespace

bool PrepareBuildExpression(std::string& text) {
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    // Must come before the operator replacement and the blank removal, which would otherwise
    // change the contents of strings.
    const bool ok = EncodeStrings(text);
    const std::array<std::pair<std::string_view, char>, 8> operators{{
        {"<<", Code(OpShiftLeft)},
        {">>", Code(OpShiftRight)},
        {"<=", Code(OpLessEqual)},
        {">=", Code(OpGreaterEqual)},
        {"!=", Code(OpNotEqual)},
        {"&&", Code(OpLogicalAnd)},
        {"||", Code(OpLogicalOr)},
        {"%%", Code(OpRemainder)},
    }};
    for (const auto& [spelling, code] : operators)
        ReplaceAll(text, spelling, std::string_view(&code, 1));
    // A single '=' is left as it is, so both spellings mean equality.
    ReplaceAll(text, "==", "=");
    // Blanks go last: removed earlier, "< =" would run together and be read as "<=".
    std::erase(text, ' ');
    return ok;
}

// Knows nothing of brackets, so Evaluate calls it only after all groups are replaced.
int RightmostOperator(std::string_view text, std::string_view operators) {
    const size_t at = text.find_last_of(operators);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool ParseBuildNumber(std::string_view original, int32_t& value) {
    const std::string text = AsciiUpperCopy(original);
    if (text.empty())
        return false;
    // The next quote must be the last character, which also refuses a lone quote.
    if (text.front() == '\'') {
        if (text.find('\'', 1) != text.size() - 1)
            return false;
        return ParseQuotedForm(text, value);
    }
    // Rewritten into the H form, where the added 0 supplies the leading digit: 0x1F becomes 01FH.
    if (text.starts_with("0X"))
        return ParseHForm("0" + text.substr(2) + "H", value);
    if (IsDecimalDigit(text.front()) && text.back() == 'H')
        return ParseHForm(text, value);
    if (ConsistsOfChars(text, "+-0123456789")) {
        value = ParseSignedDecimal(text);
        return true;
    }
    if (ConsistsOfChars(text, "+-0123456789.")) {
        value = ParseFixedPoint(text);
        return true;
    }
    // Chip codes such as C210, as _TARGET_IC holds them.
    if (text.size() == 4 && text.front() >= 'A' && text.front() <= 'F' && IsHexDigitText(text)) {
        value = static_cast<int32_t>(ParseHex(text));
        return true;
    }
    return false;
}

bool LookupBuildVariable(std::string_view name, int32_t& value, std::string* valueText, const BuildDefines& table,
                         const ExpressionErrorSink& report) {
    const std::string* text = table.Find(name);
    if (!text) {
        if (report)
            report(std::string(name) + ": Undefined variable");
        return false;
    }
    // Handed out before the conversion, so the caller has the text even if it is no number.
    if (valueText)
        *valueText = *text;
    // A symbol defined without a value counts as true, whereas an undefined one is an error and
    // not 0.
    if (text->empty()) {
        value = 1;
        return true;
    }
    // The value text is read as a number and not evaluated, so a symbol naming another symbol is
    // not followed.
    if (!ParseBuildNumber(*text, value)) {
        if (report)
            report(std::string(name) + ": Cannot convert to value");
        value = 0;
        return false;
    }
    return true;
}

bool MatchVariablePattern(std::string_view name, std::string_view pattern, const BuildDefines& table,
                          const ExpressionErrorSink& report) {
    int32_t value = 0;
    std::string text;
    // The value must also convert to a number, or the lookup reports it and there is no match.
    if (!LookupBuildVariable(name, value, &text, table, report))
        return false;
    if (text.empty() || text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != text[i])
            return false;
    return true;
}

bool EvaluateBuildExpression(std::string_view text, int32_t& value, const BuildDefines& table,
                             const ExpressionErrorSink& report) {
    std::string prepared(text);
    PrepareBuildExpression(prepared);
    const Evaluator evaluator{table, report};
    if (evaluator.Evaluate(std::move(prepared), value, 0))
        return true;
    // Clears whatever a failed evaluation left behind, so a caller that ignores the result sees 0.
    value = 0;
    return false;
}

} // namespace qor
