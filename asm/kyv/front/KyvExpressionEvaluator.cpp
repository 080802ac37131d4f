// The Kyv expression evaluator. An expression arrives as internal statement text; the result
// is a 32-bit value, its kind word (absolute, relocatable into an area, external, scaled) and
// the relocation symbol the object writer needs. Parenthesised groups are evaluated first and
// written back as value tokens; the rest is split at the rightmost operator of the lowest
// precedence class present, so operators of one class group from the left.
//
// Relocatable values admit only what the object format can express: adding or subtracting
// absolute offsets, the distance between two labels of one area, and one scaling by a small
// factor. Everything else is refused with a message.
#include "asm/kyv/front/KyvExpressionEvaluator.h"

#include "asm/kyv/front/KyvArithmetic.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvNesting.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

constexpr uint32_t ScaleMask = 0xFF00;
constexpr uint32_t ScaleDivides = 0x8000;

// The precedence classes of the binary operators, lowest first, the unary operators, and the
// opening of a group. An expression splits at the rightmost operator of the lowest class
// present, so operators of one class group from the left.
enum OperatorClass : uint8_t {
    NoOperator,
    Logical,
    Bitwise,
    Equality,
    Relational,
    Shift,
    Additive,
    Multiplicative,
    Unary,
    GroupOpen,
};

// Every operand is asked for, and most are a lone name or number: one table look-up per
// character finds the split of the whole text in one walk.
constexpr std::array<OperatorClass, 256> OperatorClasses = [] {
    std::array<OperatorClass, 256> table{};
    const auto set = [&](std::initializer_list<unsigned char> codes, OperatorClass c) {
        for (unsigned char code : codes)
            table[code] = c;
    };
    set({OpLogicalAnd, OpLogicalOr}, Logical);
    set({'&', '^', '|'}, Bitwise);
    set({'=', OpNotEqual}, Equality);
    set({'<', '>', OpLessEqual, OpGreaterEqual}, Relational);
    set({OpShiftLeft, OpShiftRight}, Shift);
    set({'+', '-'}, Additive);
    set({'*', '/', OpRemainder}, Multiplicative);
    set({'~', '!', OpUnaryMinus}, Unary);
    set({'('}, GroupOpen);
    return table;
}();

// What a character is to a plain name: letters and '_' start one, digits may follow.
enum NameCharacter : uint8_t { NotInName, NameStart, NameDigit };
constexpr std::array<NameCharacter, 256> NameCharacters = [] {
    std::array<NameCharacter, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            table[static_cast<size_t>(c)] = NameStart;
        else if (c >= '0' && c <= '9')
            table[static_cast<size_t>(c)] = NameDigit;
    }
    return table;
}();

struct Split {
    OperatorClass kind = NoOperator;      // the binary class to split at, Unary, or none
    size_t at = 0;                        // its rightmost operator, or the first unary operator
    size_t open = std::string_view::npos; // the first group
};

// One walk from the right: the first operator seen of a class is its rightmost, and a lower
// class replaces a higher one; the first unary operator counts only when there is no binary one.
Split FindSplit(std::string_view text) {
    Split split{Unary, 0};
    size_t firstUnary = std::string_view::npos;
    for (size_t i = text.size(); i-- > 0;) {
        const OperatorClass c = OperatorClasses[static_cast<unsigned char>(text[i])];
        if (c == NoOperator)
            continue;
        if (c == GroupOpen)
            split.open = i;
        else if (c == Unary)
            firstUnary = i;
        else if (c < split.kind) {
            split.kind = c;
            split.at = i;
        }
    }
    if (split.kind == Unary) { // no binary operator
        if (firstUnary == std::string_view::npos)
            split.kind = NoOperator;
        else
            split.at = firstUnary;
    }
    return split;
}

