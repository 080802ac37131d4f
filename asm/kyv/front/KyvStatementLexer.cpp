// The Kyv lexer: a source line becomes internal statement text. Strings become quoted
// hex-pair literals, multi-character operators become operator bytes, blanks are normalised
// so that a statement reads "label operation operands", and the arguments of a call are
// bracketed by operator bytes. Every later stage (preprocessor, macros, passes, evaluator)
// works on this text, so the lexer runs many times per line: most lines take one plain walk that
// gives what the steps would, the others the steps (KyvLexSteps.cpp), each one linear scan.
#include "asm/kyv/front/KyvStatementLexer.h"

#include "asm/kyv/front/KyvLexSteps.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvNesting.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

constexpr char UnaryMinus = static_cast<char>(OpUnaryMinus);

constexpr std::array<bool, 256> OperatorChars = OperatorByteTable(",+-~!*/<>=&^|");

bool IsOperatorChar(unsigned char c) {
    return OperatorChars[c];
}

// What a character is to a plain line. Breaks are the characters after which the steps do
// more than copy text and fold blanks: quotes, the first characters of the two-character
// operators, the unary minus, a call's bracket and a directive's or substitution's mark; and
// the marker byte, which the steps drop first. End and Break come last: one comparison
// finds what a plain text never holds. Lower is a lower-case letter inside a word that the walk
// upper-cases.
enum class Plain : unsigned char { Text, Lower, Blank, Bracket, End, Break };
constexpr std::array<Plain, 256> PlainClasses = [] {
    std::array<Plain, 256> table{};
    table[' '] = table['\t'] = Plain::Blank;
    table['['] = table[']'] = Plain::Bracket;
    table[';'] = table[0x1B] = Plain::End;
    for (char c : std::string_view("\"'$(-<>!&|%=\x01"))
        table[static_cast<unsigned char>(c)] = Plain::Break;
    return table;
}();

Plain PlainClass(char c) {
    return PlainClasses[static_cast<unsigned char>(c)];
}

// The classes once the text has begun, where a '$' is text (see LexPlain).
constexpr std::array<Plain, 256> StartedClasses = [] {
    std::array<Plain, 256> table = PlainClasses;
    table['$'] = Plain::Text;
    return table;
}();

// The same for a walk that upper-cases.
constexpr std::array<Plain, 256> UpperStartedClasses = [] {
    std::array<Plain, 256> table = StartedClasses;
    for (size_t c = 'a'; c <= 'z'; ++c)
        table[c] = Plain::Lower;
    return table;
}();

// What a character is to text that lexing gives unchanged (IsLexedPlain): kept; a blank,
// which must stand alone; or never there: tabs, bytes from 0x80 on and what ends or breaks
// a plain line.
enum class Lexed : unsigned char { Kept, Blank, Never };
constexpr std::array<Lexed, 256> LexedClasses = [] {
    std::array<Lexed, 256> table{};
    for (size_t c = 0; c < table.size(); ++c)
        if (c >= 0x80 || c == '\t' || PlainClasses[c] >= Plain::End)
            table[c] = Lexed::Never;
    table[' '] = Lexed::Blank;
    return table;
}();

// How the plain walk takes the Break at i, as the steps would: not at all; as text, which the
// steps copy (an operator's first character that makes no pair with the next, a '%' but as the
// line's first character, where the steps read it as a substitution's mark); as a directive's
// '$' where the text begins, with the runs of blanks the directive keeps (DirectiveBlankRuns,
// into runs); or as a two-character operator (pair), but for the old "<>" that the old syntax
// check reads. A '$' once the text has begun is text to the walk and does not come here.
enum class BreakTaken { No, Text, Directive, Pair };
BreakTaken TakeBreak(std::string_view line, size_t i, kyv::OperatorPair& pair, size_t& runs) {
    const char c = line[i];
    if (c == '$') {
        size_t wordEnd = i;
        while (wordEnd < line.size() && PlainClass(line[wordEnd]) != Plain::Blank &&
               PlainClass(line[wordEnd]) != Plain::End)
            ++wordEnd;
        runs = kyv::DirectiveBlankRuns(line.substr(i, wordEnd - i));
        return BreakTaken::Directive;
    }
    if (!kyv::OperatorStarts[static_cast<unsigned char>(c)] || (c == '%' && i == 0))
        return BreakTaken::No;
    pair = kyv::PairOf(c, i + 1 < line.size() ? line[i + 1] : '\0');
    if (pair.code == 0)
        return BreakTaken::Text;
    return pair.oldNotEqual ? BreakTaken::No : BreakTaken::Pair;
}

