// The optimiser's reports as diagnostic lines of the build log: "!E file(line): text" and
// "!W file(line): text". Compiler output x.s is shown as its C source x.c; an error written once
// is not written again, nor a warning of a file, line and text already written as an error or a
// warning, however often the steps meet its cause; errors set the build's error flag.
#pragma once
#include "optimiser/OptimSinks.h"

#include <functional>
#include <string>
#include <string_view>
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
    // Sets of texts that answer look-ups by a view, so that a report is not copied to be looked up.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

    void Write(char kind, const std::string& file, int line, const std::string& text, bool sourceFile);

    BuildLog& log_;
    bool& errorFlag_;
    bool disableWarnings_ = false;
    // "file(line): text" of the errors and of all reports written; reports without a line
    // (line -1) are always written.
    TextSet errorsWritten_;
    TextSet written_;
    // The diagnostic line being written; its room serves every report.
    std::string entry_;
};

} // namespace qor
