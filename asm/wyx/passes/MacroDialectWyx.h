// The macro language in the Wyx assembler. Its lines are plain texts that carry their
// attributes as items of an in-band line marker (S line number, M generated, D disabled,
// X origin line, E message), so what the Kyv side keeps in line records is written here as
// marker items. Values are lexed and evaluated by the Wyx front end; a fractional value
// becomes its fixed-point word with 23 fraction bits.
#pragma once
#include "asm/macro/MacroBuiltins.h"
#include "asm/macro/MacroDialect.h"
#include "asm/wyx/front/WyxSourceLocation.h"

#include <functional>

namespace qor {

class WyxAssemblerLink;
class WyxIncluder;
class WyxSymbolTable;

// What the dialect reaches of its Wyx assembler beyond the public members; the assembler
// that owns the macro language hands these over.
struct WyxMacroHost {
    // The line array the preprocessor writes and the reporters attach to, and the current line.
    std::vector<std::string>& lines;
    int32_t& lineIndex;
    // The Wyx file now being read and the program's main source file.
    const std::string& currentFile;
    const std::string& sourceFileName;
    // The Kyv assembly that includes the program.
    const WyxIncluder& includer;
    // The program's symbols (a macro name may not be taken), its name and its $DEBUG level.
    WyxSymbolTable& symbols;
    const std::string& programName;
    const int32_t& macroDebugLevel;
    std::function<std::string(const std::string&)> relativeToOutput;
    // The Wyx preprocessor over lines that carry their markers: pass-through text, arguments,
    // scope and new-scope flag; gives the call's result.
    std::function<std::string(const std::vector<std::string>&, const std::string&, const std::string&, PreprocessScope*,
                              bool)>
        preprocess;
};

class MacroDialectWyx : public MacroDialect {
public:
    // The link lexes, evaluates and reports for the dialect.
    MacroDialectWyx(WyxAssemblerLink& link, WyxMacroHost host) : link_(link), host_(std::move(host)) {}

    std::string Lex(std::string_view text) override;
    // The Wyx line preparation reports its lexer problems itself.
    std::string ScanDefinitionLine(const MacroLocation& at, std::string_view text, bool& problem) override;
    void ReportScanProblem(const MacroLocation&) override {}
    std::string Decode(std::string_view text, bool raw) override;
    bool Evaluate(const MacroLocation& at, std::string_view text, int32_t& value) override;
    bool IsNumberLiteral(std::string_view text) override;
    bool ValidateMacroName(const MacroLocation& at, std::string_view name) override;
    bool BuiltinValue(std::string_view name, std::string& value) override;
    bool NeverSubstituted(std::string_view firstField, std::string_view operation) const override;
    std::string_view NotFoundText() const override { return "-1"; }
    std::string_view DigitNameMessage() const override {
        return "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %1 to %9";
    }

    void ReportError(const MacroLocation& at, const std::string& message) override;
    void ReportMessage(const MacroLocation& at, const std::string& message, int level) override;

    bool OldSyntax() const override;
    void SetNewOperatorSeen() override;
    bool SubstitutionEnabled() const override;
    void EnableSubstitution() override;
    std::string DefiningFile(const std::string& fileName) override;

    int32_t OutputIndex() const override;
    int32_t OutputLineNumber(int32_t index) const override;
    void WriteBodyLine(const std::string& text, int32_t lineNumber) override;
    void WriteEndLine(const std::string& text, int32_t lineNumber) override;
    int32_t WriteSubstitutedLine(int32_t index, const std::string& text) override;

    std::string RunLines(const std::vector<MacroRunLine>& lines, int32_t fileLine, const std::string& passThrough,
                         const std::string& arguments, PreprocessScope* scope, bool newScope) override;

private:
    void Write(std::string line);
    std::string FileNameValue(std::string_view name);

    // The location's line, in the Wyx file the preprocessor is reading.
    WyxSourceLocation Located(const MacroLocation& at) const;

    WyxAssemblerLink& link_;
    WyxMacroHost host_;
};

} // namespace qor