// What the steps make of a plain line: its text before the comment with tabs as blanks, the
// first two runs of blanks one blank each and the others gone, no blanks at the end; then, in
// the same walk, what ScanLine makes of that (upper case, no brackets). One walk finds that the
// line is plain and lexes it: false when a Break stops it, with out holding what it wrote.
// A '$' after the line's first word or bracket (the location counter, a name's character) is
// copied as the steps copy it: only where the text begins does it mark a directive, whose text
// then begins at the mark and keeps the runs of blanks the directive keeps; see TakeBreak for
// the others. In place when out holds line, as a character yields one at most, once the caller
// knows the line is plain (TakesPlainWalk). The walk tells whether it wrote an operator of the
// newer syntax; with fields, also whether the text is the line's own words (see
// SplitSourceWords): an operation that is no directive, no case changed, no bracket dropped and
// no blanks dropped between words; and where it wrote its first two blanks. That costs the walk
// a little: only the passes' scan asks.
struct PlainWalk {
    bool newOperator = false;
    bool words = false;
    size_t blanks[2] = {std::string_view::npos, std::string_view::npos};
};
template <bool WithFields>
bool LexPlain(std::string_view line, std::string& out, bool upper, bool keepBrackets, PlainWalk& walk) {
    const char* const r = line.data();
    char* const w = kyv::RoomFor(out, line.size());
    const size_t size = line.size();
    size_t n = 0;
    // Where the text ends without its last blanks: a bracket dropped here still ends a word.
    size_t end = 0;
    size_t runs = 0;
    size_t keptRuns = kyv::StatementBlankRuns;
    bool blank = false;
    bool started = false;
    // For the words: how many runs of blanks text follows, and whether no character changed.
    size_t closed = 0;
    bool verbatim = true;
    const auto textAt = [&] {
        if constexpr (WithFields)
            closed = runs;
        blank = false;
        started = true;
    };
    const auto classOf = [&started](char c) { return c == '$' && started ? Plain::Text : PlainClass(c); };
    const std::array<Plain, 256>& wordClasses = upper ? UpperStartedClasses : StartedClasses;
    for (size_t i = 0; i < size; ++i) {
        char c = r[i];
        Plain kind = classOf(c);
        if (kind == Plain::Text) {
            textAt();
            // Words are most of a line: a loop of their own, where the text has begun, which only
            // copies; a lower-case letter to upper-case leaves it, to be written at its head.
            for (;;) {
                if (upper && c >= 'a' && c <= 'z') {
                    c = AsciiToUpper(c);
                    verbatim = false;
                }
                w[n++] = c;
                while (++i != size) {
                    c = r[i];
                    kind = wordClasses[static_cast<unsigned char>(c)];
                    if (kind != Plain::Text)
                        break;
                    w[n++] = c;
                }
                if (i == size || kind != Plain::Lower)
                    break;
            }
            end = n;
            if (i == size)
                break;
        }
        if (kind == Plain::Blank) {
            if (!blank && runs++ < keptRuns) {
                // A directive that keeps all its blanks may write more runs than the fields ask for.
                if constexpr (WithFields)
                    if (runs <= std::size(walk.blanks))
                        walk.blanks[runs - 1] = n;
                w[n++] = ' ';
            }
            blank = true;
            continue;
        }
        if (kind == Plain::End)
            break;
        if (kind == Plain::Break) {
            kyv::OperatorPair pair;
            size_t directiveRuns = 0;
            switch (TakeBreak(line, i, pair, directiveRuns)) {
            case BreakTaken::No:
                return false;
            case BreakTaken::Directive:
                // The blanks before the mark go.
                n = end = runs = 0;
                keptRuns = directiveRuns;
                verbatim = false;
                if constexpr (WithFields)
                    walk.blanks[0] = std::string_view::npos;
                break;
            case BreakTaken::Pair:
                textAt();
                w[n++] = static_cast<char>(pair.code);
                end = n;
                ++i;
                verbatim = false;
                walk.newOperator = walk.newOperator || pair.counted;
                continue;
            case BreakTaken::Text:
                // Pass 2 reads a line whose text begins with a '%' after blanks as a directive.
                if (c == '%' && !started)
                    verbatim = false;
                break;
            }
        }
        textAt();
        if (kind == Plain::Bracket && !keepBrackets) {
            verbatim = false;
            end = n;
            continue;
        }
        w[n++] = upper ? AsciiToUpper(c) : c;
        end = n;
    }
    out.resize(end);
    if constexpr (WithFields)
        walk.words = verbatim && closed >= 1 && closed <= 2;
    return true;
}

