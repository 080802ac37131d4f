// LexLine runs its steps in a fixed order: strings and comment, operator codes, the
// old-syntax check, blank normalisation, the statement shape, then the token scan that marks
// unary minus and brackets call arguments. Every step is a single left-to-right scan; only
// call arguments are lexed again, with their nesting bounded.
#include "asm/wyx/front/WyxLexer.h"

#include "asm/base/AsmTextHelpers.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

// The code byte of an escape letter, or -1.
int EscapeByte(char c) {
    switch (AsciiToUpper(c)) {
    case '"':
        return 0x22;
    case '\'':
        return 0x27;
    case 'A':
        return 0x07;
    case 'B':
        return 0x08;
    case 'F':
        return 0x0C;
    case 'N':
        return 0x0A;
    case 'R':
        return 0x0D;
    case 'T':
        return 0x09;
    case 'V':
        return 0x0B;
    case '\\':
        return 0x5C;
    default:
        return -1;
    }
}

// AfterQuote follows a closing quote that is not yet written, because another string may still
// join the literal. The two numeric escape states collect digits until a character does not fit or
// the digit budget is used up.
enum class ScanState { Code, String, Backslash, HexEscape, OctalEscape, Comment, AfterQuote };

// Step 2: strings to quoted hex-pair literals, the comment dropped.
bool ScanStrings(WyxAssemblerState& state, const std::string& in, bool noStrings, std::string& out) {
    bool ok = true;
    ScanState s = ScanState::Code;
    char quote = 0;
    unsigned value = 0;
    int budget = 0;
    // Ends a numeric escape. A value above one byte is reported, but its low byte is still written
    // so that the literal keeps whole hex pairs: "\777" is 511, leaves the message and adds FF.
    auto endEscape = [&] {
        if (value >= 256) {
            state.pendingMessage = "string escape value overflow (" + HexToString(value) + "H)";
            ok = false;
        }
        out += HexString2(value & 0xFF);
        s = ScanState::String;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        int digit = 0;
        switch (s) {
        case ScanState::Code:
            if (c == '"' || c == '\'') {
                out += '\'';
                // With noStrings the state stays Code, so the closing quote comes through this
                // same branch and the hex pairs between the two are copied unchanged.
                if (!noStrings) {
                    quote = c;
                    s = ScanState::String;
                }
            } else if (c == ';') {
                s = ScanState::Comment;
            } else {
                out += c;
            }
            break;
        case ScanState::String:
            if (c == quote) {
                s = ScanState::AfterQuote;
            } else if (c == '\\') {
                s = ScanState::Backslash;
                value = 0;
                budget = 3;
            } else {
                out += HexString2(static_cast<unsigned char>(c));
            }
            break;
        case ScanState::Backslash:
            if (const int byte = EscapeByte(c); byte >= 0) {
                out += HexString2(static_cast<unsigned>(byte));
                s = ScanState::String;
            } else if (c == 'x' || c == 'X') {
                s = ScanState::HexEscape;
            } else if (c >= '0' && c <= '7') {
                value = static_cast<unsigned>(c - '0');
                budget = 2;
                s = ScanState::OctalEscape;
            } else {
                state.pendingMessage = "Unrecognized escape sequence";
                ok = false;
                out += HexString2(static_cast<unsigned char>(c));
                s = ScanState::String;
            }
            break;
        case ScanState::HexEscape:
            if (budget != 0 && (digit = HexDigitValue(c)) >= 0) {
                value = value * 16 + static_cast<unsigned>(digit);
                --budget;
            } else {
                // Reached at the first character that is no hex digit, or after three digits.
                // "\x41G" writes 41 and then reads G as string text.
                endEscape();
                --i; // the character that ended the escape is read again inside the string
            }
            break;
        case ScanState::OctalEscape:
            if (budget != 0 && c >= '0' && c <= '7') {
                value = value * 8 + static_cast<unsigned>(c - '0');
                --budget;
            } else {
                endEscape();
                --i;
            }
            break;
        case ScanState::Comment:
            return ok;
        case ScanState::AfterQuote:
            if (c == ' ')
                break;
            if (c == '"' || c == '\'') {
                s = ScanState::String; // adjacent strings join into one literal
            } else if (c == ';') {
                out += '\'';
                s = ScanState::Comment;
            } else {
                out += '\'';
                out += c;
                s = ScanState::Code;
            }
            break;
        }
    }
    if (s == ScanState::AfterQuote) {
        out += '\'';
    } else if (s != ScanState::Code && s != ScanState::Comment) {
        // The line ended inside a string or an escape. The quote is added all the same so that the
        // later steps see a closed literal; an escape still being read adds no byte.
        state.pendingMessage = "Missing closing quote in string";
        ok = false;
        out += '\'';
    }
    return ok;
}