// The end of the group opened at open, or npos when the text ends first.
size_t MatchingParenthesis(std::string_view text, size_t open) {
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

bool KyvExpressionEvaluator::OldSyntax() const {
    return lexer_.OldSyntax();
}

void KyvExpressionEvaluator::SetOldSyntax(bool on) {
    lexer_.SetOldSyntax(on);
}

void KyvExpressionEvaluator::SetRelocation(std::string_view name, uint32_t kind) {
    relocationName_.assign(name);
    relocationKind_ = kind;
}

bool KyvExpressionEvaluator::IsRegisterName(std::string_view text) {
    return text.size() >= 2 && (text[0] == 'R' || text[0] == 'r') && text[1] >= '0' && text[1] <= '7';
}

bool KyvExpressionEvaluator::Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                      uint32_t& kind, bool rejectRegisterName) {
    // Most texts (a name, a number, a sum of them) are what lexing gives for them: they are
    // evaluated as they stand, without the copy. Lexing one level deeper than the limit would
    // leave its message, so there the text takes the lexer.
    if (KyvStatementLexer::IsLexedPlain(text) && lexer_.NestingDepth() < kyv::MaxNesting)
        return EvaluateLexed(at, text, value, kind, rejectRegisterName);
    std::string lexed(text);
    lexer_.LexLine(lexed, true);
    return EvaluateLexed(at, lexed, value, kind, rejectRegisterName);
}

bool KyvExpressionEvaluator::EvaluateLexed(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                           uint32_t& kind, bool rejectRegisterName) {
    if (lexer_.OldSyntax())
        return EvalExpressionOld(at, text, value, kind, true);
    if (IsPlainName(text))
        return EvaluateName(at, text, value, kind, rejectRegisterName);
    return EvaluateNumberOrExpression(at, text, value, kind, rejectRegisterName);
}

bool KyvExpressionEvaluator::EvaluateNumberOrExpression(const KyvSourceLocation& at, std::string_view text,
                                                        int32_t& value, uint32_t& kind, bool rejectRegisterName) {
    // What EvalExpression gives a number that reads as a literal: the same clearing and depth
    // count, then the literal's value. One that does not read takes the full path for its message.
    int32_t number = 0;
    if (ParsePlainNumber(text, number)) {
        ClearRelocation();
        value = 0;
        kind = 1;
        kyv::NestingGuard guard(lexer_.NestingDepth());
        if (guard.Exceeded())
            return TooDeep(at);
        value = number;
        return true;
    }
    return EvalExpression(at, text, value, kind, rejectRegisterName);
}

bool KyvExpressionEvaluator::IsPlainName(std::string_view text) {
    if (text.empty() || NameCharacters[static_cast<unsigned char>(text[0])] != NameStart)
        return false;
    for (const char c : text)
        if (NameCharacters[static_cast<unsigned char>(c)] == NotInName)
            return false;
    return true;
}

// What EvalExpression gives a plain name, which would reach EvaluateOperand after a walk that
// finds no operator, group, value token or '@': the same clearing, depth count and look-up.
bool KyvExpressionEvaluator::EvaluateName(const KyvSourceLocation& at, std::string_view name, int32_t& value,
                                          uint32_t& kind, bool rejectRegisterName) {
    // An absolute plain integer read below the nesting limit leaves no relocation and no
    // message, and reads nothing that the nesting count guards: it takes no count and no
    // saved registers.
    if (!rejectRegisterName && lexer_.NestingDepth() < kyv::MaxNesting) {
        const SymbolRecord* record = symbols_.RecentPlainInteger(name);
        if (record && (record->flags & SymbolFlag::Absolute)) {
            ClearRelocation();
            value = static_cast<int32_t>(static_cast<uint32_t>(record->value.IntValue()));
            kind = record->flags;
            return true;
        }
    }
    return EvaluateNameInFull(at, name, value, kind, rejectRegisterName);
}

