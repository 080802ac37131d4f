// The Kyv expression evaluator. An expression arrives as internal statement text; the result
// is a 32-bit value, its kind word (absolute, relocatable into an area, external, scaled) and
// the relocation symbol the object writer needs. Parenthesised groups are evaluated first and
// written back as value tokens; the rest is split at the rightmost operator of the lowest
// precedence class present, so operators of one class group from the left.
//
// Relocatable values admit only what the object format can express: adding or subtracting
// absolute offsets, the distance between two labels of one area, and one scaling by a small
// factor. Everything else is refused with a message.
#include "asm/kyv/KyvExpressionEvaluator.h"

#include "asm/AsmTextHelpers.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvArithmetic.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvNesting.h"
#include "asm/kyv/KyvStatementLexer.h"
#include "asm/kyv/KyvSymbolTable.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

// Bits 8 to 15 of a kind record the one scaling a relocatable value may have: the factor less one,
// with 0x8000 added for a division. Times 4 is stored as 0x0300, divided by 4 as 0x8300. Zero
// means unscaled.
constexpr uint32_t ScaleMask = 0xFF00;
constexpr uint32_t ScaleDivides = 0x8000;
// Both bits have to be set; the additive code compares the masked kind with the whole constant.
constexpr uint32_t RegisterAddress = SymbolFlag::InternalRam | SymbolFlag::Predefined;

bool IsAbsolute(uint32_t kind) {
    return (kind & SymbolFlag::Absolute) != 0;
}

std::string Chars(std::initializer_list<unsigned char> codes) {
    std::string text;
    for (unsigned char c : codes)
        text += static_cast<char>(c);
    return text;
}

// The classes run from the loosest binding to the tightest. The loop in EvalExpression visits them
// in this order, and the order is what gives the operators their precedence.
const std::string LogicalOps = Chars({OpLogicalAnd, OpLogicalOr});
const std::string BitwiseOps = "&^|";
const std::string EqualityOps = Chars({'=', OpNotEqual});
const std::string RelationalOps = Chars({'<', '>', OpLessEqual, OpGreaterEqual});
const std::string ShiftOps = Chars({OpShiftLeft, OpShiftRight});
const std::string AdditiveOps = "+-";
const std::string MultiplicativeOps = Chars({'*', '/', OpRemainder});

// Asked for every operand: most are a lone name or number, and one pass over this table
// shows that no precedence class can split them.
const std::array<bool, 256> BinaryOperatorChars = [] {
    // Built from the strings above, so it must stay below them: objects of one source file are
    // initialised in the order of their definitions.
    std::array<bool, 256> table{};
    for (const std::string* ops :
         {&LogicalOps, &BitwiseOps, &EqualityOps, &RelationalOps, &ShiftOps, &AdditiveOps, &MultiplicativeOps})
        for (char c : *ops)
            table[static_cast<unsigned char>(c)] = true;
    return table;
}();
// Unary minus has a byte of its own, which is why a '-' met while splitting can be taken as a
// subtraction without looking at its neighbours.
const std::string UnaryOps = Chars({'~', '!', OpUnaryMinus});

// The end of the group opened at open, or npos when the text ends first.
size_t MatchingParenthesis(const std::string& text, size_t open) {
    // Starts at 1 for the parenthesis at open itself, which the scan skips.
    int depth = 1;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

} // namespace

void KyvExpressionEvaluator::SetRelocation(std::string name, uint32_t kind) {
    relocationName_ = std::move(name);
    relocationKind_ = kind;
}

bool KyvExpressionEvaluator::IsRegisterName(std::string_view text) {
    return text.size() >= 2 && (text[0] == 'R' || text[0] == 'r') && text[1] >= '0' && text[1] <= '7';
}

// For text as written in a source; EvaluateLexed takes text that is already in internal form.
bool KyvExpressionEvaluator::Evaluate(std::string_view text, int32_t& value, uint32_t& kind, bool rejectRegisterName) {
    std::string lexed(text);
    a_.Lexer().LexLine(lexed, true);
    return EvaluateLexed(std::move(lexed), value, kind, rejectRegisterName);
}

// The old syntax has its own evaluator, which does not receive the register flag.
bool KyvExpressionEvaluator::EvaluateLexed(std::string text, int32_t& value, uint32_t& kind, bool rejectRegisterName) {
    if (oldSyntax_)
        return EvalExpressionOld(std::move(text), value, kind, true);
    return EvalExpression(std::move(text), value, kind, rejectRegisterName);
}

