// The Kyv side of the macro language. Expanded and substituted lines go into the assembler's
// line array with the generated flag; lines that only steered the preprocessor stay, disabled
// by a '$' and the directive flag, so that the listing shows them and the passes skip them.
#include "asm/kyv/MacroDialectKyv.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvExpressionEvaluator.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/KyvStatementLexer.h"
#include "asm/kyv/KyvSymbolTable.h"
#include "asm/macro/MacroEngine.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

// Gives macro processing its way into the assembler: text goes through the lexer, evaluator and
// symbol table, and results are appended to the expanded line array or rewritten in it. The
// methods that append a line end in Written, which moves the preprocessor's output index and the
// run's line index to the new last line, where OutputIndex then finds it. ScanDefinitionLine keeps
// its message in scanProblem_ until ReportScanProblem is called. RunLines goes the other way and
// hands a batch of lines back to the preprocessor.
std::string MacroDialectKyv::Lex(std::string_view text) {
    std::string out(text);
    asm_.Lexer().LexLine(out, false);
    return out;
}

// The lexer's statement message is cleared first, so that one left by an earlier statement is not
// taken for this line's. Every scan overwrites scanProblem_, with an empty text when nothing was
// flagged: a problem has to be reported before the next scan.
std::string MacroDialectKyv::ScanDefinitionLine(std::string_view text, bool& problem) {
    std::string out;
    int flagged = 0;
    asm_.Lexer().ClearStatementMessage();
    asm_.Lexer().ScanLine(out, text, false, true, &flagged);
    problem = flagged != 0;
    scanProblem_ = problem ? asm_.Lexer().StatementMessage() : std::string();
    return out;
}

void MacroDialectKyv::ReportScanProblem() {
    if (!scanProblem_.empty())
        asm_.Reporter().ReportMessage(scanProblem_, 3);
}

std::string MacroDialectKyv::Decode(std::string_view text, bool raw) {
    std::string out(text);
    DecodeLineText(out, DecodeOptionsAsm16(raw));
    return out;
}

// Most statements come back from decoding and lexing as they went in: those are not taken
// through both again. A jump to $+3, an operand %1 or a condition $IF A=1 needs no relexing.
bool MacroDialectKyv::RelexKeeps(std::string_view text) const {
    return KyvStatementLexer::LexKeeps(text);
}

bool MacroDialectKyv::Evaluate(std::string_view text, int32_t& value) {
    uint32_t kind = 0;
    return asm_.Evaluator().Evaluate(text, value, kind, false);
}

bool MacroDialectKyv::IsNumberLiteral(std::string_view text) {
    int32_t value = 0;
    return asm_.Evaluator().ParseLiteral(text, value);
}

bool MacroDialectKyv::ValidateMacroName(std::string_view name) {
    return asm_.SymbolTable().ValidateNewName(name, false);
}

std::string MacroDialectKyv::FileNameValue(std::string_view name) {
    std::string out;
    asm_.Lexer().ScanLine(out, MacroFileNameLiteral(name), true, false);
    return out;
}

// False means either that the name is no built-in value or that its code has no case here; value
// is left untouched in both.
bool MacroDialectKyv::BuiltinValue(std::string_view name, std::string& value) {
    const KeywordMatch match = asm_.Keywords().Lookup(name);
    if (match.kind != KeywordKind::BuiltInValue)
        return false;
    switch (match.code) {
    case 0x102: {
        const SystemMacroClock system;
        // A clock set on the dialect goes before the system clock; the cast gives both branches
        // the same base type.
        value = MacroDateTimeValue(clock_ ? *clock_ : static_cast<const MacroClock&>(system));
        return true;
    }
    case 0x103:
        value = MacroVersionValue(version_);
        return true;
    case 0x104:
        value = FileNameValue(asm_.options.sourceFileName);
        return true;
    case 0x105:
        value = asm_.Run().keepCase ? "1" : "0";
        return true;
    case 0x106:
        value = asm_.Preprocessor().SegmentText();
        return true;
    case 0x107:
        value = asm_.Run().relocatable ? "1" : "0";
        return true;
    case 0x108:
        value = FileNameValue(asm_.Run().currentFileName);
        return true;
    case 0x109:
        value = "0";
        return true;
    default:
        return false;
    }
}

bool MacroDialectKyv::NeverSubstituted(std::string_view firstField, std::string_view operation) const {
    static constexpr std::string_view Unsubstituted[] = {"$MACRO", "$INCLUDE", "$INCWYX", "$INCWYXDEFLATE",
                                                         "$EMBED", "$IFDEF",   "$IFNDEF"};
    // Most directives ($IF, $ELSE) are shorter than all of these.
    if (firstField.size() >= 6 && firstField[0] == '$')
        for (std::string_view name : Unsubstituted)
            if (StrEqualNoCase(firstField, name))
                return true;
    return !operation.empty() && operation[0] == '.' && StrEqualNoCase(operation, ".area");
}

