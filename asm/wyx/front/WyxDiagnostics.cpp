// The Wyx reporter; see WyxDiagnostics.h.
#include "asm/wyx/front/WyxDiagnostics.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/wyx/front/WyxAssemblerState.h"
#include "asm/wyx/front/WyxLineMarker.h"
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

void WyxDiagnostics::Clear() {
    lines_.Reset();
    errorCount_ = 0;
    warningCount_ = 0;
}

WyxDiagnostics::ReportPlace WyxDiagnostics::PlaceOf(const WyxSourceLocation& at) {
    WyxLineArray& array = host_.lines;
    if (array.lines.empty()) {
        // Nothing loaded yet: the message goes to a line of its own that names the source. Its
        // marker ends with the S item, so that the E items appended to it can be read back.
        array.lines.push_back(std::string(LineMarkerStart) + "F\"" + array.sourceFile + "\"S(1)");
        array.currentFile = array.sourceFile;
        array.index = 0;
        return {array.lines.front(), array.sourceFile};
    }
    const int32_t last = static_cast<int32_t>(array.lines.size()) - 1;
    return {array.lines[static_cast<size_t>(std::clamp(at.lineIndex, 0, last))], at.file};
}

std::string WyxDiagnostics::RelativeToOutput(const std::string& file) const {
    const BuildEnvironment& env = host_.environment;
    return PathFromFolder(file, host_.outputFolder,
                          [&env](const std::string& text) { return env.ExpandUserVariables(text); });
}

void WyxDiagnostics::ReportEvaluationFailure(const WyxSourceLocation& at, const std::string& oldSyntaxMessage) {
    // The new syntax's evaluator leaves its reason; the old one leaves none.
    ReportError(at, !host_.state.oldSyntax && !host_.state.pendingMessage.empty() ? host_.state.pendingMessage
                                                                                  : oldSyntaxMessage);
}

void WyxDiagnostics::ReportError(const WyxSourceLocation& at, const std::string& message) {
    if (host_.trial)
        return;
    const std::string decoded = Decoded(message);
    const ReportPlace place = PlaceOf(at);
    std::string& line = place.line;
    const std::string fileLine = GetMarkerItem(line, 'S');
    const std::string lineMessage = "!E " + RelativeToOutput(place.file) + "(" + fileLine + "): " + decoded;
    // The same error again on this line is neither listed nor counted a second time.
    if (GetMarkerItem(line, 'E') == ItemText(lineMessage))
        return;
    AppendErrorItem(line, lineMessage);
    lines_.Add("!E " + place.file + "(" + fileLine + "): " + decoded);
    ++errorCount_;
}

void WyxDiagnostics::ReportMessage(const WyxSourceLocation& at, const std::string& message, int level) {
    if (host_.trial)
        return;
    const ReportPlace place = PlaceOf(at);
    std::string& line = place.line;
    const std::string fileLine = GetMarkerItem(line, 'S');
    if (level == -1) {
        if (host_.macroDebugLevel == 0)
            return;
        std::string text;
        for (const char c : Decoded(message))
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        AppendErrorItem(line, "!W " + RelativeToOutput(place.file) + "(" + fileLine + ") MACRO DEBUG " + text);
        lines_.Add("!W " + place.file + "(" + fileLine + ") MACRO DEBUG " + text);
        ++warningCount_;
        return;
    }
    if (level > warningLevel_)
        return;
    const std::string marker = MakeWarningMarker(level);
    // The line keeps the message undecoded; the listing decodes it.
    AppendErrorItem(line, marker + RelativeToOutput(place.file) + "(" + fileLine + "): " + message);
    lines_.Add(marker + place.file + "(" + fileLine + "): " + Decoded(message));
    ++warningCount_;
}

} // namespace qor
