// Defaults of the macro engine's preprocessor hooks, for builds without the macro language:
// macro variables are plain texts kept in their scope, no macro is ever defined, so no line
// is a macro call, and nothing is substituted. The macro engine replaces this file.
#include "asm/CAsm16.h"

namespace qor {

void CAsm16::BindMacroArguments(PreprocessScope&, const std::string&, const std::string&) {}

void CAsm16::SubstituteLine(PreprocessStatement&, int32_t, PreprocessScope&) {}

void CAsm16::SetMacroVariable(PreprocessScope& scope, const std::string& name, const std::string& text)
{
    std::vector<std::string>& names = scope.Names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            scope.Values()[i] = text;
            return;
        }
    }
    names.push_back(name);
    scope.Values().push_back(text);
}

bool CAsm16::IsMacroVariableDefined(PreprocessScope& scope, const std::string& name)
{
    if (keywords_.Lookup(name).kind == KeywordKind::BuiltInValue) return true;
    for (PreprocessScope* owner = &scope.Owner(); owner; owner = owner->parent)
        for (const std::string& entry : owner->Names())
            if (entry == name) return true;
    return false;
}

int32_t CAsm16::DefineMacro(const PreprocessStatement&, AsmSourcefile&, int32_t index, PreprocessScope&)
{
    return index;
}

int32_t CAsm16::FindMacro(const std::string& name)
{
    return macros_.IndexOf(name);
}

void CAsm16::CallMacro(int32_t, const std::string&, int32_t, int32_t, PreprocessScope&) {}

} // namespace qor
