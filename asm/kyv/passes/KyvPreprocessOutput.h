// Where the preprocessor and the language features write while a source is preprocessed: the
// expanded source the passes read, the line written last (the statement a feature expands
// follows it), the line of the statement being read, the names that need an EXTRN line at the end of the main source,
// and whether the open XFUNC returned. The features write their lines here, not through the preprocessor, so that they
// are built before it and without it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class AsmSourceLine;
class AsmSourcefile;

class KyvPreprocessOutput {
public:
    explicit KyvPreprocessOutput(AsmSourcefile& expanded) : expanded_(expanded) {}

    // The start of a run: no line written or read, no EXTRN name, no return seen.
    void Reset();

    AsmSourcefile& Lines() { return expanded_; }
    // The line written last; features that write lines move it on.
    int32_t OutputIndex() const { return outputIndex_; }
    void SetOutputIndex(int32_t index) { outputIndex_ = index; }
    // The last line of the expanded source is the one written last.
    void FollowLastLine();
    // Appends a generated line after the current output line (blanks become tabs).
    AsmSourceLine& WriteGeneratedLine(const std::string& text, int32_t lineNumber);
    // Appends a generated line as written.
    void AddExpansionLine(const std::string& text, int32_t lineNumber);
    // Copies the lines of a skipped branch from input[index] on, as many as follow one another
    // (SkippedLineRuns), as one run and its last line; returns the index of the last line
    // copied, or index - 1 when the run would be too short to copy so.
    int32_t CopySkippedRun(const AsmSourcefile& input, int32_t index);
    // The line of the statement being read (-1 before the first): a feature that replaces the
    // statement disables it, and the main source ends there.
    int32_t StatementLine() const { return statementLine_; }
    void SetStatementLine(int32_t index) { statementLine_ = index; }
    // Disables the statement's line: '$' in front, directive flag.
    void DisableOutputLine();
    // Makes the line at the index the statement's line and disables it.
    void DisableLineAt(int32_t index);
    // Adds a routine to the EXTRN lines written at the end of the main source, once.
    void AddExternName(const std::string& name);
    const std::vector<std::string>& ExternNames() const { return externNames_; }
    // The open XFUNC returns (its ENDFUNC then needs no warning); a new function clears it.
    void MarkRetSeen() { retSeen_ = true; }
    void ClearRetSeen() { retSeen_ = false; }
    bool RetSeen() const { return retSeen_; }

private:
    AsmSourcefile& expanded_;
    int32_t outputIndex_ = -1;
    int32_t statementLine_ = -1;
    // Names other features need an EXTRN line for, appended at the end of the main source.
    std::vector<std::string> externNames_;
    bool retSeen_ = false;
};

} // namespace qor
