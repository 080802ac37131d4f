// The full steps of the Kyv lexer (see KyvStatementLexer.cpp), for lines the plain walk does not take:
// strings to literals, then the blanks a line keeps and its two-character operators. Each step is
// one walk through a pointer over a buffer that the lexer keeps from line to line.
#pragma once
#include "common/OperatorBytes.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qor::kyv {

// Room for size characters written through a pointer, the caller cutting the text to what it
// wrote: a buffer kept from line to line only grows, and is not cleared for each line.
inline char* RoomFor(std::string& out, size_t size) {
    if (out.size() < size)
        out.resize(size);
    return out.data();
}

// Problems found by the steps: recorded only when the caller may report them.
struct LexProblems {
    bool reportable;
    std::string& message;
    bool ok = true;
    void Set(std::string text) {
        if (!reportable)
            return;
        message = std::move(text);
        ok = false;
    }
};

// Step 1: strings to hex-pair literals, escapes, comments. A character yields two at most
// (an escape's last one four, after two that yield none) and the end a quote: the output is
// sized once and written through a pointer, as every line of every pass goes through here.
// Gives the length written: out keeps its room for the next line.
size_t LexStrings(std::string_view line, bool keepStrings, LexProblems& problems, std::string& out);

// The first characters of the two-character operators.
inline constexpr std::array<bool, 256> OperatorStarts = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("<>!&|%="))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// The two-character operator that c and the character after it make: its code (0 for none),
// whether it is of the newer syntax, whether it compares, whether it is the old "<>".
struct OperatorPair {
    unsigned char code = 0;
    bool counted = true;
    bool comparison = false;
    bool oldNotEqual = false;
};
inline OperatorPair PairOf(char c, char next) {
    if (c == '<' && next == '<')
        return {OpShiftLeft, false};
    if (c == '>' && next == '>')
        return {OpShiftRight};
    if (c == '<' && next == '=')
        return {OpLessEqual, true, true};
    if (c == '>' && next == '=')
        return {OpGreaterEqual, true, true};
    if (c == '!' && next == '=')
        return {OpNotEqual, true, true};
    if (c == '&' && next == '&')
        return {OpLogicalAnd};
    if (c == '|' && next == '|')
        return {OpLogicalOr};
    if (c == '%' && next == '%')
        return {OpRemainder};
    if (c == '=' && next == '=')
        return {'=', true, true};
    if (c == '<' && next == '>')
        return {'=', false, false, true};
    return {};
}

// What a line's operators were: one of the newer syntax, a comparison, the old "<>".
struct OperatorScan {
    bool counted = false;
    bool comparison = false;
    bool oldNotEqual = false;
};

// The runs of blanks a line that is no directive keeps: those after its label and operation.
inline constexpr size_t StatementBlankRuns = 2;
// The runs of blanks a directive keeps, its word given (mark included): its first run only, but
// all of them for the four that take file names or free text. A directive keeps no blanks before
// its mark.
size_t DirectiveBlankRuns(std::string_view directive);
// Which blanks a line keeps (StatementBlankRuns, DirectiveBlankRuns). Gives where the line's text
// begins; keep is the number of blank runs kept.
size_t BlanksToKeep(std::string_view text, size_t& keep);

// Steps 2 and 3: the two-character operators, and each run of blanks to one blank while the
// line keeps blanks, from position from on. In place: each character written takes at least
// one read, so the writes never overtake the reads. Gives the length of the text.
size_t LexOperators(char* text, size_t size, OperatorScan& scan, size_t from, size_t keep);

} // namespace qor::kyv
