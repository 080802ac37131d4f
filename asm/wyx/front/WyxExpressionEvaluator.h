// The Wyx expression evaluator. Groups and function calls are evaluated first and written
// back as value tokens; the text is then split at the rightmost operator of the lowest
// precedence class and both sides are evaluated recursively. Values are integers or fractions
// (AsmValue) with a relocation class; a reference to a relocatable symbol of the including Kyv
// program (negative class) may only be added to or subtracted from.
//
// The standard evaluator never reports: its messages stay in the pending message for the
// caller. The old-syntax evaluator ($OLDSYNTAX) reports its two messages to the sink, at the
// statement the evaluation is for, whose location it is made with; the symbols it reads are
// looked up for that statement too.
#pragma once
#include "asm/wyx/front/WyxAssemblerState.h"
#include "asm/wyx/front/WyxDiagnosticSink.h"
#include "asm/wyx/front/WyxSymbolHost.h"

#include <map>
#include <string>
#include <string_view>

namespace qor {

// Expressions nested deeper than this (groups, calls and operators together) are refused with
// "Expression too complex", so that no source text can exhaust the stack.
inline constexpr int MaxEvaluationDepth = 500;

class WyxExpressionEvaluator {
public:
    // The symbols are looked up through the host, under the state of the run.
    WyxExpressionEvaluator(WyxSymbolHost& symbols, WyxDiagnosticSink& reports, WyxAssemblerState& state,
                           const WyxSourceLocation& at)
        : symbols_(symbols), reports_(reports), at_(at), state_(state) {}

    // The entry point of every caller: lexes a copy of the text (strings left as code), then
    // evaluates it with the evaluator the old-syntax setting selects. True: result and pending
    // relocation are valid.
    bool EvaluateExpression(std::string_view text, WyxValue& result);
    bool EvalExpression(std::string_view text, WyxValue& result);
    bool EvalExpressionOld(std::string_view text, WyxValue& result, bool reportErrors);

private:
    bool Fail(const std::string& message);
    bool EvalStandard(std::string text, WyxValue& result);
    bool ReplaceCall(std::string& text, size_t open);
    bool ReplaceGroup(std::string& text, size_t open);
    bool EvalBinary(const std::string& text, size_t at, WyxValue& result);
    bool EvalAdditive(const std::string& text, size_t at, WyxValue& result);
    bool EvalUnary(const std::string& text, WyxValue& result, bool& handled);
    bool EvalOperand(const std::string& text, WyxValue& result);
    std::string ValueTokenOf(const WyxValue& value);

    bool EvalOld(std::string text, WyxValue& result, bool reportErrors);

    WyxSymbolHost& symbols_;
    WyxDiagnosticSink& reports_;
    const WyxSourceLocation& at_;
    WyxAssemblerState& state_;
    int depth_ = 0;
    // The relocation name of each relocatable class that a group or call of this evaluation
    // was reduced to, so that its value token carries the reference on: (:K)+1 stays relative
    // to :K.
    std::map<int32_t, std::string> groupRelocations_;
};

} // namespace qor
