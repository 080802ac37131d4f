// The macro language in the Wyx preprocessor: the statements it takes (IS, ISGLOBAL, $MACRO,
// macro calls, $RETURN), the argument binding of an expansion, the substitution of every
// statement, and the runs of the preprocessor that expansions and the expand property ask for.
// The language itself is the shared MacroEngine; MacroDialectWyx gives it the Wyx lines,
// lexer, evaluator and texts.
#include "asm/wyx/CAsm24.h"

#include "asm/wyx/WyxLineMarker.h"
#include "asm/wyx/WyxPassStatement.h"
#include "asm/wyx/WyxPreprocessCall.h"
#include "asm/wyx/WyxStatementFields.h"
#include "common/OperatorBytes.h"

namespace qor {
namespace {

// The value of IS and ISGLOBAL: the whole text after the operation, commas included.
std::string RestAfterOperation(const std::string& text) {
    const size_t first = text.find(' ');
    if (first == std::string::npos)
        return {};
    const size_t second = text.find(' ', first + 1);
    return second == std::string::npos ? std::string() : text.substr(second + 1);
}

} // namespace

bool CAsm24::PreprocessMacroStatement(WyxPreprocessCall& call, const WyxStatement& s,
                                      const std::vector<std::string>& input, size_t& i) {
    PreprocessScope& scope = *call.scope;
    if (s.opcode == "IS" || s.opcode == "ISGLOBAL") {
        const bool global = s.opcode == "ISGLOBAL";
        if (s.label.empty())
            ReportError(global ? "ISGLOBAL: missing macro variable name" : "IS: missing macro variable name");
        else if (s.label[0] != '%')
            ReportError(s.label + ": Macro variable names should start with %");
        else
            macroEngine_.SetMacroVariable(s.label, RestAfterOperation(s.text), global ? scope.Root() : scope);
        return true;
    }
    if (s.label == "$MACRO") {
        const MacroSourceLines lines{input.size(), [&input](size_t n) -> const std::string& { return input[n]; }};
        i = macroEngine_.DefineMacro(lines, currentFile_, i);
        outputIndex_ = static_cast<int32_t>(lines_.size()) - 1;
        return true;
    }
    if (const int32_t macro = s.opcode.empty() ? -1 : macroEngine_.FindMacro(s.opcode); macro >= 0) {
        if (outputIndex_ < 0 || static_cast<size_t>(outputIndex_) >= lines_.size())
            return true;
        std::string& line = lines_[static_cast<size_t>(outputIndex_)];
        int lineNumber = 0;
        int origin = -1;
        GetMarkerItem(line, 'S', &lineNumber);
        GetMarkerItem(line, 'X', &origin);
        if (origin < 0)
            origin = lineNumber;
        line = "$" + line + "D";
        if (!s.label.empty()) {
            lines_.push_back(s.label + MakeLineMarker(lineNumber));
            outputIndex_ = lineIndex_ = static_cast<int32_t>(lines_.size()) - 1;
        }
        std::string arguments = OperandText(s.text);
        DecodeLineText(arguments, DecodeOptionsAsm24(false));
        macroEngine_.CallMacro(macro, arguments, lineNumber - 1, origin - 1, scope);
        outputIndex_ = static_cast<int32_t>(lines_.size()) - 1;
        return true;
    }
    if (s.label == "$RETURN") {
        std::string value = s.opcode;
        macroEngine_.NormalizeMacroValue(value);
        if (!s.Operand(0).empty())
            value += " " + s.Operand(0);
        call.result = value;
        call.ReturnFlag() = true;
        return true;
    }
    return false;
}

void CAsm24::BindMacroArguments(WyxPreprocessCall& call, const std::string& argumentText) {
    macroEngine_.BindMacroArguments(argumentText, *call.scope);
}

void CAsm24::SetMacroVariable(WyxPreprocessCall& call, const std::string& name, const std::string& value) {
    macroEngine_.SetMacroVariable(name, value, *call.scope);
}

bool CAsm24::MacroValueDefined(WyxPreprocessCall& call, const std::string& name) {
    return macroEngine_.IsMacroVariableDefined(name, *call.scope);
}

std::string CAsm24::SubstituteText(WyxPreprocessCall& call, const std::string& text, int32_t& outputIndex) {
    // A copy: an expansion inside the line moves the output index on while the line is
    // scanned, and the line to rewrite is the one the scan started from.
    int32_t index = outputIndex;
    std::string statement = text;
    macroEngine_.SubstituteLine(statement, index, *call.scope);
    outputIndex = lineIndex_ = index;
    return statement;
}

bool CAsm24::InMacroExpansion(const WyxPreprocessCall& call) const {
    return call.scope && call.scope->InsideMacroExpansion();
}

std::string CAsm24::PreprocessMacroLines(const std::vector<std::string>& lines, const std::string& passThrough,
                                         const std::string& arguments, PreprocessScope* scope, bool newScope) {
    // The run whose scope the language names: the current one or one it was called from.
    WyxPreprocessCall* parent = currentCall_;
    while (parent && scope && &*parent->scope != scope)
        parent = parent->scopeParent;
    if (!parent)
        parent = currentCall_;
    return PreprocessLines(lines, "", passThrough, parent, arguments, newScope);
}

} // namespace qor
