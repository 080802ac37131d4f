// The evaluator of the old syntax ($OLDSYNTAX): one precedence level for + - & | ^ and the
// shifts < >, one for * /, evaluated from the left; a leading minus negates the whole
// expression. It knows no logical, relational or remainder operators and stays silent about
// most failures, as sources written for that syntax expect.
#include "asm/kyv/front/KyvExpressionEvaluator.h"

#include "asm/base/AsmTextHelpers.h"
#include "asm/kyv/front/KyvArithmetic.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvNesting.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"

namespace qor {
// Works by recursion: one leading sign is stripped, groups are turned into numbers in the text,
// and the text is split at an operator whose two sides are evaluated in turn; with no operator
// left, it is a literal or else a symbol. The relocation members are set on the way. value and
// kind hold a result only when true comes back.
bool KyvExpressionEvaluator::EvalExpressionOld(const KyvSourceLocation& at, std::string_view text, int32_t& value,
                                               uint32_t& kind, bool reportErrors) {
    if (text.empty())
        return false;
    ClearRelocation();
    // Each recursive call takes a guard, so a long chain such as 1+1+1+1 uses up depth as
    // parentheses do: the left side holds all but the last term.
    kyv::NestingGuard guard(lexer_.NestingDepth());
    if (guard.Exceeded())
        return reportErrors && TooDeep(at);
    // Taken whole before any search, so that a '+' or '(' between the quotes is not read as an
    // operator or a group.
    if (IsQuotedLiteral(text)) {
        kind = 1;
        return ParseLiteral(text, value);
    }
    bool negate = false;
    if (static_cast<unsigned char>(text[0]) == OpUnaryMinus) {
        negate = true;
        text.remove_prefix(1);
    } else if (text[0] == '+') {
        text.remove_prefix(1);
    }

    // The text stays a view of the caller's until a group is replaced.
    std::string replaced;
    for (size_t open; (open = text.find('(')) != std::string_view::npos;) {
        int depth = 1;
        size_t close = open + 1;
        for (; close < text.size(); ++close) {
            if (text[close] == '(')
                ++depth;
            else if (text[close] == ')' && --depth == 0)
                break;
        }
        if (close >= text.size()) {
            if (reportErrors)
                diagnostics_.Error(at, "Missing right parenthesis");
            return false;
        }
        int32_t inner = 0;
        uint32_t innerKind = 0;
        if (!EvalExpressionOld(at, text.substr(open + 1, close - open - 1), inner, innerKind, reportErrors))
            return false;
        // The group becomes a plain number; unsigned hex, so that a negative group does not put
        // a minus sign into the text that the operators would then split at.
        std::string next(text.substr(0, open));
        // The leading 0 makes the text start with a digit, so that it cannot be taken for a name:
        // 2*(1-4) becomes 2*0FFFFFFFDH.
        next += '0';
        next += HexString8Plain(static_cast<uint32_t>(inner));
        next += 'H';
        next += text.substr(close + 1);
        // From the second group on, text is a view into replaced, so the new text is built apart
        // and moved in only after the old one has been read.
        replaced = std::move(next);
        text = replaced;
        ClearRelocation();
    }

    // Applies the stripped minus to the result of the whole text, so a leading minus before 2+3
    // gives -5. A relocatable result cannot be negated and fails.
    auto finish = [&](int32_t result, uint32_t resultKind) {
        if (negate) {
            if (!IsAbsolute(resultKind))
                return false;
            result = kyv::Negate(result);
        }
        value = result;
        kind = resultKind;
        return true;
    };

    // The weaker level is split first, and at its last operator, which makes evaluation run from
    // the left: 10-4-3 is (10-4)-3 = 3, and 2+3*4 is 14. '=' and '#' share the level of '+', so
    // 5=2+3 is (5=2)+3 = 3.
    for (std::string_view ops : {std::string_view("+-&|^><=#"), std::string_view("*/")}) {
        const int last = FindLastOfAnyChar(text, ops);
        if (last < 0)
            continue;
        const size_t split = static_cast<size_t>(last);
        const char op = text[split];
        int32_t l = 0, r = 0;
        uint32_t kl = 0, kr = 0;
        if (!EvalExpressionOld(at, text.substr(0, split), l, kl, reportErrors))
            return false;
        // The call for the right side clears the relocation first, so the left one is saved here.
        const std::string leftName = relocationName_;
        const uint32_t leftKind = relocationKind_;
        if (!EvalExpressionOld(at, text.substr(split + 1), r, kr, reportErrors))
            return false;
        const bool absL = IsAbsolute(kl);
        const bool absR = IsAbsolute(kr);

        if (op == '*' || op == '/') {
            ClearRelocation();
            if (!absL || !absR)
                return false;
            if (op == '/' && r == 0) {
                if (reportErrors)
                    diagnostics_.Error(at, "Division by zero");
                return false;
            }
            return finish(op == '*' ? kyv::Multiply(l, r) : kyv::Divide(l, r), 1);
        }

        // In LAB+4 the right side leaves no name, so the relocation of LAB is put back.
        if (relocationName_.empty())
            SetRelocation(leftName, leftKind);
        if (reportErrors && (chip_.ChipRow().classMask & InstructionTarget::Cxxx) == 0 &&
            ((kl & SymbolFlag::RegisterAddress) == SymbolFlag::RegisterAddress ||
             (kr & SymbolFlag::RegisterAddress) == SymbolFlag::RegisterAddress))
            diagnostics_.Warning(at, "Expression includes register address. Is this the intent ?", 2);
        switch (op) {
        case '+':
            if (!absL && !absR)
                return false;
            return finish(kyv::Add(l, r), absL && !absR ? kr : kl);
        case '-':
            if (absL && !absR)
                return false;
            // The difference of two relocatable values is a plain number: 120H-100H gives 20H with
            // kind 1, and no relocation may stay behind.
            if (!absL && !absR) {
                ClearRelocation();
                return finish(kyv::Subtract(l, r), 1);
            }
            return finish(kyv::Subtract(l, r), kl);
        default:
            break;
        }
        if (!absL || !absR)
            return false;
        int32_t result = 0;
        switch (op) {
        case '&':
            result = l & r;
            break;
        case '|':
            result = l | r;
            break;
        case '^':
            result = l ^ r;
            break;
        case '<':
            result = kyv::ShiftLeft(l, r);
            break;
        case '>':
            result = kyv::ShiftRight(l, r);
            break;
        case '=':
            result = l == r;
            break;
        // Only '#' gets here; the other operators of this level have their cases above.
        default:
            result = l != r;
            break;
        }
        return finish(result, 1);
    }

    int32_t literal = 0;
    if (ParseLiteral(text, literal))
        return finish(literal, 1);
    uint32_t word = 0;
    uint32_t flags = 0;
    if (!symbols_.Lookup(at, text, &word, &flags))
        return false;
    if (negate && !IsAbsolute(flags))
        return false;
    value = negate ? kyv::Negate(static_cast<int32_t>(word)) : static_cast<int32_t>(word);
    kind = flags;
    // An external symbol keeps its relocation even when its kind counts as absolute.
    if (!IsAbsolute(kind) || (kind & SymbolFlag::External))
        SetRelocation(text, kind);
    return true;
}

} // namespace qor
