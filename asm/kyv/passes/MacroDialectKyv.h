// The macro language in the Kyv assembler: its lexer and evaluator, its reporters, its line
// array with the generated and directive flags, and its built-in values.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/macro/MacroBuiltins.h"
#include "asm/macro/MacroDialect.h"

namespace qor {

struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KeywordTrie;
class KyvPreprocessHost;
class KyvPreprocessOutput;
struct KyvRunParts;

class MacroDialectKyv : public MacroDialect {
public:
    MacroDialectKyv(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvPreprocessHost& preprocessor);

    std::string Lex(std::string_view text) override;
    std::string ScanDefinitionLine(const MacroLocation& at, std::string_view text, bool& problem) override;
    void ReportScanProblem(const MacroLocation& at) override;
    std::string Decode(std::string_view text, bool raw) override;
    bool RelexKeeps(std::string_view text) const override;
    bool Evaluate(const MacroLocation& at, std::string_view text, int32_t& value) override;
    bool IsNumberLiteral(std::string_view text) override;
    bool ValidateMacroName(const MacroLocation& at, std::string_view name) override;
    bool BuiltinValue(std::string_view name, std::string& value) override;
    bool NeverSubstituted(std::string_view firstField, std::string_view operation) const override;
    std::string_view NotFoundText() const override { return "(-1)"; }
    std::string_view DigitNameMessage() const override {
        return "MACRO IS/ISGLOBAL: Macro variables can't start with a number except %0 to %9";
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
    // The location's line, in the file the preprocessor is reading.
    KyvSourceLocation Located(const MacroLocation& at);
    // A new last output line, which becomes the current line of the reporters.
    void Written();
    // '$' in front and the directive flag, unless the line has that flag already.
    void DisableOutputLine(int32_t index);
    // A file name as the scanner's string literal.
    std::string FileNameValue(std::string_view name);

    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    const KeywordTrie& keywords_;
    KyvPreprocessOutput& output_;
    KyvPreprocessHost& preprocessor_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    std::string scanProblem_;
};

} // namespace qor
