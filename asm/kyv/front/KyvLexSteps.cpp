// The lexer's steps for lines that are not plain: strings, blanks and operators.
#include "asm/kyv/front/KyvLexSteps.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>

namespace qor::kyv {
namespace {

// The characters that end the copying of plain text outside strings: the end of the line,
// the comment, a tab and the quotes.
constexpr std::array<bool, 256> NormalStops = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("\x1B;\t\"'"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

} // namespace

// Step 1: strings to hex-pair literals, escapes, comments. A character yields two at most
// (an escape's last one four, after two that yield none) and the end a quote: the output is
// sized once and written through a pointer, as every line of every pass goes through here.
// Gives the length written: out keeps its room for the next line.
size_t LexStrings(std::string_view line, bool keepStrings, LexProblems& problems, std::string& out) {
    enum class State { Normal, InString, AfterBackslash, HexEscape, OctalEscape, AfterClose };
    char* w = RoomFor(out, line.size() * 2 + 1);
    const auto hexPair = [&w](uint32_t value) {
        *w++ = HexDigitChar(value >> 4);
        *w++ = HexDigitChar(value);
    };
    State state = State::Normal;
    char quote = 0;
    uint32_t escape = 0;
    int budget = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p != end) {
        // Most of a line is plain text: a loop of its own, whose state stays in registers.
        if (state == State::Normal) {
            while (p != end && !NormalStops[static_cast<unsigned char>(*p)])
                *w++ = *p++;
            if (p == end)
                break;
        }
        char c = *p++;
        if (c == '\x1B')
            break;
        if (c == ';' && state != State::InString)
            break;
        if (c == '\t') {
            c = ' ';
            if (state == State::Normal) {
                *w++ = c;
                continue;
            }
        }
        // An escape ends at the first character that does not belong to it; that character is
        // then handled inside the string, so the loop runs at most twice.
        for (bool again = true; again;) {
            again = false;
            switch (state) {
            case State::Normal:
                *w++ = '\'';
                quote = c;
                if (!keepStrings)
                    state = State::InString;
                break;
            case State::InString:
                if (c == quote) {
                    state = State::AfterClose;
                } else if (c == '\\') {
                    state = State::AfterBackslash;
                    escape = 0;
                    budget = 3;
                } else {
                    hexPair(static_cast<unsigned char>(c));
                }
                break;
            case State::AfterBackslash:
                if (const int fixed = StringEscapeCode(c); fixed >= 0) {
                    hexPair(static_cast<uint32_t>(fixed));
                    state = State::InString;
                } else if (c == 'x' || c == 'X') {
                    state = State::HexEscape;
                    escape = 0;
                    budget = 3;
                } else if (c >= '0' && c <= '7') {
                    state = State::OctalEscape;
                    escape = static_cast<uint32_t>(c - '0');
                    budget = 2;
                } else {
                    problems.Set("Unrecognized escape sequence");
                    hexPair(static_cast<unsigned char>(c));
                    state = State::InString;
                }
                break;
            case State::HexEscape:
            case State::OctalEscape: {
                const int digit = state == State::HexEscape ? HexDigitValue(c) : (c >= '0' && c <= '7' ? c - '0' : -1);
                if (budget != 0 && digit >= 0) {
                    escape = escape * (state == State::HexEscape ? 16 : 8) + static_cast<uint32_t>(digit);
                    --budget;
                    break;
                }
                if (escape > 255)
                    problems.Set("string escape value overflow (" + HexToString(escape) + "H)");
                hexPair(escape & 0xFF);
                state = State::InString;
                again = true;
                break;
            }
            case State::AfterClose:
                if (c == ' ')
                    break;
                if (c == '"' || c == '\'') {
                    state = State::InString;
                    break;
                }
                *w++ = '\'';
                *w++ = c;
                state = State::Normal;
                break;
            }
        }
    }
    switch (state) {
    case State::AfterClose:
        *w++ = '\'';
        break;
    case State::InString:
    case State::AfterBackslash:
    case State::HexEscape:
    case State::OctalEscape:
        if (problems.reportable) {
            problems.Set("Missing closing quote in string");
            *w++ = '\'';
        }
        break;
    case State::Normal:
        break;
    }
    return static_cast<size_t>(w - out.data());
}

size_t BlanksToKeep(std::string_view text, size_t& keep) {
    const size_t first = text.find_first_not_of(' ');
    keep = StatementBlankRuns;
    if (first == std::string_view::npos || text[first] != '$')
        return 0;
    keep = DirectiveBlankRuns(text.substr(first, text.find(' ', first) - first));
    return first;
}

size_t DirectiveBlankRuns(std::string_view directive) {
    static constexpr std::array<std::string_view, 4> FreeText = {"$incwyx", "$incwyxdeflate", "$embed", "$target"};
    for (std::string_view name : FreeText)
        if (directive.size() == name.size() && StrEqualNoCase(directive, name))
            return std::string_view::npos;
    return 1;
}

// Steps 2 and 3: the two-character operators, and each run of blanks to one blank while the
// line keeps blanks, from position from on. In place: each character written takes at least
// one read, so the writes never overtake the reads. Gives the length of the text.
size_t LexOperators(char* const text, const size_t size, OperatorScan& scan, size_t from, size_t keep) {
    size_t w = 0;
    size_t runs = 0;
    for (size_t i = from; i < size;) {
        const char c = text[i];
        if (c == ' ') {
            if (runs++ < keep)
                text[w++] = ' ';
            while (i < size && text[i] == ' ')
                ++i;
            continue;
        }
        if (!OperatorStarts[static_cast<unsigned char>(c)]) {
            text[w++] = c;
            ++i;
            continue;
        }
        const OperatorPair pair = PairOf(c, i + 1 < size ? text[i + 1] : '\0');
        if (pair.code == 0) {
            text[w++] = c;
            ++i;
            continue;
        }
        text[w++] = static_cast<char>(pair.code);
        i += 2;
        scan.counted = scan.counted || pair.counted;
        scan.comparison = scan.comparison || pair.comparison;
        scan.oldNotEqual = scan.oldNotEqual || pair.oldNotEqual;
    }
    return w;
}

} // namespace qor::kyv
