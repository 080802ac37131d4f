// The optimiser's reports as diagnostic lines of the build log: "!E file(line): text" and
// "!W file(line): text". Compiler output x.s is shown as its C source x.c, the same error on the
// same line is written once however often it is reported in a row, and errors set the build's
// error flag.
#pragma once
#include "optimiser/OptimSinks.h"

#include <string>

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
    bool RepeatsLastError(const std::string& file, int line, const std::string& text) const;
    void Write(char kind, std::string file, int line, const std::string& text, bool sourceFile);

    BuildLog& log_;
    bool& errorFlag_;
    bool disableWarnings_ = false;
    std::string lastFile_;
    int lastLine_ = 0;
    std::string lastText_;
};

} // namespace qor