bool KyvExpressionEvaluator::EvaluateNameInFull(const KyvSourceLocation& at, std::string_view name, int32_t& value,
                                                uint32_t& kind, bool rejectRegisterName) {
    ClearRelocation();
    value = 0;
    kind = 1;
    kyv::NestingGuard guard(lexer_.NestingDepth());
    if (guard.Exceeded())
        return TooDeep(at);
    if (rejectRegisterName && IsRegisterName(name))
        return RegisterInExpression(name);
    return ValueOfName(at, name, NameForm::Plain, value, kind);
}

bool KyvExpressionEvaluator::EvalExpression(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                            uint32_t& kind, bool rejectRegisterName) {
    ClearRelocation();
    value = 0;
    kind = 1;
    kyv::NestingGuard guard(lexer_.NestingDepth());
    if (guard.Exceeded())
        return TooDeep(at);

    // Groups first; each round replaces one group by its value token. The text stays a view of
    // the caller's until a group is replaced.
    std::string replaced;
    Split split;
    for (;;) {
        if (!text.empty() && text[0] == '+')
            text.remove_prefix(1);
        if (text.empty()) {
            lexer_.SetStatementMessage("Empty expression");
            return false;
        }
        split = FindSplit(text);
        const size_t open = split.open;
        if (open == std::string_view::npos)
            break;
        const size_t close = MatchingParenthesis(text, open);
        if (close == std::string_view::npos) {
            diagnostics_.Error(at, "Missing right parenthesis");
            return false;
        }
        int32_t inner = 0;
        uint32_t innerKind = 0;
        if (!EvalExpression(at, text.substr(open + 1, close - open - 1), inner, innerKind, false))
            return false;
        std::string next(text.substr(0, open));
        next += ValueToText(relocationName_, inner, innerKind);
        next += text.substr(close + 1);
        replaced = std::move(next);
        text = replaced;
    }

    // A lone literal or name, the most common expression, leaves the walk with no operator and
    // goes straight to its operand: the same path as an operand of a longer expression, so it
    // gets the same value, relocation and messages.
    if (split.kind == NoOperator)
        return EvaluateOperand(at, text, value, kind, rejectRegisterName);
    if (split.kind == Unary) {
        if (split.at != 0)
            return false;
        const char op = text[0];
        int32_t operand = 0;
        uint32_t operandKind = 0;
        if (!EvalExpression(at, text.substr(1), operand, operandKind, false))
            return false;
        ClearRelocation();
        if (!IsAbsolute(operandKind)) {
            diagnostics_.Error(at, std::string("Cannot apply '") + op + "' unary operator on relocatable symbol");
            return false;
        }
        if (op == '~')
            value = ~operand;
        else if (op == '!')
            value = operand == 0;
        else
            value = kyv::Negate(operand);
        kind = 1;
        return true;
    }

    const OperatorClass opClass = split.kind;
    const unsigned char op = static_cast<unsigned char>(text[split.at]);
    int32_t l = 0, r = 0;
    uint32_t kl = 0, kr = 0;
    if (!EvalExpression(at, text.substr(0, split.at), l, kl, false))
        return false;
    // The right operand's evaluation clears the relocation first, so the left one's can move.
    std::string leftName = std::move(relocationName_);
    const uint32_t leftKind = relocationKind_;
    if (!EvalExpression(at, text.substr(split.at + 1), r, kr, false))
        return false;

    if (opClass <= Relational) {
        ClearRelocation();
        kind = 1;
        if (opClass <= Bitwise) {
            if (!IsAbsolute(kl) || !IsAbsolute(kr)) {
                diagnostics_.Error(at, opClass == Logical ? "Boolean operations not allowed on relocatable symbols"
                                                          : "Logical operations not allowed on relocatable symbols");
                return false;
            }
            switch (op) {
            case OpLogicalAnd:
                value = l != 0 && r != 0;
                break;
            case OpLogicalOr:
                value = l != 0 || r != 0;
                break;
            case '&':
                value = l & r;
                break;
            case '^':
                value = l ^ r;
                break;
            default:
                value = l | r;
                break;
            }
            return true;
        }
        if (!IsAbsolute(kl) || !IsAbsolute(kr)) {
            if (kl != kr) {
                diagnostics_.Error(at, "Cannot compare symbols in different segments");
                return false;
            }
            if (kl != 0) {
                diagnostics_.Error(at, "Cannot compare external symbols");
                return false;
            }
        }
        switch (op) {
        case '=':
            value = l == r;
            break;
        case OpNotEqual:
            value = l != r;
            break;
        case '<':
            value = l < r;
            break;
        case '>':
            value = l > r;
            break;
        case OpLessEqual:
            value = l <= r;
            break;
        default:
            value = l >= r;
            break;
        }
        return true;
    }

    if (opClass == Shift) {
        ClearRelocation();
        if (!IsAbsolute(kr)) {
            diagnostics_.Error(at, "Cannot shift by relocatable value");
            return false;
        }
        if (IsAbsolute(kl)) {
            value = op == OpShiftLeft ? kyv::ShiftLeft(l, r) : kyv::ShiftRight(l, r);
            kind = 1;
            return true;
        }
        if (r == 0) {
            value = l;
            kind = kl;
            SetRelocation(leftName, leftKind);
            return true;
        }
        if (kl & ScaleMask) {
            diagnostics_.Error(at, "Relocatable symbol already multiplied/divided");
            return false;
        }
        if (static_cast<uint32_t>(r) > 4) {
            diagnostics_.Error(at, "Out of range relocation shift [0..4]");
            return false;
        }
        const int32_t factor = 1 << r;
        value = op == OpShiftLeft ? kyv::Multiply(l, factor) : kyv::Divide(l, factor);
        kind = kl | static_cast<uint32_t>(factor - 1) << 8 | (op == OpShiftLeft ? 0 : ScaleDivides);
        SetRelocation(leftName, kind);
        return true;
    }

    if (opClass == Additive) {
        if (!leftName.empty())
            SetRelocation(leftName, leftKind);
        if ((chip_.ChipRow().classMask & InstructionTarget::Cxxx) == 0 &&
            ((kl & SymbolFlag::RegisterAddress) == SymbolFlag::RegisterAddress ||
             (kr & SymbolFlag::RegisterAddress) == SymbolFlag::RegisterAddress))
            diagnostics_.Warning(at, "Expression includes register address. Is this the intent ?", 2);
        const bool absL = IsAbsolute(kl);
        const bool absR = IsAbsolute(kr);
        if (op == '+') {
            value = kyv::Add(l, r);
            if (absL && absR)
                kind = static_cast<int32_t>(kl) > static_cast<int32_t>(kr) ? kl : kr;
            else if (absR)
                kind = kl;
            else if (absL)
                kind = kr;
            else {
                ClearRelocation();
                diagnostics_.Error(at, "Not a relocatable or absolute expression");
                return false;
            }
            return true;
        }
        value = kyv::Subtract(l, r);
        if (absL && absR) {
            kind = static_cast<int32_t>(kl) > static_cast<int32_t>(kr) ? kl : 1;
        } else if (absR) {
            kind = kl;
        } else if (!absL && kl == kr) {
            ClearRelocation();
            kind = 1;
            if (kl & SymbolFlag::External)
                diagnostics_.Error(at, "Cannot subtract externals");
        } else {
            ClearRelocation();
            diagnostics_.Error(at, "Not a relocatable or absolute expression");
            return false;
        }
        return true;
    }

    // Multiplicative.
    ClearRelocation();
    if (!IsAbsolute(kr)) {
        diagnostics_.Error(at, "Cannot multiply/divide by relocatable value");
        return false;
    }
    if (op == OpRemainder && !IsAbsolute(kl)) {
        diagnostics_.Error(at, "modulo on relocatable symbol");
        return false;
    }
    if (IsAbsolute(kl)) {
        kind = 1;
        if (op == '*') {
            value = kyv::Multiply(l, r);
            return true;
        }
        if (r == 0) {
            diagnostics_.Error(at, "Division by zero");
            return false;
        }
        value = op == '/' ? kyv::Divide(l, r) : kyv::Remainder(l, r);
        return true;
    }
    if (r == 0) {
        if (op == '/') {
            diagnostics_.Error(at, "Division by zero");
            return false;
        }
        value = 0;
        kind = 1;
        return true;
    }
    if (r == 1) {
        value = l;
        kind = kl;
        SetRelocation(leftName, leftKind);
        return true;
    }
    if (kl & ScaleMask) {
        diagnostics_.Error(at, "Relocatable symbol already multiplied/divided");
        return false;
    }
    if (static_cast<uint32_t>(r) > 16) {
        diagnostics_.Error(at, "Out of range relocation multiply/divide [1..16]");
        return false;
    }
    value = op == '*' ? kyv::Multiply(l, r) : kyv::Divide(l, r);
    kind = kl | static_cast<uint32_t>(r - 1) << 8 | (op == '*' ? 0 : ScaleDivides);
    SetRelocation(leftName, kind);
    return true;
}

