// The macro language in the Wyx preprocessor; see WyxMacroLanguage.h.
#include "asm/wyx/passes/WyxMacroLanguage.h"

#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxStatementFields.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "asm/wyx/passes/WyxPreprocessCall.h"
#include "common/OperatorBytes.h"

namespace qor {
namespace {

// The value of IS and ISGLOBAL: the whole text after the operation, commas included.
std::string RestAfterOperation(const std::string& text) {
    // The text must separate its first two fields by a single blank: in "X IS a, b" the blanks
    // found are at 1 and 4, which leaves "a, b".
    const size_t first = text.find(' ');
    if (first == std::string::npos)
        return {};
    const size_t second = text.find(' ', first + 1);
    return second == std::string::npos ? std::string() : text.substr(second + 1);
}

} // namespace

// The three references bind to the assembler's own objects, not to host, so they stay valid after
// host is moved into dialect_. The engine comes last because it works on table_ and dialect_; keep
// the members declared in that order.
WyxMacroLanguage::WyxMacroLanguage(WyxAssemblerLink& link, WyxMacroHost host)
    : lines_(host.lines), lineIndex_(host.lineIndex), currentFile_(host.currentFile), dialect_(link, std::move(host)),
      engine_(table_, dialect_) {}

bool WyxMacroLanguage::TakeStatement(WyxPreprocessCall& call, const WyxStatement& s,
                                     const std::vector<std::string>& input, size_t& i, int32_t& outputIndex) {
    PreprocessScope& scope = *call.scope;
    if (s.opcode == "IS" || s.opcode == "ISGLOBAL") {
        engine_.AssignStatement(MacroLocation{outputIndex}, s.label, RestAfterOperation(s.text), scope,
                                s.opcode == "ISGLOBAL");
        return true;
    }
    if (s.label == "$MACRO") {
        // The accessor captures input by reference, so the engine may use these lines just for the
        // duration of the call.
        const MacroSourceLines lines{input.size(), [&input](size_t n) -> const std::string& { return input[n]; }};
        i = engine_.DefineMacro(lines, currentFile_, i);
        outputIndex = static_cast<int32_t>(lines_.size()) - 1;
        return true;
    }
    if (const int32_t macro = s.opcode.empty() ? -1 : engine_.FindMacro(s.opcode); macro >= 0) {
        // With no output line to mark, the call counts as taken but is not expanded.
        if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines_.size())
            return true;
        std::string& line = lines_[static_cast<size_t>(outputIndex)];
        int lineNumber = 0;
        int origin = -1;
        GetMarkerItem(line, 'S', &lineNumber);
        GetMarkerItem(line, 'X', &origin);
        if (origin < 0)
            origin = lineNumber;
        // The D is appended at the very end, which makes it a marker item only because the line
        // already ends in its marker. From here on the line reference must not be used: the
        // push_back below and the expansion can both reallocate lines_.
        line = "$" + line + "D";
        if (!s.label.empty()) {
            lines_.push_back(s.label + MakeLineMarker(lineNumber));
            outputIndex = lineIndex_ = static_cast<int32_t>(lines_.size()) - 1;
        }
        std::string arguments = OperandText(s.text);
        DecodeLineText(arguments, DecodeOptionsAsm24(false));
        // A label stays on a line of its own, where the call's reports go.
        engine_.CallMacro(MacroLocation{outputIndex}, macro, arguments, lineNumber - 1, origin - 1, scope);
        // The expansion may have appended lines, so the output index is taken anew from the end of
        // the array.
        outputIndex = static_cast<int32_t>(lines_.size()) - 1;
        return true;
    }
    if (s.label == "$RETURN") {
        // The first word of the returned text sits in the opcode field and alone is normalized;
        // the first operand, if there is one, follows after a blank.
        std::string value = s.opcode;
        engine_.NormalizeMacroValue(value);
        if (!s.Operand(0).empty())
            value += " " + s.Operand(0);
        call.result = value;
        call.ReturnFlag() = true;
        return true;
    }
    return false;
}

void WyxMacroLanguage::BindArguments(WyxPreprocessCall& call, const std::string& argumentText) {
    engine_.BindMacroArguments(argumentText, *call.scope);
}

void WyxMacroLanguage::SetVariable(WyxPreprocessCall& call, const std::string& name, const std::string& value) {
    engine_.SetMacroVariable(name, value, *call.scope);
}

bool WyxMacroLanguage::ValueDefined(WyxPreprocessCall& call, const std::string& name) {
    return engine_.IsMacroVariableDefined(name, *call.scope);
}

std::string WyxMacroLanguage::SubstituteText(WyxPreprocessCall& call, const std::string& text, int32_t& outputIndex) {
    // A copy: an expansion inside the line moves the output index on while the line is
    // scanned, and the line to rewrite is the one the scan started from.
    int32_t index = outputIndex;
    std::string statement = text;
    engine_.SubstituteLine(statement, index, *call.scope);
    // The engine has moved the index to the line that now holds the statement; the shared line
    // index follows, so that later reports attach there.
    outputIndex = lineIndex_ = index;
    return statement;
}

} // namespace qor
