// The optimiser's reports as diagnostic lines of the build log: "!E file(line): text" and
// "!W file(line): text". Compiler output x.s is shown as its C source x.c; an error written once
// is not written again, nor a warning of a file, line and text already written as an error or a
// warning, however often the steps meet its cause; errors set the build's error flag.
#pragma once
#include "optimiser/OptimSinks.h"

#include <string>
#include <unordered_set>

namespace qor {

class BuildLog;

class OptimBuildLogReports : public OptimReportSinkIf {
public:
    OptimBuildLogReports(BuildLog& log, bool& errorFlag) : log_(log), errorFlag_(errorFlag) {}

    // Warnings are dropped while set; errors are always written.
    void SetDisableWarnings(bool disable) { disableWarnings_ = disable; }

    void ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) override;
    void ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) override;

private:
    void Write(char kind, std::string file, int line, const std::string& text, bool sourceFile);

    BuildLog& log_;
    bool& errorFlag_;
    bool disableWarnings_ = false;
    // "file(line): text" of the errors and of all reports written; reports without a line
    // (line -1) are always written.
    std::unordered_set<std::string> errorsWritten_;
    std::unordered_set<std::string> written_;
};

} // namespace qor
