// Reports of the optimiser with the C source line they concern, found from the compiler's
// ".dbline" directives, and the one decision that needs the C text's comments.
#include "optimiser/COptim.h"

#include "common/Paths.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimSinks.h"

namespace qor {

std::string COptim::ShownSourcePath() const {
    return projectFolder_.empty() ? sourcePath : PathMakeRelative(sourcePath, projectFolder_);
}

void COptim::ReportAtPosition(bool error, int position, const std::string& text) {
    const int sourceLine = SourceLineOf(compilerLines, position);
    const std::string file = ShownSourcePath();
    if (error)
        reports_.ReportError(file, sourceLine, text, true);
    else
        reports_.ReportWarning(file, sourceLine, text, true);
}

void COptim::ReportError(int index, const std::string& text) {
    const std::vector<Line>& lines = current->lines;
    if (lines.empty()) {
        ReportAtPosition(true, current->firstLine, text);
        return;
    }
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), lines.size() - 1);
    ReportAtPosition(true, lines[at].sourcePosition, text);
}

void COptim::ReportWarning(int index, const std::string& text) {
    // A file-wide warning needs no current function (the writer reports between functions).
    if (index < 0) {
        reports_.ReportWarning(ShownSourcePath(), 1, text, true);
        return;
    }
    const std::vector<Line>& lines = current->lines;
    if (lines.empty()) {
        ReportAtPosition(false, current->firstLine, text);
        return;
    }
    const size_t at = std::min(static_cast<size_t>(index), lines.size() - 1);
    ReportAtPosition(false, lines[at].sourcePosition, text);
}

void COptim::ResolveLessOrEqual(int index) {
    Line& line = current->lines[index];
    int less = 0;
    int lessOrEqual = 0;
    for (int i = line.sourcePosition - 1; i >= 0 && i < static_cast<int>(compilerLines.size()); --i) {
        const std::string& text = compilerLines[i];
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
        edits.RebuildLine(line);
    } else if (less == 0 && lessOrEqual == 1) {
        edits.EmptyLine(line);
    } else {
        ReportError(index, "Compiler internal error, cannot determine if < or <=, please simplify expression");
    }
}

} // namespace qor