// Whether lexing gives the text back as it is, for it and for its decoded form, and notes nothing:
// every character is kept and every blank stands alone, in no more runs than the line keeps.
// With Breaks, a Break the plain walk takes as text is kept too, and so is a directive's mark
// where the text begins (which sets the runs the line keeps); the walk would drop blanks before
// it. One look-up for most characters.
template <bool Breaks>
bool LexedAsItIs(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    size_t runs = 0;
    size_t keptRuns = kyv::StatementBlankRuns;
    for (const char* p = begin; p != end; ++p) {
        const Lexed kind = LexedClasses[static_cast<unsigned char>(*p)];
        if (kind == Lexed::Kept)
            continue;
        if (kind == Lexed::Blank) {
            if (++runs > keptRuns || p + 1 == end || p[1] == ' ')
                return false;
            continue;
        }
        if constexpr (!Breaks) {
            return false;
        } else {
            // Tabs, the comment and operator codes, which decoding spells out, are never kept.
            if (PlainClass(*p) != Plain::Break)
                return false;
            // The blanks so far stand alone: with more characters than blanks before it, the text has begun.
            const size_t i = static_cast<size_t>(p - begin);
            if (*p == '$' && i > runs)
                continue;
            kyv::OperatorPair pair;
            size_t directiveRuns = 0;
            const BreakTaken taken = TakeBreak(text, i, pair, directiveRuns);
            if (taken == BreakTaken::Directive && i == 0)
                keptRuns = directiveRuns;
            else if (taken != BreakTaken::Text)
                return false;
        }
    }
    return true;
}

} // namespace

bool KyvStatementLexer::TakesPlainWalk(std::string_view line) {
    bool started = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const Plain kind = c == '$' && started ? Plain::Text : PlainClass(c);
        if (kind == Plain::End)
            return true;
        kyv::OperatorPair pair;
        size_t directiveRuns = 0;
        if (kind == Plain::Break) {
            const BreakTaken taken = TakeBreak(line, i, pair, directiveRuns);
            if (taken == BreakTaken::No)
                return false;
            // The pair's second character is read with it.
            if (taken == BreakTaken::Pair)
                ++i;
        }
        started = started || kind != Plain::Blank;
    }
    return true;
}

bool KyvStatementLexer::IsLexedPlain(std::string_view text) {
    // The macro engine asks this of every line it may change: one look-up a character.
    return LexedAsItIs<false>(text);
}

bool KyvStatementLexer::LexKeeps(std::string_view text) {
    return LexedAsItIs<true>(text);
}

bool KyvStatementLexer::LexLine(std::string& line, bool keepStrings) {
    return Lex(line, line, keepStrings, true);
}