void MacroDialectKyv::ReportError(const std::string& message) {
    asm_.Reporter().ReportError(message);
}

void MacroDialectKyv::ReportMessage(const std::string& message, int level) {
    asm_.Reporter().ReportMessage(message, level);
}

bool MacroDialectKyv::OldSyntax() const {
    return asm_.Evaluator().OldSyntax();
}

void MacroDialectKyv::SetNewOperatorSeen() {
    asm_.Lexer().SetNewOperatorSeen(true);
}

bool MacroDialectKyv::SubstitutionEnabled() const {
    return asm_.Lexer().SubstitutionEnabled();
}

void MacroDialectKyv::EnableSubstitution() {
    asm_.Lexer().SetSubstitutionEnabled(true);
}

std::string MacroDialectKyv::DefiningFile(const std::string& fileName) {
    return asm_.Reporter().RelativeToOutput(fileName);
}

int32_t MacroDialectKyv::OutputIndex() const {
    return asm_.Preprocessor().OutputIndex();
}

int32_t MacroDialectKyv::OutputLineNumber(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= asm_.ExpandedLines().Count())
        return 0;
    return asm_.ExpandedLines()[static_cast<size_t>(index)].fileLine;
}

void MacroDialectKyv::Written() {
    // Called after a line was added, so the count is at least 1: with one line, the index is 0.
    const int32_t last = static_cast<int32_t>(asm_.ExpandedLines().Count()) - 1;
    asm_.Preprocessor().SetOutputIndex(last);
    asm_.Run().lineIndex = last;
}

void MacroDialectKyv::WriteBodyLine(const std::string& text, int32_t lineNumber) {
    // The '$' and the directive flag are set together, so that a later DisableOutputLine leaves
    // the line alone instead of adding a second '$'.
    AsmSourceLine& line = asm_.ExpandedLines().AddLine("$" + text);
    line.fileLine = lineNumber;
    line.directive = true;
    Written();
}

void MacroDialectKyv::WriteEndLine(const std::string& text, int32_t lineNumber) {
    // Neither flag is set and no '$' is added: the line stays enabled until DisableOutputLine is
    // called for it.
    asm_.ExpandedLines().AddLine(text).fileLine = lineNumber;
    Written();
}

void MacroDialectKyv::WriteGeneratedLine(const std::string& text, int32_t lineNumber) {
    AsmSourceLine& line = asm_.ExpandedLines().AddLine(text);
    line.fileLine = lineNumber;
    line.generated = true;
    Written();
}

void MacroDialectKyv::DisableOutputLine(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= asm_.ExpandedLines().Count())
        return;
    AsmSourceLine& line = asm_.ExpandedLines()[static_cast<size_t>(index)];
    if (line.directive)
        return;
    line.PrependChar('$');
    line.directive = true;
}

int32_t MacroDialectKyv::WriteSubstitutedLine(int32_t index, const std::string& text) {
    if (index < 0 || static_cast<size_t>(index) >= asm_.ExpandedLines().Count())
        return index;
    std::string readable = text;
    TabSeparateStatementFields(readable);
    DecodeLineText(readable, DecodeOptionsAsm16(false));
    AsmSourceLine& line = asm_.ExpandedLines()[static_cast<size_t>(index)];
    // The comment is fetched from the old line, from its first ';' on, and has to be read before
    // that text is replaced or disabled below.
    if (const size_t comment = line.text.find(';'); comment != std::string::npos)
        readable += "\t" + line.text.substr(comment);
    const int32_t fileLine = std::max(1, line.fileLine);

    // Only a generated line without messages is overwritten, and only below macro debug level 2.
    // In the other cases the old line stays, disabled, so that its messages or the earlier
    // expansion step are not lost.
    if (line.generated && !line.HasMessages() && asm_.Run().macroDebugLevel < 2) {
        const int32_t origin = line.originLine;
        // Clearing the attributes is why the generated flag, the file line and a nonzero origin
        // are set again afterwards.
        line.ClearAttributes();
        line.text = readable;
        line.generated = true;
        line.fileLine = fileLine;
        if (origin != 0)
            line.originLine = origin;
        return index;
    }
    DisableOutputLine(index);
    WriteGeneratedLine(readable, fileLine);
    return OutputIndex();
}

// All lines get the same fileLine, while originLine keeps each one's own origin. The source is
// local to this call, so the preprocessor may use it only until PreprocessLines returns.
std::string MacroDialectKyv::RunLines(const std::vector<MacroRunLine>& lines, int32_t fileLine,
                                      const std::string& passThrough, const std::string& arguments,
                                      PreprocessScope* scope, bool newScope) {
    AsmSourcefile source;
    for (const MacroRunLine& run : lines) {
        AsmSourceLine& line = source.AddLine(run.text);
        line.fileLine = fileLine;
        line.originLine = run.originLine;
        line.generated = true;
    }
    std::string result;
    asm_.Preprocessor().PreprocessLines(result, source, std::string(), passThrough, arguments, scope, newScope);
    return result;
}

} // namespace qor
