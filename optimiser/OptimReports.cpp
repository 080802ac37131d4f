// Reports of the optimiser with the C source line they concern, found from the compiler's
// ".dbline" directives.
#include "optimiser/OptimReports.h"

#include "common/Paths.h"
#include "optimiser/LineText.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"

#include <algorithm>
#include <cstdlib>

namespace qor {

// The returned reference points at either the loaded path or the cached relative one, so its text
// can change once the source path does.
const std::string& OptimReports::ShownSourcePath() const {
    if (projectFolder_.empty())
        return sourcePath_;
    // The flag marks a cache never filled; comparing the paths alone would take an empty source
    // path for a hit.
    if (!shownKnown_ || shownFor_ != sourcePath_) {
        shown_ = PathMakeRelative(sourcePath_, projectFolder_);
        shownFor_ = sourcePath_;
        shownKnown_ = true;
    }
    return shown_;
}

// Must run before the marks of a load are noted, since marks left from another load would break
// the ascending order the search relies on.
void OptimReports::StartSourceLineMarks(const std::vector<std::string>& loadedLines) {
    marksFor_ = &loadedLines;
    marksLineCount_ = loadedLines.size();
    markPositions_.clear();
    markSourceLines_.clear();
}

// An operand that yields no line number leaves no mark, so both vectors grow together and share
// their indexes.
void OptimReports::NoteSourceLineMark(int position, std::string_view operand) {
    if (const std::optional<int> sourceLine = DblineSourceLine(operand)) {
        markPositions_.push_back(position);
        markSourceLines_.push_back(*sourceLine);
    }
}

int OptimReports::SourceLineAt(int position) const {
    // Marks noted for another vector, or for a different number of lines, don't count; the lines
    // themselves are searched instead.
    if (marksFor_ != &compilerLines_ || marksLineCount_ != compilerLines_.size())
        return SourceLineOf(compilerLines_, position);
    const int end = SourceLineSearchEnd(compilerLines_, position);
    // The last mark above end.
    const auto above = std::ranges::lower_bound(markPositions_, end);
    // With marks at 10, 20 and 30, an end of 20 picks the mark at 10, an end of 21 the one at 20,
    // and an end of 5 gives -1.
    const int sourceLine = above == markPositions_.begin()
                               ? -1
                               : markSourceLines_[static_cast<size_t>(above - markPositions_.begin()) - 1];
#ifndef NDEBUG
    // Debug builds repeat the search over the lines and stop when the marks disagree with it.
    if (sourceLine != SourceLineOf(compilerLines_, position))
        std::abort();
#endif
    return sourceLine;
}

void OptimReports::ReportAtPosition(bool error, int position, const std::string& text) {
    const int sourceLine = SourceLineAt(position);
    const std::string& file = ShownSourcePath();
    if (error)
        sink_.ReportError(file, sourceLine, text, true);
    else
        sink_.ReportWarning(file, sourceLine, text, true);
}

void OptimReports::ReportError(int index, const std::string& text) {
    const std::vector<Line>& lines = function_->lines;
    if (lines.empty()) {
        ReportAtPosition(true, function_->firstLine, text);
        return;
    }
    // Clamping to 0 comes before the cast, as a negative index would otherwise turn huge and
    // select the last line. With three lines, -1 gives 0 and 7 gives 2.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), lines.size() - 1);
    ReportAtPosition(true, lines[at].sourcePosition, text);
}

void OptimReports::ReportWarning(int index, const std::string& text) {
    // A file-wide warning needs no current function (the writer reports between functions).
    if (index < 0) {
        sink_.ReportWarning(ShownSourcePath(), 1, text, true);
        return;
    }
    const std::vector<Line>& lines = function_->lines;
    // Without lines, size() - 1 below would wrap around, so the function's first compiler line
    // stands in.
    if (lines.empty()) {
        ReportAtPosition(false, function_->firstLine, text);
        return;
    }
    const size_t at = std::min(static_cast<size_t>(index), lines.size() - 1);
    ReportAtPosition(false, lines[at].sourcePosition, text);
}

} // namespace qor