bool KyvStatementLexer::LexLineBySteps(std::string& line, bool keepStrings) {
    return Lex(line, line, keepStrings, false);
}

bool KyvStatementLexer::Lex(std::string_view line, std::string& out, bool keepStrings, bool plainWalk) {
    if (line.empty()) {
        out.clear();
        return true;
    }
    kyv::NestingGuard guard(nestingDepth_);
    if (guard.Exceeded()) {
        statementMessage_ = kyv::NestingMessage;
        // The text stays as it came.
        if (out.data() != line.data())
            out.assign(line);
        return false;
    }
    if (plainWalk && TakesPlainWalk(line)) {
        PlainWalk walk;
        LexPlain<false>(line, out, false, true, walk);
        newOperatorSeen_ = newOperatorSeen_ || walk.newOperator;
        return true;
    }
    kyv::LexProblems problems{position_.passIndex == -1, statementMessage_};

    // The steps' buffer outlives the call, so that lexing a line allocates nothing and finds its
    // room made; a call's arguments, lexed while it is in use, find it taken and make their own.
    thread_local std::string spare;
    std::string text = std::move(spare);
    const size_t lexed = kyv::LexStrings(line, keepStrings, problems, text);
    size_t keep = 0;
    const size_t from = kyv::BlanksToKeep(std::string_view(text.data(), lexed), keep);
    kyv::OperatorScan scan;
    const size_t size = kyv::LexOperators(text.data(), lexed, scan, from, keep);
    if (!oldSyntax_ && scan.oldNotEqual && scan.comparison) {
        // The message shows the line with all its blanks: the operators are taken again.
        std::string shown;
        shown.resize(kyv::LexStrings(line, keepStrings, problems, shown));
        kyv::OperatorScan again;
        shown.resize(kyv::LexOperators(shown.data(), shown.size(), again, 0, std::string::npos));
        if (shown.empty() || shown[0] != '$')
            problems.Set(shown + ": potential conflict with old syntax");
    }
    if (scan.counted)
        newOperatorSeen_ = true;

    // Step 4: tokens. A '-' where an operand begins is the unary minus; a '(' right after a
    // name opens a call whose arguments are lexed on their own.
    enum class Token { Between, InWord, AfterDollar };
    // The line is read no more: out may be its own buffer.
    // Outside a call's arguments a character yields one: the room is made once and written
    // through a pointer, so that the string's length is not read again after every store.
    char* o = kyv::RoomFor(out, size);
    const char* const t = text.data();
    size_t w = 0;
    Token state = Token::Between;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        switch (state) {
        case Token::Between:
            if (c == ' ' || c == '(') {
                o[w++] = static_cast<char>(c);
            } else if (c == '$') {
                o[w++] = '$';
                state = Token::AfterDollar;
            } else if (c == '-') {
                o[w++] = UnaryMinus;
            } else {
                o[w++] = static_cast<char>(c);
                if (!IsOperatorChar(c))
                    state = Token::InWord;
            }
            break;
        case Token::InWord:
            if (c == ' ' || c == ',') {
                o[w++] = static_cast<char>(c);
                state = Token::Between;
            } else if (c == '(') {
                out.resize(w);
                out += static_cast<char>(OpCallOpen);
                size_t argumentStart = i + 1;
                int depth = 0;
                bool closed = false;
                size_t j = argumentStart;
                for (; j < size && !closed; ++j) {
                    const char d = text[j];
                    const bool atComma = d == ',' && depth == 0;
                    const bool atClose = d == ')' && depth == 0;
                    if (d == '(')
                        ++depth;
                    else if (d == ')' && depth > 0)
                        --depth;
                    if (!atComma && !atClose)
                        continue;
                    std::string argument = text.substr(argumentStart, j - argumentStart);
                    if (!LexLine(argument, true))
                        problems.ok = false;
                    out += argument;
                    out += static_cast<char>(atClose ? OpCallClose : OpCallComma);
                    argumentStart = j + 1;
                    closed = atClose;
                }
                if (!closed) {
                    std::string argument = text.substr(argumentStart, size - argumentStart);
                    if (!LexLine(argument, true))
                        problems.ok = false;
                    out += argument;
                    statementMessage_ = "parenthesis mismatch";
                    problems.ok = false;
                }
                i = j - 1;
                w = out.size();
                out.resize(w + size - j);
                o = out.data();
            } else {
                o[w++] = static_cast<char>(c);
                if (IsOperatorChar(c))
                    state = Token::Between;
            }
            break;
        case Token::AfterDollar:
            o[w++] = static_cast<char>(c);
            if (c == ' ' || c == '(' || c == ')' || c == ',' || IsOperatorChar(c))
                state = Token::Between;
            break;
        }
    }
    out.resize(w);
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (!out.empty() && out[0] == '%')
        substitutionEnabled_ = true;
    spare = std::move(text);
    return problems.ok;
}

