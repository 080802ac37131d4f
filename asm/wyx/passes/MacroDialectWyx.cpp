// The Wyx side of the macro language: marker items in place of line attributes, the Wyx
// lexer and evaluator, and the Wyx set of built-in values.
#include "asm/wyx/passes/MacroDialectWyx.h"

#include "asm/macro/PreprocessScope.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxIncluder.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxLiterals.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// Connects the macro processor to a Wyx program: text is lexed, decoded and evaluated with the
// assembler's own state, and finished lines go to the host's line list. A written line carries its
// source line number and its condition as marker items behind its text, and later calls read them
// back from there. Appending a line also moves the host's current line index to it. Macro bodies
// to be run are given such markers and handed to the host's preprocessor.
std::string Item(char letter, int32_t number) {
    return std::string(1, letter) + "(" + std::to_string(number) + ")";
}

} // namespace

std::string MacroDialectWyx::Lex(std::string_view text) {
    std::string out(text);
    LexLine(link_.state, out, false);
    return out;
}

std::string MacroDialectWyx::ScanDefinitionLine(const MacroLocation& at, std::string_view text, bool& problem) {
    problem = false;
    return PrepareLine(link_.state, link_, Located(at), text, false);
}

std::string MacroDialectWyx::Decode(std::string_view text, bool raw) {
    std::string out(text);
    DecodeLineText(out, DecodeOptionsAsm24(raw));
    return out;
}

// On failure value is left as the caller set it.
bool MacroDialectWyx::Evaluate(const MacroLocation& at, std::string_view text, int32_t& value) {
    WyxValue result;
    if (!link_.EvaluateExpression(Located(at), text, result))
        return false;
    value = static_cast<int32_t>(result.value.ToFixedWord(0));
    return true;
}

bool MacroDialectWyx::IsNumberLiteral(std::string_view text) {
    WyxValue value;
    return ParseLiteral(text, value, nullptr);
}

// Macro names follow the rules for symbols. As the name is checked as not redefinable, one that
// already is a symbol is refused.
bool MacroDialectWyx::ValidateMacroName(const MacroLocation& at, std::string_view name) {
    return host_.symbols.ValidateNewSymbol(Located(at), name, false);
}

// The literal is lexed, so that it has the same form as the program text it is put into.
std::string MacroDialectWyx::FileNameValue(std::string_view name) {
    return Lex(MacroFileNameLiteral(name));
}

// The part after "%__" is compared without regard to case, so "%__IsWyx" gives "1". For an unknown
// name value stays untouched.
bool MacroDialectWyx::BuiltinValue(std::string_view name, std::string& value) {
    if (name.size() < 3 || name.substr(0, 3) != "%__")
        return false;
    const std::string_view rest = name.substr(3);
    if (StrEqualNoCase(rest, "datetime")) {
        value = DateTimeValue();
    } else if (StrEqualNoCase(rest, "version")) {
        value = VersionValue();
    } else if (StrEqualNoCase(rest, "srcfile")) {
        value = FileNameValue(host_.sourceFileName);
    } else if (StrEqualNoCase(rest, "case")) {
        value = "0";
    } else if (StrEqualNoCase(rest, "wyxname")) {
        value = host_.programName;
    } else if (StrEqualNoCase(rest, "relocatable")) {
        value = host_.includer.IncluderRelocatable() ? "1" : "0";
    } else if (StrEqualNoCase(rest, "thisfile")) {
        value = FileNameValue(host_.currentFile);
    } else if (StrEqualNoCase(rest, "iswyx")) {
        value = "1";
    } else {
        return false;
    }
    return true;
}

// The name after $IFDEF or $IFNDEF has to arrive as written; replaced by its value, the test would
// be made on another name.
bool MacroDialectWyx::NeverSubstituted(std::string_view firstField, std::string_view) const {
    for (std::string_view name : {"$MACRO", "$INCLUDE", "$INCWYX", "$IFDEF", "$IFNDEF"})
        if (StrEqualNoCase(firstField, name))
            return true;
    return false;
}

// The macro location supplies just the line; the file is the one current at the time of the call.
WyxSourceLocation MacroDialectWyx::Located(const MacroLocation& at) const {
    return {at.lineIndex, host_.currentFile};
}

void MacroDialectWyx::ReportError(const MacroLocation& at, const std::string& message) {
    link_.ReportError(Located(at), message);
}

