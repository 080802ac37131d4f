// What the macro language needs of the assembler it runs in. The language itself (macro
// table, expansion, substitution, variables, lists, properties) is written once in
// MacroEngine; the Kyv and the Wyx assemblers differ in their line representation, lexer,
// evaluator, message functions, built-in values and a few texts, and each supplies those
// through one implementation of this interface.
#pragma once
#include "asm/macro/MacroBuiltins.h"
#include "asm/macro/MacroTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PreprocessScope;

// Where a report of the macro language goes: the output line of the statement it was made
// for. The statement is one of the file the preprocessor is reading, which the dialect names.
struct MacroLocation {
    // -1: no line written yet.
    int32_t lineIndex = -1;
};

// A substituted statement written back as a source line is written: label, operation and
// operands apart by tabs (comments and directives stay as they are).
inline void TabSeparateStatementFields(std::string& text) {
    if (text.empty() || text[0] == ';' || text[0] == '$')
        return;
    const size_t first = text.find(' ');
    if (first == std::string::npos)
        return;
    text[first] = '\t';
    const size_t second = text.find(' ', first + 1);
    if (second != std::string::npos)
        text[second] = '\t';
}

class MacroDialect {
public:
    virtual ~MacroDialect() = default;

    // The clock of %__datetime (not owned; null: the system clock).
    void SetClock(const MacroClock* clock) { clock_ = clock; }
    void SetVersion(const ProgramVersion& version) { version_ = version; }

    // ---- Text ------------------------------------------------------------------------------
    // Readable text lexed in the normal mode (strings become quoted hex, operators codes).
    virtual std::string Lex(std::string_view text) = 0;
    // The preparation of a definition line: lexed, brackets removed, strings as written. A
    // lexer problem is left for ReportScanProblem (a dialect that reports it here reports it at
    // the location); comment and empty lines give "".
    virtual std::string ScanDefinitionLine(const MacroLocation& at, std::string_view text, bool& problem) = 0;
    // Reports the lexer problem of the last ScanDefinitionLine (once, as a level-3 warning).
    virtual void ReportScanProblem(const MacroLocation& at) = 0;
    // Internal text back to readable text; raw: string characters as themselves.
    virtual std::string Decode(std::string_view text, bool raw) = 0;
    // Internal text decoded and lexed again, the form substitution scans.
    std::string Relex(std::string_view text) { return Lex(Decode(text, false)); }
    // True when Relex would give the text back as it is (false when that is not known). A
    // dialect may know more texts that are kept than those whose bytes are each kept wherever
    // they stand; the substitution's byte walk settles those, and asks about the whole text
    // only when some byte is not kept everywhere.
    virtual bool RelexKeeps(std::string_view text) const {
        (void)text;
        return false;
    }
    // The integer an expression gives (fractions as their fixed-point word), or false; the
    // evaluator's reports go to the location.
    virtual bool Evaluate(const MacroLocation& at, std::string_view text, int32_t& value) = 0;
    virtual bool IsNumberLiteral(std::string_view text) = 0;
    // True when the name may be defined as a macro; reports its own message at the location
    // otherwise.
    virtual bool ValidateMacroName(const MacroLocation& at, std::string_view name) = 0;
    // The value of a built-in name (%__datetime ...), false when the name is none or the
    // value cannot be computed.
    virtual bool BuiltinValue(std::string_view name, std::string& value) = 0;
    // Lines whose first field or operation keeps them from substitution.
    virtual bool NeverSubstituted(std::string_view firstField, std::string_view operation) const = 0;
    // The result of .find when the text is not found.
    virtual std::string_view NotFoundText() const = 0;
    // The message for a variable name with a digit after its '%'.
    virtual std::string_view DigitNameMessage() const = 0;

    // ---- Messages --------------------------------------------------------------------------
    virtual void ReportError(const MacroLocation& at, const std::string& message) = 0;
    // Level -1: a macro-debug note, shown only while the debug level is not 0.
    virtual void ReportMessage(const MacroLocation& at, const std::string& message, int level) = 0;

    // ---- Assembler state -------------------------------------------------------------------
    virtual bool OldSyntax() const = 0;
    virtual void SetNewOperatorSeen() = 0;
    virtual bool SubstitutionEnabled() const = 0;
    virtual void EnableSubstitution() = 0;
    // The defining file as the macro table stores it (relative to the output folder).
    virtual std::string DefiningFile(const std::string& fileName) = 0;

    // ---- Output lines ----------------------------------------------------------------------
    // Index of the last output line written, -1 before the first.
    virtual int32_t OutputIndex() const = 0;
    // Line number of an output line (0 when there is no such line).
    virtual int32_t OutputLineNumber(int32_t index) const = 0;
    // A stored or skipped body line: disabled ('$' in front), with its own line number.
    virtual void WriteBodyLine(const std::string& text, int32_t lineNumber) = 0;
    // The closing $ENDMACRO line as it was written, with the given line number.
    virtual void WriteEndLine(const std::string& text, int32_t lineNumber) = 0;
    // The substituted statement text of an output line: rewritten in place (a generated line
    // without messages, below debug level 2) or written as a new line after the old one, which
    // stays disabled. Returns the index of the line that holds the statement afterwards.
    virtual int32_t WriteSubstitutedLine(int32_t index, const std::string& text) = 0;

    // ---- The preprocessor ------------------------------------------------------------------
    // Runs lines through the assembler's preprocessor attached to the scope (a new scope with
    // its arguments bound when newScope), each reported under line fileLine, and gives its
    // result ("%nil%" without $RETURN).
    virtual std::string RunLines(const std::vector<MacroRunLine>& lines, int32_t fileLine,
                                 const std::string& passThrough, const std::string& arguments, PreprocessScope* scope,
                                 bool newScope) = 0;

protected:
    // The values of %__datetime and %__version, which both assemblers give alike.
    std::string DateTimeValue() const {
        const SystemMacroClock system;
        return MacroDateTimeValue(clock_ ? *clock_ : static_cast<const MacroClock&>(system));
    }
    std::string VersionValue() const { return MacroVersionValue(version_); }

private:
    const MacroClock* clock_ = nullptr;
    ProgramVersion version_ = BuildProgramVersion();
};

} // namespace qor