const std::string& KyvStatementLexer::ScanLine(std::string& out, std::string_view source, bool keepBrackets,
                                               bool keepStrings, int* problem) {
    if (source.empty() || source[0] == ';') {
        out.clear();
        return out;
    }
    PlainWalk walk;
    if (nestingDepth_ < kyv::MaxNesting && LexPlain<false>(source, out, !switches_.keepCase, keepBrackets, walk)) {
        newOperatorSeen_ = newOperatorSeen_ || walk.newOperator;
        if (position_.passIndex == -1 && problem)
            *problem = 0;
        return out;
    }
    ScanSteps(out, source, keepBrackets, keepStrings, problem);
    return out;
}

void KyvStatementLexer::ScanSteps(std::string& out, std::string_view source, bool keepBrackets, bool keepStrings,
                                  int* problem) {
    const bool upper = !switches_.keepCase;
    // Lines seldom hold the marker byte: the source is lexed where it lies unless one is there.
    bool ok = true;
    if (source.find('\x01') == std::string_view::npos) {
        // The plain walk has turned this text down already.
        ok = Lex(source, out, keepStrings, false);
    } else {
        out.assign(source);
        std::erase(out, '\x01');
        ok = LexLine(out, keepStrings);
    }
    if (position_.passIndex == -1 && problem)
        *problem = ok ? 0 : 1;
    // Case and brackets in one walk over the text, written through a pointer.
    char* const text = out.data();
    const size_t size = out.size();
    size_t w = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (!keepBrackets && (c == '[' || c == ']'))
            continue;
        text[w++] = upper ? AsciiToUpper(c) : c;
    }
    out.resize(w);
}

void KyvStatementLexer::ScanStatement(std::string_view source, kyv::ScannedStatement& statement, bool* words) {
    // ScanLine's plain walk, which also notes where it wrote the text's blanks: the fields are
    // cut there, without a walk of their own. An empty line or a comment is plain too.
    PlainWalk walk;
    if (nestingDepth_ < kyv::MaxNesting && LexPlain<true>(source, statement.text, !switches_.keepCase, false, walk)) {
        newOperatorSeen_ = newOperatorSeen_ || walk.newOperator;
        if (words)
            *words = walk.words;
        kyv::SplitStatementAtBlanks(statement, walk.blanks[0], walk.blanks[1]);
        return;
    }
    if (words)
        *words = false;
    ScanSteps(statement.text, source, false, false, nullptr);
    kyv::SplitStatement(statement);
}

std::vector<std::pair<std::string, std::string>> KyvStatementLexer::ParameterItems(std::string_view text) {
    std::string scanned;
    ScanLine(scanned, text, true, false);
    std::vector<std::pair<std::string, std::string>> items;
    const std::string operandText = kyv::OperandText(scanned);
    std::string_view cursor = operandText;
    std::string item;
    while (kyv::NextCommaField(cursor, item)) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            items.emplace_back(item, "s");
        else
            items.emplace_back(item.substr(0, colon), item.substr(colon + 1));
    }
    return items;
}

} // namespace qor
