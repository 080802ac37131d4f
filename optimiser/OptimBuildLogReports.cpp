// Writing optimiser reports into the build log.
#include "optimiser/OptimBuildLogReports.h"

#include "build/BuildLog.h"

namespace qor {

bool OptimBuildLogReports::RepeatsLastError(const std::string& file, int line, const std::string& text) const {
    return line != -1 && line == lastLine_ && file == lastFile_ && text == lastText_;
}

void OptimBuildLogReports::Write(char kind, std::string file, int line, const std::string& text, bool sourceFile) {
    if (sourceFile && !file.empty())
        file.back() = 'c';
    std::string entry = std::string("!") + kind + " " + file;
    if (line != -1)
        entry += "(" + std::to_string(line) + ")";
    entry += ": " + text;
    log_.AppendBuildLine(entry);
}

void OptimBuildLogReports::ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) {
    errorFlag_ = true;
    if (RepeatsLastError(file, line, text))
        return;
    lastFile_ = file;
    lastLine_ = line;
    lastText_ = text;
    Write('E', file, line, text, sourceFile);
}

void OptimBuildLogReports::ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) {
    if (disableWarnings_ || RepeatsLastError(file, line, text))
        return;
    Write('W', file, line, text, sourceFile);
}

} // namespace qor
