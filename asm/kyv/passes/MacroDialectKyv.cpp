// The Kyv side of the macro language. Expanded and substituted lines go into the assembler's
// line array with the generated flag; lines that only steered the preprocessor stay, disabled
// by a '$' and the directive flag, so that the listing shows them and the passes skip them.
#include "asm/kyv/passes/MacroDialectKyv.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvPreprocessHost.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "asm/macro/MacroEngine.h"
#include "common/AsmSourcefile.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

MacroDialectKyv::MacroDialectKyv(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvPreprocessHost& preprocessor)
    : switches_(parts.switches), position_(parts.position), keywords_(parts.keywords), output_(output),
      preprocessor_(preprocessor), options_(parts.options), reporter_(parts.reporter), expanded_(parts.expanded),
      lexer_(parts.lexer), evaluator_(parts.evaluator), symbols_(parts.symbols) {}

std::string MacroDialectKyv::Lex(std::string_view text) {
    // The lexer rewrites its argument in place, so it works on a copy and the caller's text stays
    // as it was.
    std::string out(text);
    lexer_.LexLine(out, false);
    return out;
}

KyvSourceLocation MacroDialectKyv::Located(const MacroLocation& at) {
    // The macro location carries only a line index; the file is the one being read at the time of
    // the call, so a location has to be converted before the position moves to another file.
    return {at.lineIndex, reporter_.FileIndex(position_.currentFileName)};
}

std::string MacroDialectKyv::ScanDefinitionLine(const MacroLocation&, std::string_view text, bool& problem) {
    std::string out;
    int flagged = 0;
    // Clears what an earlier statement left, so that a message found after the scan belongs to
    // this line.
    lexer_.ClearStatementMessage();
    lexer_.ScanLine(out, text, false, true, &flagged);
    problem = flagged != 0;
    // Kept apart from the scan because the caller decides whether the problem is reported. Each
    // scan replaces it, and a clean line empties it, so ReportScanProblem speaks only about the
    // last line scanned.
    scanProblem_ = problem ? lexer_.StatementMessage() : std::string();
    return out;
}

void MacroDialectKyv::ReportScanProblem(const MacroLocation& at) {
    if (!scanProblem_.empty())
        reporter_.ReportMessage(Located(at), scanProblem_, 3);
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

bool MacroDialectKyv::Evaluate(const MacroLocation& at, std::string_view text, int32_t& value) {
    // The kind of the result is required by the evaluator but dropped here, as the macro language
    // works with the number alone.
    uint32_t kind = 0;
    return evaluator_.Evaluate(Located(at), text, value, kind, false);
}

bool MacroDialectKyv::IsNumberLiteral(std::string_view text) {
    int32_t value = 0;
    return evaluator_.ParseLiteral(text, value);
}

bool MacroDialectKyv::ValidateMacroName(const MacroLocation& at, std::string_view name) {
    return symbols_.ValidateNewName(Located(at), name, false);
}

std::string MacroDialectKyv::FileNameValue(std::string_view name) {
    std::string out;
    // The literal goes through the scanner like source text, so the value has the scanned form
    // that other lines have.
    lexer_.ScanLine(out, MacroFileNameLiteral(name), true, false);
    return out;
}

bool MacroDialectKyv::BuiltinValue(std::string_view name, std::string& value) {
    const KeywordMatch match = keywords_.Lookup(name);
    // A name can match a keyword of another kind; only built-in values are answered. For other
    // names, and for codes not listed below, value is left untouched.
    if (match.kind != KeywordKind::BuiltInValue)
        return false;
    switch (match.code) {
    case 0x102:
        value = DateTimeValue();
        return true;
    case 0x103:
        value = VersionValue();
        return true;
    case 0x104:
        value = FileNameValue(options_.sourceFileName);
        // The file named in the options, the same throughout the run; 0x108 below gives the file
        // being read at the moment, which differs inside an include file.
        return true;
    case 0x105:
        // Read at the time of the question, so the answer reflects the switch as the source has
        // set it so far.
        value = switches_.keepCase ? "1" : "0";
        return true;
    case 0x106:
        value = preprocessor_.SegmentText();
        return true;
    case 0x107:
        value = switches_.relocatable ? "1" : "0";
        return true;
    case 0x108:
        value = FileNameValue(position_.currentFileName);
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
    // An .area statement is recognised by its operation field, so it is also found behind a label.
    return !operation.empty() && operation[0] == '.' && StrEqualNoCase(operation, ".area");
}

void MacroDialectKyv::ReportError(const MacroLocation& at, const std::string& message) {
    reporter_.ReportError(Located(at), message);
}

void MacroDialectKyv::ReportMessage(const MacroLocation& at, const std::string& message, int level) {
    reporter_.ReportMessage(Located(at), message, level);
}

bool MacroDialectKyv::OldSyntax() const {
    return evaluator_.OldSyntax();
}

void MacroDialectKyv::SetNewOperatorSeen() {
    lexer_.SetNewOperatorSeen(true);
}

bool MacroDialectKyv::SubstitutionEnabled() const {
    return lexer_.SubstitutionEnabled();
}

void MacroDialectKyv::EnableSubstitution() {
    lexer_.SetSubstitutionEnabled(true);
}

std::string MacroDialectKyv::DefiningFile(const std::string& fileName) {
    return reporter_.RelativeToOutput(fileName);
}

int32_t MacroDialectKyv::OutputIndex() const {
    return output_.OutputIndex();
}

int32_t MacroDialectKyv::OutputLineNumber(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= expanded_.Count())
        return 0;
    return expanded_[static_cast<size_t>(index)].fileLine;
}

void MacroDialectKyv::Written() {
    // Takes the last line of the array as the one just written, so it must be called right after
    // the line was appended.
    const int32_t last = static_cast<int32_t>(expanded_.Count()) - 1;
    output_.SetOutputIndex(last);
    output_.SetStatementLine(last);
}

void MacroDialectKyv::WriteBodyLine(const std::string& text, int32_t lineNumber) {
    // The '$' and the flag go together: DisableOutputLine looks only at the flag, and would add a
    // second '$' to a line that had none set.
    AsmSourceLine& line = expanded_.AddLine("$" + text);
    line.fileLine = lineNumber;
    line.directive = true;
    Written();
}

void MacroDialectKyv::WriteEndLine(const std::string& text, int32_t lineNumber) {
    // Unlike a body line, this one is added as it stands, without a '$' in front and without the
    // directive flag.
    expanded_.AddLine(text).fileLine = lineNumber;
    Written();
}

void MacroDialectKyv::DisableOutputLine(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= expanded_.Count())
        return;
    AsmSourceLine& line = expanded_[static_cast<size_t>(index)];
    // Makes a repeated call harmless: a line already disabled keeps its single '$'.
    if (line.directive)
        return;
    line.PrependChar('$');
    line.directive = true;
}

