// The Wyx reporters: a message is attached to the line being processed as an E item of its
// line marker (the listing shows it under that line), added to the program's diagnostic lines,
// which the including assembly appends to its own, and counted. While the compression trial
// runs they are mute, so that each message is reported by the final pass 2 only.
#include "asm/wyx/CAsm24.h"

#include "asm/BuildEnvironment.h"
#include "asm/wyx/WyxLineMarker.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"

#include <algorithm>

namespace qor {
namespace {

std::string Decoded(const std::string& message) {
    std::string text = message;
    DecodeLineText(text, DecodeOptionsAsm24(true));
    return text;
}

// A double quote would end the E item early when the marker is read back.
std::string ItemText(std::string message) {
    std::replace(message.begin(), message.end(), '"', '\'');
    return message;
}

void AppendErrorItem(std::string& line, const std::string& message) {
    if (line.find(LineMarkerStart) == std::string::npos)
        line += LineMarkerStart;
    line += "E\"" + ItemText(message) + "\"";
}

} // namespace

std::string& CAsm24::ReportLine() {
    if (lines_.empty()) {
        // Nothing loaded yet: the message goes to a line of its own that names the source. Its
        // marker ends with the S item, so that the E items appended to it can be read back.
        lines_.push_back(std::string(LineMarkerStart) + "F\"" + sourceFileName_ + "\"S(1)");
        currentFile_ = sourceFileName_;
        lineIndex_ = 0;
    }
    const int32_t last = static_cast<int32_t>(lines_.size()) - 1;
    return lines_[static_cast<size_t>(std::clamp(lineIndex_, 0, last))];
}

std::string CAsm24::RelativeToOutput(const std::string& file) const {
    return PathMakeRelative(file, outputFolder,
                            [this](const std::string& text) { return env_.ExpandUserVariables(text); });
}

void CAsm24::ReportError(const std::string& message) {
    if (trial_)
        return;
    const std::string decoded = Decoded(message);
    std::string& line = ReportLine();
    const std::string fileLine = GetMarkerItem(line, 'S');
    const std::string lineMessage = "!E " + RelativeToOutput(currentFile_) + "(" + fileLine + "): " + decoded;
    // The same error again on this line is neither listed nor counted a second time.
    if (GetMarkerItem(line, 'E') == ItemText(lineMessage))
        return;
    AppendErrorItem(line, lineMessage);
    messages_.Add("!E " + currentFile_ + "(" + fileLine + "): " + decoded);
    ++errorCount_;
}

void CAsm24::ReportMessage(const std::string& message, int level) {
    if (trial_)
        return;
    std::string& line = ReportLine();
    const std::string fileLine = GetMarkerItem(line, 'S');
    if (level == -1) {
        if (macroDebugLevel == 0)
            return;
        std::string text;
        for (const char c : Decoded(message))
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        AppendErrorItem(line, "!W " + RelativeToOutput(currentFile_) + "(" + fileLine + ") MACRO DEBUG " + text);
        messages_.Add("!W " + currentFile_ + "(" + fileLine + ") MACRO DEBUG " + text);
        ++warningCount_;
        return;
    }
    if (level > warningLevel_)
        return;
    const std::string marker = MakeWarningMarker(level);
    // The line keeps the message undecoded; the listing decodes it.
    AppendErrorItem(line, marker + RelativeToOutput(currentFile_) + "(" + fileLine + "): " + message);
    messages_.Add(marker + currentFile_ + "(" + fileLine + "): " + Decoded(message));
    ++warningCount_;
}

} // namespace qor
