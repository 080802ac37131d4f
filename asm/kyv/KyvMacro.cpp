// The preprocessor's macro hooks: each hands its statement to the macro language, which keeps
// the definitions in the macro table and the variables in the preprocessor's scopes.
#include "asm/kyv/CAsm16.h"

namespace qor {

void CAsm16::BindMacroArguments(PreprocessScope& scope, const std::string&, const std::string& arguments) {
    macroEngine_.BindMacroArguments(arguments, scope);
}

void CAsm16::SubstituteLine(PreprocessStatement& statement, int32_t& outputIndex, PreprocessScope& scope) {
    // The engine rewrites the text only when it substitutes something, so the text of a line
    // without substitutions is not copied; a rewritten one is split into its fields again.
    if (!macroEngine_.SubstituteLine(statement.text, outputIndex, scope))
        return;
    const std::string text = std::move(statement.text);
    SplitForDispatch(text, statement);
}

void CAsm16::SetMacroVariable(PreprocessScope& scope, const std::string& name, const std::string& text) {
    macroEngine_.SetMacroVariable(name, text, scope);
}

bool CAsm16::IsMacroVariableDefined(PreprocessScope& scope, const std::string& name) {
    return macroEngine_.IsMacroVariableDefined(name, scope);
}

int32_t CAsm16::DefineMacro(const PreprocessStatement&, AsmSourcefile& input, int32_t index, PreprocessScope&) {
    const MacroSourceLines lines{input.Count(), [&input](size_t n) -> const std::string& { return input[n].text; }};
    return static_cast<int32_t>(macroEngine_.DefineMacro(lines, currentFileName_, static_cast<size_t>(index)));
}

int32_t CAsm16::FindMacro(const std::string& name) {
    return macroEngine_.FindMacro(name);
}

void CAsm16::CallMacro(int32_t macroIndex, const std::string& arguments, int32_t lineNumber, int32_t originLine,
                       PreprocessScope& scope) {
    macroEngine_.CallMacro(macroIndex, arguments, lineNumber, originLine, scope);
}

} // namespace qor