bool KyvExpressionEvaluator::EvaluateOperand(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                             uint32_t& kind, bool rejectRegisterName) {
    size_t semicolon = std::string_view::npos;
    size_t qualifier = std::string_view::npos;
    for (size_t i = 0; i < text.size() && semicolon == std::string_view::npos; ++i) {
        if (text[i] == ';')
            semicolon = i;
        else if (text[i] == '@' && qualifier == std::string_view::npos)
            qualifier = i;
    }
    if (semicolon != std::string_view::npos) {
        // A value token of a group: literal;name;kind.
        if (!ParseLiteral(text.substr(0, semicolon), value))
            return false;
        const std::string_view rest = text.substr(semicolon + 1);
        const size_t second = rest.find(';');
        const std::string_view name = rest.substr(0, second);
        kind = second == std::string_view::npos ? UnknownValue : ParseHex(rest.substr(second + 1));
        if (!name.empty())
            SetRelocation(name, kind);
        return true;
    }
    // Most operands are names: they skip the literal forms without a call.
    if (MayStartLiteral(text[0]) && ParseLiteral(text, value)) {
        kind = 1;
        return true;
    }
    if (rejectRegisterName && IsRegisterName(text))
        return RegisterInExpression(text);
    if (qualifier == std::string_view::npos || qualifier == 0)
        return ValueOfName(at, text, NameForm::Other, value, kind);
    // Only @IRAM qualifies a name; any other qualifier leaves it unknown without a look-up.
    const std::string_view name = text.substr(0, qualifier);
    if (!StrEqualNoCase(text.substr(qualifier + 1), "IRAM"))
        return Undefined(name);
    return ValueOfName(at, name, NameForm::InternalRam, value, kind);
}