// Works left to right without overlap and does not look at replaced text again, so replacing "=="
// by "=" turns "===" into "==". The text is left alone when nothing matches.
int ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    int count = 0;
    std::string out;
    size_t start = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, start)) {
        out.append(text, start, pos - start);
        out += with;
        start = pos + what.size();
        ++count;
    }
    if (count == 0)
        return 0;
    out.append(text, start, std::string::npos);
    text = std::move(out);
    return count;
}

// Steps 7 and 8: the directive or statement shape.
void ShapeStatement(std::string& text) {
    const size_t dollar = text.find('$');
    if (dollar != std::string::npos && text.find_first_not_of(' ') == dollar) {
        text.erase(0, dollar);
        const size_t blank = text.find(' ');
        if (blank == std::string::npos)
            return;
        const std::string directive = text.substr(0, blank);
        if (StrEqualNoCase(directive, "$incwyx") || StrEqualNoCase(directive, "$incwyxdeflate") ||
            StrEqualNoCase(directive, "$target"))
            return;
        text = directive + " " + WithoutBlanks(std::string_view(text).substr(blank + 1));
        return;
    }
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return;
    const size_t opEnd = text.find(' ', blank + 1);
    // The views point into text, so the new statement is put together completely before it is
    // assigned. "LOOP MPY X0, Y0" becomes "LOOP MPY X0,Y0"; a line that starts with a blank gets
    // an empty label.
    const std::string_view all(text);
    const std::string_view opcode =
        opEnd == std::string::npos ? all.substr(blank + 1) : all.substr(blank + 1, opEnd - blank - 1);
    const std::string rest = opEnd == std::string::npos ? std::string() : WithoutBlanks(all.substr(opEnd + 1));
    text = std::string(all.substr(0, blank)) + " " + std::string(opcode) + " " + rest;
}

// Declared ahead because the lexing is mutually recursive: LexLineAt calls ScanOperands, which
// calls LexCallArgumentsAt for an argument list, which calls LexLineAt for each argument with
// nesting one higher.
bool LexLineAt(WyxAssemblerState& state, std::string& line, bool noStrings, int nesting);

// Enters with pos at the opening bracket and leaves it behind the closing one, or at the end of
// the line. "F(A,(B+1))" becomes F 0xC9 A 0xCD (B+1) 0xCA: the inner brackets raise depth to 1, so
// the first ')' does not end the list.
bool LexCallArgumentsAt(WyxAssemblerState& state, std::string_view line, size_t& pos, std::string& result,
                        int nesting) {
    if (nesting >= MaxCallNesting) {
        state.pendingMessage = "Call arguments nested too deeply";
        result.append(line.substr(pos));
        pos = line.size();
        return false;
    }
    bool ok = true;
    result += OperatorChar(OpCallOpen);
    size_t start = pos + 1;
    int depth = 0;
    for (size_t i = start; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ')')) {
            std::string argument(line.substr(start, i - start));
            // The call stands before "&& ok" so that the arguments after a failed one are still
            // rewritten. Strings were turned into hex pairs by the outer scan, hence noStrings.
            ok = LexLineAt(state, argument, true, nesting + 1) && ok;
            result += argument;
            if (c == ')') {
                result += OperatorChar(OpCallClose);
                pos = i + 1;
                return ok;
            }
            result += OperatorChar(OpCallComma);
            start = i + 1;
        }
    }
    // No closing bracket: the evaluator reports the open call.
    std::string argument(line.substr(std::min(start, line.size())));
    ok = LexLineAt(state, argument, true, nesting + 1) && ok;
    result += argument;
    pos = line.size();
    return ok;
}

// Step 9: unary minus and call brackets.
bool ScanOperands(WyxAssemblerState& state, const std::string& text, std::string& out, int nesting) {
    // Between means that a value may begin, so '-' is unary and '(' only groups. InWord means that
    // a name, a number or a closing bracket was just read, so '-' is binary and '(' opens a call:
    // "A--B" gives A, '-', 0xCB, B.
    enum { Between, InWord, AfterDollar } mode = Between;
    bool ok = true;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (mode) {
        case Between:
            if (c == ' ' || c == '(') {
                out += c;
            } else if (c == '$') {
                out += c;
                mode = AfterDollar;
            } else if (c == '-') {
                out += OperatorChar(OpUnaryMinus);
            } else {
                out += c;
                if (!IsOperatorChar(c))
                    mode = InWord;
            }
            break;
        case InWord:
            if (c == ' ' || c == ',') {
                out += c;
                mode = Between;
            } else if (c == '(') {
                // The mode is still InWord behind the list, which makes the '-' in "F(A)-B"
                // binary.
                ok = LexCallArgumentsAt(state, text, i, out, nesting) && ok;
                continue; // i stands after the list
            } else {
                out += c;
                if (IsOperatorChar(c))
                    mode = Between;
            }
            break;
        case AfterDollar:
            // The character that ends this mode is copied as it is: a '-' right after the '$'
            // stays binary and a '(' opens no call.
            out += c;
            if (c == ' ' || c == '(' || c == ')' || c == ',' || IsOperatorChar(c))
                mode = Between;
            break;
        }
        ++i;
    }
    return ok;
}