// Calls itself for groups, for both sides of an operator and for the operand of a unary one. The
// relocation is returned through the members and not the parameters, and each call clears them
// first, so a caller that needs the relocation of one side must save it before evaluating the
// next. The result counts only when true is returned.
bool KyvExpressionEvaluator::EvalExpression(std::string text, int32_t& value, uint32_t& kind, bool rejectRegisterName) {
    ClearRelocation();
    value = 0;
    kind = 1;
    // Each level of recursion is counted, so a deeply nested expression ends in an error instead
    // of exhausting the stack.
    kyv::NestingGuard guard(a_.Lexer().NestingDepth());
    if (guard.Exceeded()) {
        a_.Reporter().ReportError(kyv::NestingMessage);
        return false;
    }

    // Groups first; each round replaces one group by its value token.
    for (;;) {
        // A leading plus has no effect and is dropped. A lone plus, an empty group or a missing
        // side of an operator, as in 5*, ends up as the empty text refused here.
        if (!text.empty() && text[0] == '+')
            text.erase(0, 1);
        if (text.empty()) {
            a_.Lexer().SetStatementMessage("Empty expression");
            return false;
        }
        const size_t open = text.find('(');
        if (open == std::string::npos)
            break;
        const size_t close = MatchingParenthesis(text, open);
        if (close == std::string::npos) {
            a_.Reporter().ReportError("Missing right parenthesis");
            return false;
        }
        int32_t inner = 0;
        uint32_t innerKind = 0;
        if (!EvalExpression(text.substr(open + 1, close - open - 1), inner, innerKind, false))
            return false;
        // The token carries the symbol name and kind along with the value, so a relocatable group
        // stays relocatable. (2+3)*4 becomes the token for 5 followed by *4. Once no parenthesis
        // is left, any operator found below belongs to the outermost level.
        text.replace(open, close - open + 1, ValueToText(relocationName_, inner, innerKind));
    }

    const bool binary = std::any_of(text.begin(), text.end(),
                                    [](char c) { return BinaryOperatorChars[static_cast<unsigned char>(c)]; });
    for (const std::string* ops :
         {&LogicalOps, &BitwiseOps, &EqualityOps, &RelationalOps, &ShiftOps, &AdditiveOps, &MultiplicativeOps}) {
        if (!binary)
            break;
        // Splitting at the rightmost operator makes a class group from the left: 10-3-2 splits
        // into 10-3 and 2 and gives 5, where the leftmost would give 9. In 2+3*4 the plus is found
        // first, so the product is evaluated whole and the result is 14.
        const int at = FindLastOfAnyChar(text, *ops);
        if (at < 0)
            continue;
        const size_t split = static_cast<size_t>(at);
        const unsigned char op = static_cast<unsigned char>(text[split]);
        int32_t l = 0, r = 0;
        uint32_t kl = 0, kr = 0;
        if (!EvalExpression(text.substr(0, split), l, kl, false))
            return false;
        // Saved now, because evaluating the right side clears the members.
        const std::string leftName = relocationName_;
        const uint32_t leftKind = relocationKind_;
        if (!EvalExpression(text.substr(split + 1), r, kr, false))
            return false;

        // Results of these four classes are plain numbers, so the relocation of both sides is
        // dropped before anything else.
        if (ops == &LogicalOps || ops == &BitwiseOps || ops == &EqualityOps || ops == &RelationalOps) {
            ClearRelocation();
            kind = 1;
            if (ops == &LogicalOps || ops == &BitwiseOps) {
                if (!IsAbsolute(kl) || !IsAbsolute(kr)) {
                    a_.Reporter().ReportError(ops == &LogicalOps
                                                  ? "Boolean operations not allowed on relocatable symbols"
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
                    a_.Reporter().ReportError("Cannot compare symbols in different segments");
                    return false;
                }
                if (kl != 0) {
                    a_.Reporter().ReportError("Cannot compare external symbols");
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

        if (ops == &ShiftOps) {
            ClearRelocation();
            if (!IsAbsolute(kr)) {
                a_.Reporter().ReportError("Cannot shift by relocatable value");
                return false;
            }
            if (IsAbsolute(kl)) {
                value = op == OpShiftLeft ? kyv::ShiftLeft(l, r) : kyv::ShiftRight(l, r);
                kind = 1;
                return true;
            }
            // A shift by zero changes nothing, so it is allowed even for a value that is already
            // scaled, and its relocation is put back.
            if (r == 0) {
                value = l;
                kind = kl;
                SetRelocation(leftName, leftKind);
                return true;
            }
            if (kl & ScaleMask) {
                a_.Reporter().ReportError("Relocatable symbol already multiplied/divided");
                return false;
            }
            // The cast turns a negative count into a huge one, so this single test refuses both -1
            // and 5.
            if (static_cast<uint32_t>(r) > 4) {
                a_.Reporter().ReportError("Out of range relocation shift [0..4]");
                return false;
            }
            // The shift is recorded as a factor, in the same form as a multiplication: a count of
            // 3 is factor 8, stored as 0x0700, or 0x8700 for a right shift.
            const int32_t factor = 1 << r;
            value = op == OpShiftLeft ? kyv::Multiply(l, factor) : kyv::Divide(l, factor);
            kind = kl | static_cast<uint32_t>(factor - 1) << 8 | (op == OpShiftLeft ? 0 : ScaleDivides);
            SetRelocation(leftName, kind);
            return true;
        }

        if (ops == &AdditiveOps) {
            // The members now hold the relocation of the right side. The left one replaces it when
            // it has a name, so both label+4 and 4+label keep the label.
            if (!leftName.empty())
                SetRelocation(leftName, leftKind);
            // Only a message; the evaluation goes on with the same value.
            if ((a_.ChipRow().classMask & InstructionTarget::Cxxx) == 0 &&
                ((kl & RegisterAddress) == RegisterAddress || (kr & RegisterAddress) == RegisterAddress))
                a_.Reporter().ReportMessage("Expression includes register address. Is this the intent ?", 2);
            const bool absL = IsAbsolute(kl);
            const bool absR = IsAbsolute(kr);
            if (op == '+') {
                value = kyv::Add(l, r);
                // Of two absolute kinds the larger is kept, so a side with extra flags beats a
                // plain number: kinds 1 and 5 give 5.
                if (absL && absR)
                    kind = static_cast<int32_t>(kl) > static_cast<int32_t>(kr) ? kl : kr;
                else if (absR)
                    kind = kl;
                else if (absL)
                    kind = kr;
                else {
                    ClearRelocation();
                    a_.Reporter().ReportError("Not a relocatable or absolute expression");
                    return false;
                }
                return true;
            }
            value = kyv::Subtract(l, r);
            if (absL && absR) {
                // The extra flags survive only on the left side: kind 5 less kind 1 stays 5, while
                // 1 less 5 becomes a plain 1.
                kind = static_cast<int32_t>(kl) > static_cast<int32_t>(kr) ? kl : 1;
            } else if (absR) {
                kind = kl;
            } else if (!absL && kl == kr) {
                // Equal kinds mean that both labels lie in the same area, so the unknown base
                // cancels out and the distance is a plain number.
                ClearRelocation();
                kind = 1;
                if (kl & SymbolFlag::External)
                    a_.Reporter().ReportError("Cannot subtract externals");
            } else {
                // Left over are a number minus a label and labels of different kinds, which no
                // single relocation can express.
                ClearRelocation();
                a_.Reporter().ReportError("Not a relocatable or absolute expression");
                return false;
            }
            return true;
        }

        // Multiplicative.
        ClearRelocation();
        if (!IsAbsolute(kr)) {
            a_.Reporter().ReportError("Cannot multiply/divide by relocatable value");
            return false;
        }
        if (op == OpRemainder && !IsAbsolute(kl)) {
            a_.Reporter().ReportError("modulo on relocatable symbol");
            return false;
        }
        if (IsAbsolute(kl)) {
            kind = 1;
            if (op == '*') {
                value = kyv::Multiply(l, r);
                return true;
            }
            // Guards division and remainder alike; multiplication has already returned, so 5*0 is
            // simply 0.
            if (r == 0) {
                a_.Reporter().ReportError("Division by zero");
                return false;
            }
            value = op == '/' ? kyv::Divide(l, r) : kyv::Remainder(l, r);
            return true;
        }
        // A label times zero no longer depends on the label and becomes a plain 0. Remainder
        // cannot get here, as it was refused for relocatable values above.
        if (r == 0) {
            if (op == '/') {
                a_.Reporter().ReportError("Division by zero");
                return false;
            }
            value = 0;
            kind = 1;
            return true;
        }
        // Factor 1 keeps the kind as it is, including a scaling applied earlier, so it is handled
        // before the test for a second scaling.
        if (r == 1) {
            value = l;
            kind = kl;
            SetRelocation(leftName, leftKind);
            return true;
        }
        if (kl & ScaleMask) {
            a_.Reporter().ReportError("Relocatable symbol already multiplied/divided");
            return false;
        }
        // With 0 and 1 gone, this leaves 2 to 16; the cast makes negative factors fail as well.
        if (static_cast<uint32_t>(r) > 16) {
            a_.Reporter().ReportError("Out of range relocation multiply/divide [1..16]");
            return false;
        }
        value = op == '*' ? kyv::Multiply(l, r) : kyv::Divide(l, r);
        // The factor less one fits the scale bits: times 16 adds 0x0F00, divided by 16 adds
        // 0x8F00. The relocation gets the same kind, so the scaling travels with the symbol.
        kind = kl | static_cast<uint32_t>(r - 1) << 8 | (op == '*' ? 0 : ScaleDivides);
        SetRelocation(leftName, kind);
        return true;
    }

    // Reached only when no binary operator is left, so unary operators bind tighter than all of
    // them. One that is not at the front has an operand before it, which is no valid form.
    const size_t unary = text.find_first_of(UnaryOps);
    if (unary != std::string::npos) {
        if (unary != 0)
            return false;
        const char op = text[0];
        int32_t operand = 0;
        uint32_t operandKind = 0;
        // The recursion takes care of chains, working from the inside out: for !~0 the inner call
        // gives -1 and the result is 0.
        if (!EvalExpression(text.substr(1), operand, operandKind, false))
            return false;
        ClearRelocation();
        if (!IsAbsolute(operandKind)) {
            a_.Reporter().ReportError(std::string("Cannot apply '") + op + "' unary operator on relocatable symbol");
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

    return EvaluateOperand(text, value, kind, rejectRegisterName);
}

// Handles what no operator can split. The forms are tried in a fixed order: value token, literal,
// register name, symbol. A text that reads as a literal is therefore never looked up as a symbol.
bool KyvExpressionEvaluator::EvaluateOperand(const std::string& text, int32_t& value, uint32_t& kind,
                                             bool rejectRegisterName) {
    const size_t semicolon = text.find(';');
    if (semicolon != std::string::npos) {
        // A value token of a group: literal;name;kind.
        if (!ParseLiteral(std::string_view(text).substr(0, semicolon), value))
            return false;
        const std::string_view rest = std::string_view(text).substr(semicolon + 1);
        const size_t second = rest.find(';');
        const std::string_view name = rest.substr(0, second);
        // A token without a second semicolon has no kind, and the value is then marked as unknown.
        // The kind is written in hexadecimal and also serves as the relocation kind.
        kind = second == std::string_view::npos ? UnknownValue : ParseHex(rest.substr(second + 1));
        if (!name.empty())
            SetRelocation(std::string(name), kind);
        return true;
    }
    if (ParseLiteral(text, value)) {
        kind = 1;
        return true;
    }
    // Tested before the lookup, which could otherwise find a register defined as a symbol and
    // accept it.
    if (rejectRegisterName && IsRegisterName(text)) {
        a_.Lexer().SetStatementMessage(text + ": Illegal use of register in an expression");
        return false;
    }

    std::string name = text;
    bool iram = false;
    bool found = false;
    uint32_t word = 0;
    uint32_t flags = 0;
    // In name@IRAM the suffix asks for the internal RAM flag on top of the symbol's own. Any other
    // suffix leaves found false and is reported as an undefined symbol; an @ in first place is
    // part of the name.
    const size_t at = text.find('@');
    if (at != std::string::npos && at > 0) {
        name = text.substr(0, at);
        iram = StrEqualNoCase(std::string_view(text).substr(at + 1), "IRAM");
        found = iram && a_.SymbolTable().Lookup(name, &word, &flags);
    } else {
        found = a_.SymbolTable().Lookup(name, &word, &flags);
    }
    if (!found) {
        a_.Lexer().SetStatementMessage(name + ": Undefined symbol");
        return false;
    }
    if (iram)
        flags |= SymbolFlag::InternalRam;
    // The table word is reinterpreted as signed, so 0xFFFFFFFF becomes -1.
    value = static_cast<int32_t>(word);
    kind = flags;
    // An external symbol needs its relocation even when its kind says absolute, since the name has
    // to reach the object record.
    if (!IsAbsolute(kind) || (kind & SymbolFlag::External))
        SetRelocation(name, kind);
    return true;
}

} // namespace qor
