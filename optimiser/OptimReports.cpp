// Reports of the optimiser with the C source line they concern, found from the compiler's
// ".dbline" directives.
#include "optimiser/OptimReports.h"

#include "common/Paths.h"
#include "optimiser/LineText.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"

namespace qor {

std::string OptimReports::ShownSourcePath() const {
    if (projectFolder_.empty())
        return sourcePath_;
    if (!shownKnown_ || shownFor_ != sourcePath_) {
        shown_ = PathMakeRelative(sourcePath_, projectFolder_);
        shownFor_ = sourcePath_;
        shownKnown_ = true;
    }
    return shown_;
}

void OptimReports::ReportAtPosition(bool error, int position, const std::string& text) {
    const int sourceLine = SourceLineOf(compilerLines_, position);
    const std::string file = ShownSourcePath();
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
    if (lines.empty()) {
        ReportAtPosition(false, function_->firstLine, text);
        return;
    }
    const size_t at = std::min(static_cast<size_t>(index), lines.size() - 1);
    ReportAtPosition(false, lines[at].sourcePosition, text);
}

} // namespace qor
