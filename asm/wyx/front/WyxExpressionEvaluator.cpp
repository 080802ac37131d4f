// Precedence is expressed by the order in which operator classes are tried (lowest first) and
// by splitting at the rightmost operator of a class, which groups operators from the left.
// Every recursion goes through one depth guard.
#include "asm/wyx/front/WyxExpressionEvaluator.h"

#include "asm/base/AsmTextHelpers.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLiterals.h"
#include "asm/wyx/front/WyxMathFunctions.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"

#include <array>

namespace qor {
namespace {

// The operator classes of the standard evaluator, lowest precedence first.
struct OperatorClass {
    // A view into text held elsewhere, so that text must outlive the Classes table.
    std::string_view chars;
    const char* message; // when an operand's class is not allowed
};

// These strings stand above Classes because objects in one source file are initialized from top to
// bottom, and the views in the table would otherwise be taken from strings not yet built.
const std::string LogicalChars = {OperatorChar(OpLogicalAnd), OperatorChar(OpLogicalOr)};
const std::string EqualityChars = {'=', OperatorChar(OpNotEqual)};
const std::string RelationalChars = {'<', '>', OperatorChar(OpLessEqual), OperatorChar(OpGreaterEqual)};
const std::string ShiftChars = {OperatorChar(OpShiftLeft), OperatorChar(OpShiftRight)};
// Unary minus has a code of its own, so the additive search for '-' does not take it for a
// subtraction: in 2*-3 the split falls on '*'.
const std::string UnaryChars = {'~', '!', OperatorChar(OpUnaryMinus)};

// The numbers index Classes and are also the order in which EvalStandard searches, so a class
// added here needs its row at the same place in the table.
enum ClassIndex { Logical, Bitwise, Equality, Relational, Shift, Additive, Multiplicative, ClassCount };

// Operators of one row share one precedence and group from the left. Thus 1|2&2 is read as (1|2)&2
// and gives 2, where C would read 1|(2&2) and give 3.
const std::array<OperatorClass, ClassCount> Classes = {{
    {LogicalChars, "Boolean operations not allowed on relocatable symbols"},
    {"&^|", "Logical operations not allowed on relocatable symbols"},
    {EqualityChars, "Cannot compare symbols in different Kyv segments"},
    {RelationalChars, "Cannot compare symbols in different Kyv segments"},
    {ShiftChars, "Cannot shift relocatable Kyv symbols"},
    {"+-", "Not a relocatable or absolute expression"},
    {"*/%", "Multiply or divide on relocatable Kyv symbols"},
}};

// Compares the numeric values: an integer n (stored n * 2^24) and a fraction x (stored
// x * 2^47) are brought to one scale first, so that 1 > 0.5 although 2^24 < 2^46.
int CompareValues(const AsmValue& a, const AsmValue& b) {
    // Scaling a 64-bit raw value by 2^23 can need up to 87 bits, so the comparison is done in 128
    // bits.
    __int128 x = a.Raw();
    __int128 y = b.Raw();
    if (a.IsFloat() != b.IsFloat()) {
        constexpr __int128 IntToFraction = __int128{1} << 23;
        if (!a.IsFloat())
            x *= IntToFraction;
        else
            y *= IntToFraction;
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

AsmValue Boolean(bool b) {
    return AsmValue::FromInt(b ? 1 : 0);
}

// The subtraction is unsigned because negating the smallest int64_t would overflow a signed type;
// here it wraps to itself.
int64_t Negated(int64_t raw) {
    return static_cast<int64_t>(0 - static_cast<uint64_t>(raw));
}

// The position of the bracket that closes the one at open, or npos.
size_t MatchingBracket(const std::string& text, size_t open, char opening, char closing) {
    // The opening bracket itself counts as one level. In (1+(2)), started at 0, the depth rises to
    // 2 at position 3, falls to 1 at 5 and to 0 at 6, which is returned.
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == opening)
            ++depth;
        else if (text[i] == closing && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// Counts one level of recursion for as long as it lives. The destructor takes the level back on
// every return path, so a failed expression leaves the shared counter balanced for the next one.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool TooDeep() const { return depth_ > MaxEvaluationDepth; }

private:
    int& depth_;
};

} // namespace

// Entry for text that has not been lexed. The searches below look for single operator characters,
// so the lexer has to run first. The syntax setting then picks the evaluator; under the old
// syntax, errors are reported directly.
bool WyxExpressionEvaluator::EvaluateExpression(std::string_view text, WyxValue& result) {
    std::string lexed(text);
    LexLine(state_, lexed, true);
    return state_.oldSyntax ? EvalExpressionOld(lexed, result, true) : EvalExpression(lexed, result);
}

// For text that is already lexed; it goes straight to the standard evaluator, whatever the syntax
// setting.
bool WyxExpressionEvaluator::EvalExpression(std::string_view text, WyxValue& result) {
    return EvalStandard(std::string(text), result);
}

// Returns false so that a caller can set the message and leave in one statement. The outer levels
// just pass the false on, which keeps the reason found innermost.
bool WyxExpressionEvaluator::Fail(const std::string& message) {
    state_.pendingMessage = message;
    return false;
}

// The value's text can bring back its class but not the symbol name behind it. The name is
// therefore kept under the class, and EvalOperand fetches it when it reads the token; without
// this, a relocatable value in parentheses would lose its name.
std::string WyxExpressionEvaluator::ValueTokenOf(const WyxValue& value) {
    if (value.relocationClass < 0 && !state_.pendingRelocationName.empty())
        groupRelocations_[value.relocationClass] = state_.pendingRelocationName;
    return ValueToText(value);
}

bool WyxExpressionEvaluator::ReplaceCall(std::string& text, size_t open) {
    // Call brackets have codes of their own, so ordinary parentheses inside the argument do not
    // disturb this count.
    const size_t close = MatchingBracket(text, open, OperatorChar(OpCallOpen), OperatorChar(OpCallClose));
    if (close == std::string::npos)
        return Fail("Missing right parenthesis");
    const std::string name = text.substr(0, open);
    WyxValue argument;
    if (!EvalStandard(text.substr(open + 1, close - open - 1), argument))
        return false;
    WyxValue value;
    switch (ApplyWyxFunction(name, argument, state_.fixedFormatBits, value)) {
    case WyxFunctionOutcome::UnknownName:
        return Fail(name + ": Undefined Function");
    case WyxFunctionOutcome::OutOfRange:
        return Fail(name + ": Argument out of range");
    case WyxFunctionOutcome::Done:
        break;
    }
    text = ValueTokenOf(value) + text.substr(close + 1);
    return true;
}

// Evaluates the group and puts its value back into the text as one operand: 2*(3+4) becomes 2*
// followed by the token for 7. Inner groups are resolved by the recursion. This relies on
// ValueToText writing text that TextToValue reads back as a single operand.
bool WyxExpressionEvaluator::ReplaceGroup(std::string& text, size_t open) {
    const size_t close = MatchingBracket(text, open, '(', ')');
    if (close == std::string::npos)
        return Fail("Missing right parenthesis");
    WyxValue inner;
    if (!EvalStandard(text.substr(open + 1, close - open - 1), inner))
        return false;
    text = text.substr(0, open) + ValueTokenOf(inner) + text.substr(close + 1);
    return true;
}

// Rewrites its own copy of the text until no call or group is left, then splits at the operator
// that binds loosest and evaluates both sides by recursion. With no binary operator left it tries
// a unary one, and finally a plain operand.
bool WyxExpressionEvaluator::EvalStandard(std::string text, WyxValue& result) {
    const DepthGuard guard(depth_);
    if (guard.TooDeep())
        return Fail("Expression too complex");
    // From here on the pending relocation describes this expression alone. A caller that still
    // needs the one from an earlier operand must save it before coming here.
    state_.ClearPendingRelocation();
    result = WyxValue::FromInt(0);

    // Every round removes one call or group bracket, so the rounds are bounded by the length.
    for (;;) {
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        // This also catches a missing operand: *5 is split at '*', and its empty left side fails
        // here.
        if (text.empty())
            return Fail("Empty expression");
        const size_t call = text.find(OperatorChar(OpCallOpen));
        if (call != std::string::npos && call != 0) {
            if (!ReplaceCall(text, call))
                return false;
        } else if (const size_t group = text.find('('); group != std::string::npos) {
            if (!ReplaceGroup(text, group))
                return false;
        } else {
            break;
        }
    }

    // In 1+2*3 the additive class is found before the multiplicative one, so the split gives 1 and
    // 2*3, hence 7. In 8-3-2 the rightmost '-' splits off the 2, which gives (8-3)-2 = 3.
    for (int c = Logical; c < ClassCount; ++c) {
        const int at = FindLastOfAnyChar(text, Classes[static_cast<size_t>(c)].chars);
        if (at < 0)
            continue;
        // Sums and differences can yield a relocatable value, so they have class rules of their
        // own; the results of EvalBinary are absolute.
        if (c == Additive)
            return EvalAdditive(text, static_cast<size_t>(at), result);
        return EvalBinary(text, static_cast<size_t>(at), result);
    }
    // Tells a failed unary operation from text without a unary operator; only the latter goes on
    // to be read as an operand.
    bool handled = false;
    const bool ok = EvalUnary(text, result, handled);
    if (handled)
        return ok;
    return EvalOperand(text, result);
}

// Both sides are evaluated before the operator is looked at, so the logical operators do not
// short-circuit: 0&&1/0 fails with the division by zero.
bool WyxExpressionEvaluator::EvalBinary(const std::string& text, size_t at, WyxValue& result) {
    const char op = text[at];
    WyxValue l, r;
    if (!EvalStandard(text.substr(0, at), l))
        return false;
    if (!EvalStandard(text.substr(at + 1), r))
        return false;
    // The operands may have left a relocation behind, but the result is absolute.
    state_.ClearPendingRelocation();
    const int32_t cl = l.relocationClass;
    const int32_t cr = r.relocationClass;
    // A negative class marks a relocatable value; 0 and above count as absolute here.
    const bool bothAbsolute = cl >= 0 && cr >= 0;
    AsmValue v = l.value;
    // Plain char may be signed, and a code above 0x7F would then be negative and match no operator
    // constant.
    const auto u = static_cast<unsigned char>(op);
    if (u == OpLogicalAnd || u == OpLogicalOr) {
        if (!bothAbsolute)
            return Fail(Classes[Logical].message);
        const bool a = l.value.Raw() != 0, b = r.value.Raw() != 0;
        v = Boolean(u == OpLogicalAnd ? (a && b) : (a || b));
    } else if (op == '&' || op == '^' || op == '|') {
        if (!bothAbsolute)
            return Fail(Classes[Bitwise].message);
        if (op == '&')
            v.And(r.value);
        else if (op == '^')
            v.Xor(r.value);
        else
            v.Or(r.value);
    } else if (op == '=' || u == OpNotEqual || op == '<' || op == '>' || u == OpLessEqual || u == OpGreaterEqual) {
        // Two relocatable values can be compared only within one class, where the unknown base is
        // the same on both sides and the offsets decide.
        if (!bothAbsolute && cl != cr)
            return Fail(Classes[Equality].message);
        const int cmp = CompareValues(l.value, r.value);
        switch (u) {
        case '=':
            v = Boolean(cmp == 0);
            break;
        case OpNotEqual:
            v = Boolean(cmp != 0);
            break;
        case '<':
            v = Boolean(cmp < 0);
            break;
        case '>':
            v = Boolean(cmp > 0);
            break;
        case OpLessEqual:
            v = Boolean(cmp <= 0);
            break;
        // Only OpGreaterEqual gets here, since the condition of this branch admits no other
        // operator.
        default:
            v = Boolean(cmp >= 0);
            break;
        }
    } else if (u == OpShiftLeft || u == OpShiftRight) {
        if (!bothAbsolute)
            return Fail(Classes[Shift].message);
        if (u == OpShiftLeft)
            v.ShiftLeft(r.value);
        else
            v.ShiftRight(r.value);
    } else {
        // What remains is '*', '/' or '%', because EvalStandard sends '+' and '-' to EvalAdditive.
        if (!bothAbsolute)
            return Fail(Classes[Multiplicative].message);
        if (op == '*')
            v.Multiply(r.value);
        else if (!(op == '/' ? v.Divide(r.value) : v.Modulo(r.value)))
            return Fail("Division by zero");
    }
    result = WyxValue{v, 1};
    return true;
}

// Adds or subtracts and works out the class of the result along with the value: a relocatable
// value moved by an absolute one stays relocatable, and the difference of two in the same class is
// absolute.
bool WyxExpressionEvaluator::EvalAdditive(const std::string& text, size_t at, WyxValue& result) {
    const char op = text[at];
    WyxValue l, r;
    if (!EvalStandard(text.substr(0, at), l))
        return false;
    // Evaluating the right side clears the pending relocation, so the left one is saved first.
    const std::string savedName = state_.pendingRelocationName;
    const int32_t savedClass = state_.pendingRelocationClass;
    if (!EvalStandard(text.substr(at + 1), r))
        return false;
    // If both sides named a symbol the left one is kept; otherwise the name from the right side
    // stays.
    if (!savedName.empty()) {
        state_.pendingRelocationName = savedName;
        state_.pendingRelocationClass = savedClass;
    }
    const int32_t cl = l.relocationClass;
    const int32_t cr = r.relocationClass;
    int32_t cls;
    if (op == '+') {
        // The sum of two relocatable values would contain two unknown bases, which a single
        // relocation cannot express.
        if (cl < 0 && cr < 0) {
            state_.ClearPendingRelocation();
            return Fail(Classes[Additive].message);
        }
        if (cl < 0)
            cls = cl;
        else if (cr < 0)
            cls = cr;
        else
            cls = (cl == 0 || cr == 0) ? 0 : cl;
        l.value.Add(r.value);
    } else {
        if (cl < 0 && cr >= 0) {
            cls = cl;
        } else if (cl >= 0 && cr >= 0) {
            // Among absolute values, equal classes give 1, while class 0 less class 1 stays 0.
            cls = (cl == cr || (cl == 1 && cr == 0)) ? 1 : 0;
            state_.pendingRelocationName = savedName;
            state_.pendingRelocationClass = cls;
        } else if (cl < 0 && cr == cl) {
            // The common base cancels out: offsets 0x110 and 0x100 in one class differ by 0x10
            // wherever the segment is placed.
            cls = 1;
            state_.ClearPendingRelocation();
        } else {
            // An absolute value less a relocatable one, or two relocatable values of different
            // classes, leaves a base that cannot be expressed.
            state_.ClearPendingRelocation();
            return Fail(Classes[Additive].message);
        }
        l.value.Subtract(r.value);
    }
    result = WyxValue{l.value, cls};
    return true;
}

bool WyxExpressionEvaluator::EvalUnary(const std::string& text, WyxValue& result, bool& handled) {
    const size_t at = text.find_first_of(UnaryChars);
    if (at == std::string::npos)
        return false;
    // Set before the position is tested, so that an operator standing behind an operand, as in
    // 5~3, fails the expression instead of being looked up as a symbol name.
    handled = true;
    if (at != 0)
        return false;
    WyxValue operand;
    // The recursion takes the rest of the text, so several unary operators in a row are applied
    // from the innermost outwards.
    if (!EvalStandard(text.substr(1), operand))
        return false;
    state_.ClearPendingRelocation();
    if (operand.relocationClass < 0)
        return Fail("Cannot apply operator on relocatable symbol");
    const AsmValue& v = operand.value;
    AsmValue out;
    switch (text[0]) {
    case '~':
        // Flips only the bits above the low 24, which are the integer part of an integer value.
        // The raw value of 5, 5 * 2^24, becomes -6 * 2^24, so ~5 is -6 with no stray fraction
        // bits.
        out = AsmValue::FromRaw(v.Raw() ^ static_cast<int64_t>(~uint64_t{0xFFFFFF}), v.IsFloat());
        break;
    case '!':
        out = Boolean(v.Raw() == 0);
        break;
    default:
        out = AsmValue::FromRaw(Negated(v.Raw()), v.IsFloat());
        break;
    }
    result = WyxValue{out, 1};
    return true;
}

// Tries the text as a literal or value token first and as a symbol only after that.
bool WyxExpressionEvaluator::EvalOperand(const std::string& text, WyxValue& result) {
    std::string literalMessage;
    if (TextToValue(text, result, &literalMessage)) {
        // A literal can be accepted and still carry a message, so a pending message does not by
        // itself mean failure.
        if (!literalMessage.empty())
            state_.pendingMessage = literalMessage;
        // A relocatable token comes from a group or call replaced earlier; its symbol name is
        // taken from where ValueTokenOf put it.
        if (result.relocationClass < 0) {
            const auto it = groupRelocations_.find(result.relocationClass);
            if (it != groupRelocations_.end()) {
                state_.pendingRelocationName = it->second;
                state_.pendingRelocationClass = result.relocationClass;
            }
        }
        return true;
    }
    if (!literalMessage.empty())
        return Fail(literalMessage); // a number out of range, no name
    WyxValue value;
    if (!symbols_.LookupSymbol(at_, text, value))
        return Fail(text + ": Undefined symbol");
    result = value;
    if (value.relocationClass < 0) {
        state_.pendingRelocationName = text;
        state_.pendingRelocationClass = value.relocationClass;
    }
    return true;
}

// ---- Old syntax ------------------------------------------------------------------------------

bool WyxExpressionEvaluator::EvalExpressionOld(std::string_view text, WyxValue& result, bool reportErrors) {
    // The flag covers a missing parenthesis and a division by zero, which are reported at the
    // statement. Other failures only return false, and the caller has to supply the message.
    return EvalOld(std::string(text), result, reportErrors);
}

// Old rules: a leading sign is taken off, groups are turned into decimal text, and the text is
// split at the rightmost operator of just two levels. The additive, bitwise, shift and comparison
// operators share the lower one, with '<' and '>' as shifts and '#' as not equal, so 2+6<1 is
// (2+6) shifted left by 1, which is 16.
bool WyxExpressionEvaluator::EvalOld(std::string text, WyxValue& result, bool reportErrors) {
    const DepthGuard guard(depth_);
    if (guard.TooDeep())
        return false;
    if (text.empty())
        return false;
    state_.ClearPendingRelocation();
    // Comes before any search, so that an operator or parenthesis inside the quotes is not taken
    // for syntax.
    if (IsQuotedLiteral(text)) {
        if (!ParseLiteral(text, result, &state_.pendingMessage))
            return false;
        result.relocationClass = 1;
        return true;
    }
    bool negate = false;
    if (static_cast<unsigned char>(text.front()) == OpUnaryMinus) {
        negate = true;
        text.erase(0, 1);
    } else if (text.front() == '+') {
        text.erase(0, 1);
    }

    // Groups become the decimal text of their word; class and relocation are dropped. A
    // negative word is written with the negation code rather than '-', which would read as a
    // subtraction with an empty left operand and fail the whole expression.
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(')) {
        const size_t close = MatchingBracket(text, open, '(', ')');
        if (close == std::string::npos) {
            if (reportErrors)
                reports_.ReportError(at_, "Missing right parenthesis");
            return false;
        }
        WyxValue inner;
        if (!EvalOld(text.substr(open + 1, close - open - 1), inner, reportErrors))
            return false;
        // For a word of 0xFFFFFFFD the signed view is negative, and 0 - word gives 3 in unsigned
        // arithmetic, so the text becomes the negation code and 3. Unsigned arithmetic also
        // handles 0x80000000 without overflow.
        const uint32_t word = inner.value.ToFixedWord(0);
        const std::string decimal = static_cast<int32_t>(word) < 0
                                        ? OperatorChar(OpUnaryMinus) + std::to_string(0 - word)
                                        : std::to_string(word);
        text = text.substr(0, open) + decimal + text.substr(close + 1);
    }

    // The sign taken off at the start applies to the result of all the text after it, so -2+3
    // gives -(2+3) = -5. A relocatable result cannot be negated and fails.
    const auto applyNegation = [&](WyxValue& v) {
        if (!negate)
            return true;
        v.value = AsmValue::FromRaw(Negated(v.value.Raw()), v.value.IsFloat());
        return v.relocationClass >= 0;
    };

    int at = FindLastOfAnyChar(text, "+-&|^><=#");
    if (at >= 0) {
        const char op = text[static_cast<size_t>(at)];
        WyxValue l, r;
        if (!EvalOld(text.substr(0, static_cast<size_t>(at)), l, reportErrors))
            return false;
        const std::string leftName = state_.pendingRelocationName;
        const int32_t leftClass = state_.pendingRelocationClass;
        if (!EvalOld(text.substr(static_cast<size_t>(at) + 1), r, reportErrors))
            return false;
        // Here a name from the right side wins, and the left one returns only if the right left
        // none; EvalAdditive prefers the left.
        if (state_.pendingRelocationName.empty() && !leftName.empty()) {
            state_.pendingRelocationName = leftName;
            state_.pendingRelocationClass = leftClass;
        }
        const int32_t cl = l.relocationClass;
        const int32_t cr = r.relocationClass;
        const bool bothAbsolute = cl >= 0 && cr >= 0;
        int32_t cls = 1;
        switch (op) {
        case '+':
            if (cl < 0 && cr < 0)
                return false;
            cls = cl < 0 ? cl : (cr < 0 ? cr : cl);
            l.value.Add(r.value);
            break;
        case '-':
            // Equal classes leave an absolute difference of class 1. Otherwise the right side must
            // be absolute, and the left class carries over.
            if (cl == cr) {
                state_.ClearPendingRelocation();
            } else {
                if (cr < 0)
                    return false;
                cls = cl;
            }
            l.value.Subtract(r.value);
            break;
        case '=':
        case '#':
            // The classes must match exactly, so even 0 against 1 fails here, unlike in
            // EvalBinary.
            if (cl != cr)
                return false;
            // For '#' the inner test is inverted: 3#3 compares equal, which does not match op ==
            // '=', and gives 0.
            l.value = Boolean((CompareValues(l.value, r.value) == 0) == (op == '='));
            break;
        default:
            if (!bothAbsolute)
                return false;
            if (op == '&')
                l.value.And(r.value);
            else if (op == '|')
                l.value.Or(r.value);
            else if (op == '^')
                l.value.Xor(r.value);
            else if (op == '<')
                l.value.ShiftLeft(r.value);
            else
                l.value.ShiftRight(r.value);
            break;
        }
        result = WyxValue{l.value, cls};
        return applyNegation(result);
    }

    at = FindLastOfAnyChar(text, "*/");
    if (at >= 0) {
        const char op = text[static_cast<size_t>(at)];
        WyxValue l, r;
        if (!EvalOld(text.substr(0, static_cast<size_t>(at)), l, reportErrors))
            return false;
        if (!EvalOld(text.substr(static_cast<size_t>(at) + 1), r, reportErrors))
            return false;
        // Tested before the classes, so a zero divisor is reported even when the left side is
        // relocatable.
        if (op == '/' && r.value.ToFixedWord(0) == 0) {
            if (reportErrors)
                reports_.ReportError(at_, "Division by zero");
            return false;
        }
        if (l.relocationClass < 0 || r.relocationClass < 0)
            return false;
        if (op == '*')
            l.value.Multiply(r.value);
        else if (!l.value.Divide(r.value))
            return false;
        result = WyxValue{l.value, 1};
        return applyNegation(result);
    }

    if (!text.empty() && static_cast<unsigned char>(text.front()) == OpUnaryMinus) {
        // A whole group that was negative: its negation code is read like a written one.
        if (!EvalOld(text, result, reportErrors))
            return false;
        // In -(0-3) the outer sign is still pending when the group's -3 has been read, and
        // applying it here gives 3.
        return applyNegation(result);
    }
    if (ParseLiteral(text, result, &state_.pendingMessage)) {
        result.relocationClass = 1;
        return applyNegation(result);
    }
    // An unknown symbol leaves no message of its own, only the false result.
    if (!symbols_.LookupSymbol(at_, text, result))
        return false;
    if (result.relocationClass < 0) {
        state_.pendingRelocationName = text;
        state_.pendingRelocationClass = result.relocationClass;
    }
    return applyNegation(result);
}

} // namespace qor
