// The macro language in the Wyx preprocessor: the statements it takes (IS, ISGLOBAL, $MACRO,
// macro calls, $RETURN), the argument binding of an expansion, the predefined '%' names, and
// the substitution of every statement. The language itself is the shared MacroEngine;
// MacroDialectWyx gives it the Wyx lines, lexer, evaluator and texts.
#pragma once
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"
#include "asm/wyx/passes/MacroDialectWyx.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class WyxAssemblerLink;
struct WyxPreprocessCall;
struct WyxStatement;

class WyxMacroLanguage {
public:
    // The link lexes, evaluates and reports; the host's preprocess runs the lines of expansions
    // and of the expand property, and the language writes into the host's lines.
    WyxMacroLanguage(WyxAssemblerLink& link, WyxMacroHost host);

    // True when the language took the statement; it may move i on to the last line it
    // consumed, and outputIndex to the last line it wrote.
    bool TakeStatement(WyxPreprocessCall& call, const WyxStatement& statement, const std::vector<std::string>& input,
                       size_t& i, int32_t& outputIndex);
    void BindArguments(WyxPreprocessCall& call, const std::string& argumentText);
    // A predefined '%' name of the define list.
    void SetVariable(WyxPreprocessCall& call, const std::string& name, const std::string& value);
    // True when the name is a macro variable or built-in value visible from the run ($IFDEF).
    bool ValueDefined(WyxPreprocessCall& call, const std::string& name);
    // Macro-variable substitution of a statement text written at the output line; the output
    // index moves to the line that holds the substituted statement.
    std::string SubstituteText(WyxPreprocessCall& call, const std::string& text, int32_t& outputIndex);
    // The start of a run: no macros defined.
    void Clear() { table_.Reset(); }

private:
    std::vector<std::string>& lines_;
    int32_t& lineIndex_;
    const std::string& currentFile_;
    MacroTable table_;
    MacroDialectWyx dialect_;
    MacroEngine engine_;
};

} // namespace qor
