// The build log: every line a build reports, in order, as the user sees it in the build list
// and in the ".log" file. A line that begins with "!" is a diagnostic ("!E", "!X" errors, "!W"
// or "!W<level>" warnings, "!I" information, then a blank and "path(line): text") and is
// counted; every other line is a progress or tool line and gets the elapsed-time suffix
// " (seconds since the build started +seconds since the previous progress line)".
#pragma once
#include "buildsys/BuildList.h"
#include "platform/MonotonicClock.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr int BuildListControlId = 1467;

class BuildLog {
public:
    // The owner may be null (a headless build); the list is looked up at every Clear.
    BuildLog(BuildListOwnerIf* owner, int listControlId, const ClockIf& clock);

    // Starts a new log: looks up the list, empties lines, counts and list, and restarts both
    // times.
    void Clear();
    void AppendBuildLine(std::string_view line);
    void AppendLines(const std::vector<std::string>& lines);
    // Puts the text in place of the last line as it is, without the time suffix; the counts
    // and the shown list stay as they were. An empty log is left empty.
    void ReplaceLastLine(std::string_view text);
    // Every line followed by "\n"; false when the stream failed.
    bool WriteTo(std::ostream& out) const;
    // Writes the log into the file (through a temporary file, so a failed write leaves no
    // partial log); false when it cannot be written.
    bool WriteBuildLog(const std::string& path) const;

    const std::vector<std::string>& Lines() const { return lines_; }
    unsigned ErrorCount() const { return errors_; }
    unsigned WarningCount() const { return warnings_; }
    // The list found by the last Clear; null before it or without one.
    BuildListIf* List() const { return list_; }

private:
    BuildListOwnerIf* owner_;
    int listControlId_;
    const ClockIf& clock_;
    BuildListIf* list_ = nullptr;
    std::vector<std::string> lines_;
    unsigned errors_ = 0;
    unsigned warnings_ = 0;
    uint64_t buildStart_;
    uint64_t previousLine_;
};

// The suffix of a progress line: " (%.2f +%.3f)" of the two spans in seconds, printed the
// same in every locale.
std::string ElapsedSuffix(uint64_t sinceStartMilliseconds, uint64_t sincePreviousMilliseconds);

} // namespace qor
