// The statement front end of the Kyv assembler: a source line becomes internal statement text
// (see KyvStatementLexer.cpp). Lexer problems are left in the statement message (and only while the
// preprocessor reads, pass index -1); the caller decides whether to report them. The message
// and the nesting depth are shared with the evaluator, which reports into the same message and
// recurses under the same bound; so is the syntax the source chose ($OLDSYNTAX), which both read.
// Built from the run state alone, so that it is tried without an assembler.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

struct KyvModuleSwitches;
struct KyvPassPosition;
namespace kyv {
struct ScannedStatement;
}

class KyvStatementLexer {
public:
    KyvStatementLexer(const KyvModuleSwitches& switches, const KyvPassPosition& position)
        : switches_(switches), position_(position) {}

    bool LexLine(std::string& line, bool keepStrings);
    // Whether no Break comes before the line's comment but those the plain walk takes, a '$'
    // after the text has begun being text to it too (jumps to "$+3" are common). Most lines are
    // plain instructions and labels.
    static bool TakesPlainWalk(std::string_view line);
    // LexLine by the full steps even where the plain walk would take the line: what the walk
    // must give, text, flags and messages alike, for every line it takes.
    bool LexLineBySteps(std::string& line, bool keepStrings);
    // True when the text is what lexing gives for it and for its decoded form: no strings,
    // operator codes, marks or tabs, and its blanks folded already.
    static bool IsLexedPlain(std::string_view text);
    // True when lexing gives the text back as it is, for it and for its decoded form, and notes
    // nothing: IsLexedPlain's texts, and those whose other characters the plain walk takes as
    // text (a '$' or '%' inside the text, an operator's first character that makes no pair) or
    // as a directive's mark where the text begins.
    static bool LexKeeps(std::string_view text);
    // The source as the passes read it, into out. The plain walk writes into out before it
    // knows the line is plain, so source must not view out.
    const std::string& ScanLine(std::string& out, std::string_view source, bool keepBrackets, bool keepStrings,
                                int* problem = nullptr);
    // ScanLine as the passes read a statement (no brackets, strings as literals), split. With
    // words, whether the text is the source's own words (see kyv::SplitSourceWords).
    void ScanStatement(std::string_view source, kyv::ScannedStatement& statement, bool* words = nullptr);
    // The parameter or local items of an XFUNC, LFUNC or LOCAL line's text (scanned keeping
    // brackets): each name with its type, "s" where the item names none.
    std::vector<std::pair<std::string, std::string>> ParameterItems(std::string_view text);

    const std::string& StatementMessage() const { return statementMessage_; }
    void SetStatementMessage(std::string text) { statementMessage_ = std::move(text); }
    void ClearStatementMessage() { statementMessage_.clear(); }
    // The recursion depth of the lexer and the evaluator together, which one bound limits.
    int& NestingDepth() { return nestingDepth_; }
    bool NewOperatorSeen() const { return newOperatorSeen_; }
    void SetNewOperatorSeen(bool seen) { newOperatorSeen_ = seen; }
    bool SubstitutionEnabled() const { return substitutionEnabled_; }
    void SetSubstitutionEnabled(bool on) { substitutionEnabled_ = on; }
    // $OLDSYNTAX: the rest of the run is read in the old syntax, where "<>" is no warning.
    bool OldSyntax() const { return oldSyntax_; }
    void SetOldSyntax(bool on) { oldSyntax_ = on; }

private:
    // LexLine on a text that may lie elsewhere: out takes the tokens (out may hold line). Without
    // plainWalk the line goes through the steps even where the walk would take it.
    bool Lex(std::string_view line, std::string& out, bool keepStrings, bool plainWalk);
    // ScanLine for a line that the plain walk does not take: lexed, then upper-cased and without
    // brackets.
    void ScanSteps(std::string& out, std::string_view source, bool keepBrackets, bool keepStrings, int* problem);

    const KyvModuleSwitches& switches_;
    const KyvPassPosition& position_;
    std::string statementMessage_;
    bool newOperatorSeen_ = false;
    bool substitutionEnabled_ = false;
    bool oldSyntax_ = false;
    int nestingDepth_ = 0;
};

} // namespace qor