bool LexLineAt(WyxAssemblerState& state, std::string& line, bool noStrings, int nesting) {
    if (line.empty())
        return true;
    // The marker goes first, because behind an unclosed string its characters would be taken as
    // string text. Tabs become blanks before the string scan, so a tab typed inside a string is
    // encoded as 20.
    std::string text = StripLineMarker(line);
    for (char& c : text)
        if (c == '\t')
            c = ' ';

    std::string scanned;
    bool ok = ScanStrings(state, text, noStrings, scanned);
    text = std::move(scanned);

    // Done after the string scan so that operator characters inside a string are not replaced.
    // "==" comes last: "<==" gives the less-equal code and '=', while folding "==" first would
    // leave the code alone.
    int replaced = 0;
    replaced += ReplaceAll(text, "<<", std::string(1, OperatorChar(OpShiftLeft)));
    replaced += ReplaceAll(text, ">>", std::string(1, OperatorChar(OpShiftRight)));
    replaced += ReplaceAll(text, "<=", std::string(1, OperatorChar(OpLessEqual)));
    replaced += ReplaceAll(text, ">=", std::string(1, OperatorChar(OpGreaterEqual)));
    replaced += ReplaceAll(text, "!=", std::string(1, OperatorChar(OpNotEqual)));
    replaced += ReplaceAll(text, "&&", std::string(1, OperatorChar(OpLogicalAnd)));
    replaced += ReplaceAll(text, "||", std::string(1, OperatorChar(OpLogicalOr)));
    replaced += ReplaceAll(text, "%%", std::string(1, OperatorChar(OpRemainder)));
    replaced += ReplaceAll(text, "==", "=");

    const std::string newComparisons = {OperatorChar(OpLessEqual), OperatorChar(OpGreaterEqual),
                                        OperatorChar(OpNotEqual), '%'};
    // Shifts and two-character comparisons are codes by now, so what is looked for is a plain '<'
    // or '>' as in "A<B". front() needs a text that is not empty, which the successful search
    // before it ensures.
    if (!state.oldSyntax && text.find_first_of("<>") != std::string::npos && text.find("==") == std::string::npos &&
        text.find_first_of(newComparisons) == std::string::npos && state.passIndex == -1 && text.front() != '$') {
        state.pendingMessage = text + ": potential conflict with old syntax";
        ok = false;
    }
    if (replaced != 0)
        state.newOperatorFlag = true;

    // One blank of a leading run is kept, since it tells that the line has no label: "  NOP"
    // becomes " NOP".
    std::string collapsed;
    for (const char c : text)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
            collapsed += c;
    text = std::move(collapsed);
    if (text.empty()) {
        line.clear();
        return ok;
    }

    ShapeStatement(text);
    std::string out;
    ok = ScanOperands(state, text, out, nesting) && ok;
    // ShapeStatement puts a blank behind the opcode even when no operands follow. It is removed
    // here, and a line of blanks ends up empty.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (out.find('%') != std::string::npos)
        state.percentFlag = true;
    line = std::move(out);
    return ok;
}

} // namespace

bool IsOperatorChar(char c) {
    static constexpr std::array<bool, 256> Operators = OperatorByteTable(",+-~!*/<>=&^|");
    // The codes from 0xC0 up are negative where char is signed, so the index has to be made
    // unsigned.
    return Operators[static_cast<unsigned char>(c)];
}

bool IsSingleChar(std::string_view text, char c) {
    return text.size() == 1 && text.front() == c;
}

bool LexLine(WyxAssemblerState& state, std::string& line, bool noStrings) {
    return LexLineAt(state, line, noStrings, 0);
}

std::string PrepareLine(WyxAssemblerState& state, WyxDiagnosticSink& reports, const WyxSourceLocation& at,
                        std::string_view line, bool noStrings) {
    if (!line.empty() && line.front() == ';')
        return {};
    std::string text(line);
    // LexLine stands first in the condition because it has to run in every pass; only the report
    // depends on the pass.
    if (!LexLine(state, text, noStrings) && state.passIndex == -1)
        reports.ReportWarning(at, state.pendingMessage, 3);
    // Upper-casing waits until strings are hex pairs, so the string "a" keeps its code 61. With
    // noStrings the characters between quotes are upper-cased as well.
    for (char& c : text)
        c = AsciiToUpper(c);
    return text;
}

} // namespace qor
