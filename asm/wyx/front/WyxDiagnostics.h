// The Wyx reporter: a message is reported at the location of the statement that causes it,
// attached to that statement's line as an E item of its line marker (the listing shows it under
// that line), added to the program's diagnostic lines, which the including assembly appends to
// its own, and counted. While the compression trial
// runs it is mute, so that each message is reported by the final pass 2 only.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/wyx/front/WyxDiagnosticSink.h"
#include "asm/wyx/front/WyxLineArray.h"
#include "asm/wyx/front/WyxSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class BuildEnvironment;
struct WyxAssemblerState;

// What the reporter reads of its run, as the run changes it: the lines it attaches messages to,
// the folder the listing names files from, the $DEBUG level of the macro notes, and whether the
// compression trial is running (nothing is reported then).
struct WyxReportHost {
    WyxLineArray& lines;
    const BuildEnvironment& environment;
    const WyxAssemblerState& state;
    const std::string& outputFolder;
    const int32_t& macroDebugLevel;
    const bool& trial;
};

class WyxDiagnostics final : public WyxDiagnosticSink {
public:
    explicit WyxDiagnostics(WyxReportHost host) : host_(host) {}

    void ReportError(const WyxSourceLocation& at, const std::string& message) override;
    // Level -1 is a macro-debug note, shown only under $DEBUG.
    void ReportMessage(const WyxSourceLocation& at, const std::string& message, int level);
    void ReportWarning(const WyxSourceLocation& at, const std::string& message, int level) override {
        ReportMessage(at, message, level);
    }
    // A value that did not evaluate: the evaluator's reason, or the statement's own message
    // under the old syntax (and when the evaluator gave none).
    void ReportEvaluationFailure(const WyxSourceLocation& at, const std::string& oldSyntaxMessage);
    // Lines that belong to no source line (the totals); not counted.
    void AddLine(const std::string& text) { lines_.Add(text); }
    // The including assembly's $WARNING: messages of a higher level are dropped.
    void SetWarningLevel(int32_t level) { warningLevel_ = level; }
    // A file name as the listing shows it: relative to the output folder.
    std::string RelativeToOutput(const std::string& file) const;

    // What a run reported; Clear starts a fresh run.
    void Clear();
    const CStrArray& Lines() const { return lines_; }
    int32_t ErrorCount() const { return errorCount_; }
    int32_t WarningCount() const { return warningCount_; }

private:
    // The line a message at `at` is attached to and the file it names: the location's line,
    // clamped to the line array; before anything is loaded, a line of its own that names the
    // source.
    struct ReportPlace {
        std::string& line;
        std::string file;
    };
    ReportPlace PlaceOf(const WyxSourceLocation& at);

    WyxReportHost host_;
    CStrArray lines_;
    int32_t warningLevel_ = 3;
    int32_t errorCount_ = 0;
    int32_t warningCount_ = 0;
};

} // namespace qor
