// Reports of the optimiser with the C source line they concern, found from the compiler's
// ".dbline" directives, and the one decision that needs the C text's comments.
#include "optimiser/OptimReports.h"

#include "common/Paths.h"
#include "optimiser/LineEdits.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"

namespace qor {

std::string OptimReports::ShownSourcePath() const {
    return projectFolder_.empty() ? sourcePath_ : PathMakeRelative(sourcePath_, projectFolder_);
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

void OptimReports::ResolveLessOrEqual(int index) {
    Line& line = function_->lines[index];
    int less = 0;
    int lessOrEqual = 0;
    for (int i = line.sourcePosition - 1; i >= 0 && i < static_cast<int>(compilerLines_.size()); --i) {
        const std::string& text = compilerLines_[i];
        if (text.starts_with("\t.dbline"))
            break;
        if (text.size() < 2 || text[0] != ';')
            continue;
        for (size_t at = 1; at + 1 < text.size(); ++at) {
            if (text[at] != '<')
                continue;
            ++at;
            if (text[at] == '=')
                ++lessOrEqual;
            else
                ++less;
        }
    }
    if (less == 1 && lessOrEqual == 0) {
        line.opcode = OpJZ;
        edits_.RebuildLine(line);
    } else if (less == 0 && lessOrEqual == 1) {
        edits_.EmptyLine(line);
    } else {
        ReportError(index, "Compiler internal error, cannot determine if < or <=, please simplify expression");
    }
}

} // namespace qor