bool KyvExpressionEvaluator::TooDeep(const KyvSourceLocation& at) {
    diagnostics_.Error(at, kyv::NestingMessage);
    return false;
}

bool KyvExpressionEvaluator::RegisterInExpression(std::string_view name) {
    lexer_.SetStatementMessage(std::string(name) + ": Illegal use of register in an expression");
    return false;
}

bool KyvExpressionEvaluator::Undefined(std::string_view name) {
    lexer_.SetStatementMessage(std::string(name) + ": Undefined symbol");
    return false;
}

bool KyvExpressionEvaluator::ValueOfName(const KyvSourceLocation& at, std::string_view name, NameForm form,
                                         int32_t& value, uint32_t& kind) {
    uint32_t word = 0;
    uint32_t flags = 0;
    const bool found = form == NameForm::Plain ? symbols_.LookupPlainName(at, name, word, flags)
                                               : symbols_.Lookup(at, name, &word, &flags);
    if (!found)
        return Undefined(name);
    if (form == NameForm::InternalRam)
        flags |= SymbolFlag::InternalRam;
    value = static_cast<int32_t>(word);
    kind = flags;
    if (!IsAbsolute(kind) || (kind & SymbolFlag::External))
        SetRelocation(name, kind);
    return true;
}

} // namespace qor