void MacroDialectWyx::ReportMessage(const MacroLocation& at, const std::string& message, int level) {
    link_.ReportWarning(Located(at), message, level);
}

bool MacroDialectWyx::OldSyntax() const {
    return link_.state.oldSyntax;
}

void MacroDialectWyx::SetNewOperatorSeen() {
    link_.state.newOperatorFlag = true;
}

bool MacroDialectWyx::SubstitutionEnabled() const {
    return link_.state.percentFlag;
}

void MacroDialectWyx::EnableSubstitution() {
    link_.state.percentFlag = true;
}

std::string MacroDialectWyx::DefiningFile(const std::string& fileName) {
    return host_.relativeToOutput(fileName);
}

// Gives -1 while no line has been written.
int32_t MacroDialectWyx::OutputIndex() const {
    return static_cast<int32_t>(host_.lines.size()) - 1;
}

// An index outside the list and a line without a usable number both give 0.
int32_t MacroDialectWyx::OutputLineNumber(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= host_.lines.size())
        return 0;
    int number = -1;
    GetMarkerItem(host_.lines[static_cast<size_t>(index)], 'S', &number);
    return std::max(number, 0);
}

void MacroDialectWyx::Write(std::string line) {
    host_.lines.push_back(std::move(line));
    // Set after the line is appended, because the index is derived from the list size.
    host_.lineIndex = OutputIndex();
}

// An old marker is stripped first, so the line ends up with one. The text "ABS A" with line number
// 12 becomes "$ABS A", the marker start and "S(12)D"; the D item is what the substitution below
// reads as disabled.
void MacroDialectWyx::WriteBodyLine(const std::string& text, int32_t lineNumber) {
    Write("$" + StripLineMarker(text) + std::string(LineMarkerStart) + Item('S', lineNumber) + "D");
}

void MacroDialectWyx::WriteEndLine(const std::string& text, int32_t lineNumber) {
    Write(StripLineMarker(text) + std::string(LineMarkerStart) + Item('S', lineNumber));
}

// Returns the index of the line that holds the new text: the given one when it is replaced in
// place, otherwise that of the appended line. An index outside the list comes back unchanged.
int32_t MacroDialectWyx::WriteSubstitutedLine(int32_t index, const std::string& text) {
    if (index < 0 || static_cast<size_t>(index) >= host_.lines.size())
        return index;
    std::string readable = text;
    TabSeparateStatementFields(readable);
    DecodeLineText(readable, DecodeOptionsAsm24(false));
    std::string& line = host_.lines[static_cast<size_t>(index)];
    const std::string statement = StripLineMarker(line);
    // The old line's comment is added after the decoding, so it is carried over as it stands.
    if (const size_t comment = statement.find(';'); comment != std::string::npos)
        readable += "\t" + statement.substr(comment);
    const int32_t number = std::max(OutputLineNumber(index), 1);
    const std::string marker = std::string(LineMarkerStart) + Item('S', number) + "M";

    const bool generated = !GetMarkerItem(line, 'M').empty();
    const bool hasMessage = !GetMarkerItem(line, 'E').empty();
    // An intermediate result of an earlier substitution is simply replaced, keeping its X item.
    // With a message on it or a debug level of 2 or more, the old line stays in the list.
    if (generated && !hasMessage && host_.macroDebugLevel < 2) {
        int origin = -1;
        GetMarkerItem(line, 'X', &origin);
        line = readable + marker + (origin >= 0 ? Item('X', origin) : std::string());
        return index;
    }
    // Without the marker start, the D added next would become part of the statement text.
    if (line.find(LineMarkerStart) == std::string::npos)
        line += LineMarkerStart;
    const bool disabled = !GetMarkerItem(line, 'D').empty();
    line = "$" + line + (disabled ? "" : "D");
    // Appending may move the strings of the list, so the reference to the old line must not be
    // used after this call.
    Write(readable + marker);
    return OutputIndex();
}

std::string MacroDialectWyx::RunLines(const std::vector<MacroRunLine>& lines, int32_t fileLine,
                                      const std::string& passThrough, const std::string& arguments,
                                      PreprocessScope* scope, bool newScope) {
    if (!host_.preprocess)
        return std::string(PreprocessNil);
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const MacroRunLine& run : lines)
        texts.push_back(run.text + MakeLineMarker(fileLine) +
                        (run.originLine > 0 ? Item('X', run.originLine) : std::string()));
    return host_.preprocess(texts, passThrough, arguments, scope, newScope);
}

} // namespace qor
