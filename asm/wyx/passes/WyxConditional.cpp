// Conditional blocks of the Wyx preprocessor: $IF, $IFDEF and $IFNDEF open a block, $ELSIF
// (or $ELIF) and $ELSE add branches, $ENDIF closes it. The collector hands the lines of the
// taken branch on unchanged and writes the other lines as comments marked I (or drops them
// under $NOLIST IF), so that the listing shows them and the passes skip them. Nested blocks
// travel unchanged and are collected again by the nested run.
#include "asm/wyx/passes/WyxPreprocessor.h"

#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineArray.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxStatementFields.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "asm/wyx/passes/WyxPreprocessCall.h"
#include "common/Numbers.h"

namespace qor {
namespace {

bool HasMarker(const std::string& line) {
    return line.find(LineMarkerStart) != std::string::npos;
}

std::string Condition(const std::string& statement) {
    std::string word;
    std::string rest;
    SplitHead(statement, word, rest);
    return rest;
}

} // namespace

bool WyxPreprocessor::OpeningCondition(const WyxSourceLocation& at, WyxPreprocessCall& call, const WyxStatement& s,
                                       bool macroLine) {
    const std::string condition = Condition(s.text);
    if (s.label == "$IFDEF" || s.label == "$IFNDEF") {
        WyxValue value;
        const bool found = symbols_.Lookup(at, condition, value) ||
                           (!condition.empty() && condition.front() != ':' && symbols_.Contains(condition)) ||
                           macros_.ValueDefined(call, condition);
        return s.label == "$IFDEF" ? found : !found;
    }
    WyxValue value;
    // Decided by the stored number, so that a fraction whose 1.23 word rounds to 0 still takes
    // this branch, and no later branch with it.
    if (link_.EvaluateExpression(at, condition, value))
        return value.value.Raw() != 0;
    bool decided = false;
    const bool result =
        TextCondition(at, condition, true, macroLine, "$IF: expression does not resolve to value", decided);
    if (decided)
        return result;
    diagnostics_.ReportError(at, "$IF: cannot evaluate expr");
    return true;
}

int32_t WyxPreprocessor::ElsifCondition(const WyxSourceLocation& at, const std::string& statement, bool macroLine) {
    const std::string condition = Condition(statement);
    WyxValue value;
    if (link_.EvaluateExpression(at, condition, value))
        return static_cast<int32_t>(value.value.ToFixedWord(0));
    bool decided = false;
    const bool result =
        TextCondition(at, condition, true, macroLine, "$elseif: expression does not resolve to value", decided);
    if (decided)
        return result ? 1 : 0;
    diagnostics_.ReportError(at, "$elseif: cannot evaluate expr");
    return 1;
}

size_t WyxPreprocessor::CollectConditionalBlock(const WyxSourceLocation& at, WyxPreprocessCall& call,
                                                const WyxStatement& open, const std::vector<std::string>& input,
                                                size_t openIndex, std::vector<std::string>& collected,
                                                bool openIsMacroLine) {
    int nest = 0;
    bool elseSeen = false;
    bool taken = OpeningCondition(at, call, open, openIsMacroLine);
    bool current = taken;

    for (size_t j = openIndex + 1; j < input.size(); ++j) {
        const std::string& line = input[j];
        // The nested run prepares these lines again and reports their lexer problems then.
        const int passIndex = link_.state.passIndex;
        link_.state.passIndex = 0;
        const std::string prepared = PrepareLine(link_.state, link_, at, line, false);
        link_.state.passIndex = passIndex;
        std::string keyword;
        std::string rest;
        SplitHead(prepared, keyword, rest);
        const bool branchLine = nest == 0 && (keyword == "$ELSE" || keyword == "$ELSIF" || keyword == "$ELIF");
        const std::string number = IntToString(static_cast<int32_t>(j + 1));
        const auto asComment = [&]() {
            if (!HasMarker(line))
                return ";" + line + std::string(LineMarkerStart) + "S(" + number + ")I";
            return line.back() == 'I' ? ";" + line : ";" + line + "I";
        };

        if (keyword == "$IF" || keyword == "$IFDEF" || keyword == "$IFNDEF") {
            ++nest;
        } else if (keyword == "$ELSE" && nest == 0) {
            elseSeen = true;
            current = !taken;
        } else if ((keyword == "$ELSIF" || keyword == "$ELIF") && nest == 0) {
            if (elseSeen) {
                diagnostics_.ReportMessage(at, "$elsif after $else: ignored", 1);
                taken = true;
            } else if (!taken) {
                current = taken = ElsifCondition(at, prepared, !GetMarkerItem(line, 'M').empty()) != 0;
            } else {
                current = false;
            }
        } else if (keyword == "$ENDIF") {
            if (nest == 0) {
                collected.push_back(asComment());
                return j;
            }
            --nest;
        }

        if (branchLine) {
            collected.push_back(asComment());
        } else if (current) {
            collected.push_back(HasMarker(line) ? line : line + std::string(LineMarkerStart) + "S(" + number + ")");
            taken = true;
        } else if (!noListConditionals_) {
            collected.push_back(asComment());
        }
    }
    diagnostics_.ReportError(at, "$IF/IFDEF/IFNDEF, no matching $ENDIF");
    return input.size();
}

} // namespace qor
