// The optimiser's reports about the current function, at the C source line of the line they
// concern.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct Function;
class OptimReportSinkIf;

class OptimReports {
public:
    // function: the optimiser's pointer to the current function, followed as it changes;
    // compilerLines and sourcePath: the optimiser's, as loaded. Reports name the C file relative to
    // projectFolder when it is not empty.
    OptimReports(Function* const& function, const std::vector<std::string>& compilerLines,
                 const std::string& sourcePath, OptimReportSinkIf& sink, std::string projectFolder)
        : function_(function), compilerLines_(compilerLines), sourcePath_(sourcePath), sink_(sink),
          projectFolder_(std::move(projectFolder)) {}
    OptimReports(const OptimReports&) = delete;
    OptimReports& operator=(const OptimReports&) = delete;

    // Reports at the C line of the current function's line index (its last line when index is
    // beyond the end; C line 1 for a warning with a negative index).
    void ReportError(int index, const std::string& text);
    void ReportWarning(int index, const std::string& text);
    // Reports at the C line of the compiler line at position (an index of the compiler's lines).
    void ReportAtPosition(bool error, int position, const std::string& text);
    // The C file as reports and the size line name it.
    const std::string& ShownSourcePath() const;

    // The loader's notes of the ".dbline" lines of the compiler lines it loads, in their order, so
    // that a report finds its C line without walking back over the lines (a file may warn about
    // thousands of lines). They serve while those are the lines the reports were given.
    void StartSourceLineMarks(const std::vector<std::string>& loadedLines);
    void NoteSourceLineMark(int position, std::string_view operand);

private:
    int SourceLineAt(int position) const;

    Function* const& function_;
    const std::vector<std::string>& compilerLines_;
    const std::string& sourcePath_;
    OptimReportSinkIf& sink_;
    const std::string projectFolder_;
    // The shown path of the file last asked about: a file with many warnings names it in each.
    mutable std::string shownFor_;
    mutable std::string shown_;
    mutable bool shownKnown_ = false;
    // The lines the marks were noted for, and their count then.
    const std::vector<std::string>* marksFor_ = nullptr;
    size_t marksLineCount_ = 0;
    // Positions (ascending) of the ".dbline" lines that end a search, and the C line each answers.
    std::vector<int> markPositions_;
    std::vector<int> markSourceLines_;
};

} // namespace qor