int32_t MacroDialectKyv::WriteSubstitutedLine(int32_t index, const std::string& text) {
    if (index < 0 || static_cast<size_t>(index) >= expanded_.Count())
        return index;
    // The readable form is built in a copy: the fields are separated by tabs first, then the
    // operator bytes are decoded back to text.
    std::string readable = text;
    TabSeparateStatementFields(readable);
    DecodeLineText(readable, DecodeOptionsAsm16(false));
    AsmSourceLine& line = expanded_[static_cast<size_t>(index)];
    // The substituted text replaces the statement only, so the comment is carried over from the
    // old line. It has to be read before line.text is overwritten below.
    if (const size_t comment = line.text.find(';'); comment != std::string::npos)
        readable += "\t" + line.text.substr(comment);
    // Copied out, and raised to at least 1, before the attributes are cleared or a line is added;
    // adding to the array may move its lines and leave the reference invalid.
    const int32_t fileLine = std::max(1, line.fileLine);

    // A generated line is rewritten in place, which keeps the listing short. A line from the
    // source file, one that carries messages, or any line at macro debug level 2 or higher stays
    // visible in its old form.
    if (line.generated && !line.HasMessages() && switches_.macroDebugLevel < 2) {
        // ClearAttributes resets the whole set, so the origin is saved first, and the generated
        // flag and file line are set again afterwards.
        const int32_t origin = line.originLine;
        line.ClearAttributes();
        line.text = readable;
        line.generated = true;
        line.fileLine = fileLine;
        if (origin != 0)
            line.originLine = origin;
        return index;
    }
    // The old line stays for the listing but is skipped by the passes, and the new text goes to
    // the end of the array. The caller must continue with the returned index, as the one it passed
    // now names the disabled line.
    DisableOutputLine(index);
    output_.AddExpansionLine(readable, fileLine);
    Written();
    return OutputIndex();
}

std::string MacroDialectKyv::RunLines(const std::vector<MacroRunLine>& lines, int32_t fileLine,
                                      const std::string& passThrough, const std::string& arguments,
                                      PreprocessScope* scope, bool newScope) {
    AsmSourcefile source;
    for (const MacroRunLine& run : lines) {
        AsmSourceLine& line = source.AddLine(run.text);
        // All the lines carry the one file line given by the caller, while originLine keeps the
        // separate origin of each.
        line.fileLine = fileLine;
        line.originLine = run.originLine;
        // Marks the lines as expansion output rather than source text, the flag that
        // WriteSubstitutedLine tests before it rewrites a line in place.
        line.generated = true;
    }
    std::string result;
    // Runs the lines through the same preprocessor that uses this dialect, so macro calls and
    // conditions inside them are handled too. The source is local and lives only until this call
    // returns.
    preprocessor_.PreprocessLines(result, source, std::string(), passThrough, arguments, scope, newScope);
    return result;
}

} // namespace qor
