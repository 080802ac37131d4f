// Counting, time suffixes and the ".log" file of the build log.
#include "buildsys/BuildLog.h"

#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"

#include <charconv>
#include <sstream>

namespace qor {
namespace {

// Collects the lines of a build, counts the diagnostics, stamps the other lines with elapsed times
// and passes appended lines on to the list if there is one. Clear comes first in a build: it finds
// the list and restarts the times that AppendBuildLine measures from. WriteBuildLog writes the
// stored lines, so the time suffixes reach the file too.
void AppendSeconds(std::string& text, uint64_t milliseconds, int decimals) {
    // Single precision as the log has always printed it; to_chars ignores the locale.
    const float seconds = static_cast<float>(static_cast<uint32_t>(milliseconds)) * 0.001f;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, decimals);
    text.append(buffer, result.ptr);
}

} // namespace

// 1500 and 250 milliseconds give " (1.50 +0.250)".
std::string ElapsedSuffix(uint64_t sinceStartMilliseconds, uint64_t sincePreviousMilliseconds) {
    std::string suffix = " (";
    AppendSeconds(suffix, sinceStartMilliseconds, 2);
    suffix += " +";
    AppendSeconds(suffix, sincePreviousMilliseconds, 3);
    suffix += ")";
    return suffix;
}

// Both times start here so that a line appended before the first Clear still gets a sensible
// suffix. previousLine_ copies buildStart_, which must therefore stay declared before it.
BuildLog::BuildLog(BuildListOwnerIf* owner, int listControlId, const ClockIf& clock)
    : owner_(owner), listControlId_(listControlId), clock_(clock), buildStart_(clock.NowMilliseconds()),
      previousLine_(buildStart_) {}

void BuildLog::Clear() {
    list_ = owner_ ? owner_->FindList(listControlId_) : nullptr;
    lines_.clear();
    errors_ = 0;
    warnings_ = 0;
    if (list_)
        list_->ResetContent();
    buildStart_ = clock_.NowMilliseconds();
    previousLine_ = buildStart_;
}

void BuildLog::AppendBuildLine(std::string_view line) {
    const uint64_t now = clock_.NowMilliseconds();
    std::string text(line);
    if (!line.empty() && line[0] == '!') {
        // "!I" and a lone "!" count as neither error nor warning.
        const char kind = line.size() > 1 ? line[1] : '\0';
        if (kind == 'E' || kind == 'X')
            ++errors_;
        else if (kind == 'W')
            ++warnings_;
    } else {
        text += ElapsedSuffix(now - buildStart_, now - previousLine_);
        // Diagnostics leave previousLine_ alone: with progress lines at 1000 and 1500 ms and a
        // diagnostic at 1200, the second progress line shows +0.500.
        previousLine_ = now;
    }
    // The list is served first, since the move below gives the text away.
    if (list_)
        list_->AppendAndShow(text);
    lines_.push_back(std::move(text));
}

void BuildLog::ReplaceLastLine(std::string_view text) {
    if (!lines_.empty())
        lines_.back() = std::string(text);
}

void BuildLog::AppendLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        AppendBuildLine(line);
}

bool BuildLog::WriteTo(std::ostream& out) const {
    for (const std::string& line : lines_)
        out << line << '\n';
    return static_cast<bool>(out);
}

bool BuildLog::WriteBuildLog(const std::string& path) const {
    std::ostringstream text;
    // Every build writes it again, as it does an object: no wait for the disk.
    const RebuildableOutputs rebuildable;
    return WriteTo(text) && ReplaceFileContents(path, text.str());
}

} // namespace qor
