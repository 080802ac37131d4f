// The Kyv reporters: an error or warning is attached to the line being processed (the
// listing shows it under that line), added to the diagnostic lines the build copies into its
// output, and counted; a line that a macro expansion produced is followed by the chain of
// macros behind it. Errors that a longer jump form can cure are also collected as locations
// for the next run.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"

#include <algorithm>

namespace qor {
namespace {

std::string DecodeMessage(const std::string& message) {
    std::string text = message;
    DecodeLineText(text, DecodeOptionsAsm16(true));
    return text;
}

bool HasMessage(const AsmSourceLine& line, const std::string& message) {
    return std::find(line.Messages().begin(), line.Messages().end(), message) != line.Messages().end();
}

} // namespace

int32_t CAsm16::ClampedLineIndex() const {
    const int32_t count = static_cast<int32_t>(lines_.Count());
    if (count == 0)
        return -1;
    return std::clamp(lineIndex_, 0, count - 1);
}

AsmSourceLine& CAsm16::ReportLine(int32_t& index) {
    index = ClampedLineIndex();
    if (index < 0) {
        // Nothing read yet: the message goes to a line of its own that names the source.
        AsmSourceLine& line = lines_.AddLine("");
        line.SetFile(options.sourceFolder + options.sourceFileName, 1);
        currentFileName_ = line.FileName();
        lineIndex_ = 0;
        index = 0;
    }
    AsmSourceLine& line = lines_[static_cast<size_t>(index)];
    if (!line.FileName().empty())
        currentFileName_ = line.FileName();
    return line;
}

std::string CAsm16::RelativeToOutput(const std::string& file) const {
    if (!lastRelativeName_ || lastRelativeName_->file != file ||
        lastRelativeName_->outputFolder != options.outputFolder) {
        lastRelativeName_ = RelativeName{file, options.outputFolder,
                                         PathMakeRelative(file, options.outputFolder, [this](const std::string& text) {
                                             return env_.ExpandUserVariables(text);
                                         })};
    }
    return lastRelativeName_->relative;
}

void CAsm16::NameUnlistedErrors(int32_t lineIndex, int32_t listingLine) {
    // Each error keeps its one diagnostic line, now named by the listing line.
    const auto [first, last] = unlistedErrors_.equal_range(lineIndex);
    for (auto it = first; it != last; ++it)
        diagnostics_[it->second.diagnostic] =
            "!E " + ListingName(currentFileName_) + "(" + IntToString(listingLine) + "): " + it->second.message;
    unlistedErrors_.erase(first, last);
}

void CAsm16::ReportError(const std::string& message, bool collectForJumpFix) {
    if (stopFlag_)
        return;
    std::string decoded = DecodeMessage(message);
    std::replace(decoded.begin(), decoded.end(), '"', '\'');

    int32_t index;
    AsmSourceLine& line = ReportLine(index);
    const std::string& file = currentFileName_;
    const std::string fileLine = IntToString(line.fileLine);

    const std::string lineMessage =
        options.compilerOutput ? decoded : "!E " + RelativeToOutput(file) + "(" + fileLine + "): " + decoded;
    if (HasMessage(line, lineMessage))
        return;
    line.AddMessage(lineMessage);

    if (options.compilerOutput) {
        diagnostics_.Add("!E " + ListingName(file) + "(" + IntToString(index) + "): " + decoded);
        unlistedErrors_.emplace(index, UnlistedError{diagnostics_.Count() - 1, decoded});
    } else {
        const std::string prefix = "!E " + file + "(" + fileLine + "): ";
        diagnostics_.Add(prefix + decoded);
        AddMacroTrace(prefix, index);
    }

    if (collectForJumpFix && options.jumpFix != 0)
        runJumpFixes_.push_back({file, line.fileLine - 1});
    ++errorCount_;
}

void CAsm16::ReportMessage(const std::string& message, int level) {
    if (stopFlag_)
        return;
    if (level == -1) {
        if (macroDebugLevel_ == 0)
            return;
        std::string decoded = DecodeMessage(message);
        std::string text;
        for (char c : decoded)
            text += c == '\n' ? std::string("\\n") : std::string(1, c);
        int32_t index;
        AsmSourceLine& line = ReportLine(index);
        const std::string fileLine = IntToString(line.fileLine);
        line.AddMessage("!W " + RelativeToOutput(currentFileName_) + "(" + fileLine + "): MACRO DEBUG " + text);
        diagnostics_.Add("!W " + currentFileName_ + "(" + fileLine + "): MACRO DEBUG " + text);
        ++warningCount_;
        return;
    }
    if (level > options.warningLevel)
        return;

    const std::string decoded = DecodeMessage(message);
    int32_t index;
    AsmSourceLine& line = ReportLine(index);
    const std::string marker = MakeWarningMarker(level);
    const std::string fileLine = IntToString(line.fileLine);
    // The line keeps the message undecoded; the listing decodes it.
    const std::string lineMessage = marker + RelativeToOutput(currentFileName_) + "(" + fileLine + "): " + message;
    const bool inExpansion = InvocationOfLine(index) != nullptr;
    if (!inExpansion && HasMessage(line, lineMessage))
        return;
    line.AddMessage(lineMessage);
    const std::string prefix = marker + currentFileName_ + "(" + fileLine + "): ";
    diagnostics_.Add(prefix + decoded);
    AddMacroTrace(prefix, index);
    ++warningCount_;
}

const MacroInvocation* CAsm16::InvocationOfLine(int32_t lineIndex) const {
    // The map holds an expansion from the line written before its body (where it began) to
    // its last body line; the line it began at belongs to the enclosing expansion, if any.
    const MacroInvocation* invocation = macros_.InvocationAt(lineIndex);
    while (invocation && lineIndex <= invocation->firstOutputLine)
        invocation = invocation->previous;
    return invocation;
}

std::string CAsm16::TraceLineText(const AsmSourceLine& line) {
    // The line as the lexer scans it. Showing a message must not change what the lexer keeps
    // for the statement being read.
    const std::string savedMessage = statementMessage_;
    const bool savedNewOperator = newOperatorSeen_;
    std::string text;
    ScanLine(text, line.text, false, false);
    statementMessage_ = savedMessage;
    newOperatorSeen_ = savedNewOperator;
    if (!text.empty() && text[0] == ';')
        text.clear();
    return text;
}

void CAsm16::AddMacroTrace(const std::string& prefix, int32_t lineIndex) {
    const MacroInvocation* invocation = InvocationOfLine(lineIndex);
    if (!invocation || lineIndex < 0 || static_cast<size_t>(lineIndex) >= lines_.Count())
        return;
    const auto definitionOf = [this](const MacroInvocation* call) -> const MacroDefinition* {
        if (call->macroIndex < 0 || static_cast<size_t>(call->macroIndex) >= macros_.DefinitionCount())
            return nullptr;
        return &macros_.Definition(call->macroIndex);
    };
    const AsmSourceLine& line = lines_[static_cast<size_t>(lineIndex)];
    if (const MacroDefinition* definition = definitionOf(invocation)) {
        const int32_t macroLine = line.originLine > 0 ? line.originLine : definition->definitionLine;
        diagnostics_.Add(prefix + "Expanded from " + definition->name + " in " + definition->definingFile + "(" +
                         IntToString(macroLine) + ") to " + TraceLineText(line));
    }
    // Each invocation began before the one it called, so the chain ends; the bound guards a
    // damaged table all the same.
    size_t steps = 0;
    for (const MacroInvocation* caller = invocation->previous; caller && steps < MaxMacroTraceDepth;
         caller = caller->previous, ++steps) {
        if (const MacroDefinition* definition = definitionOf(caller))
            diagnostics_.Add(prefix + "Invoked from " + definition->name + " in " + definition->definingFile + "(" +
                             IntToString(definition->definitionLine) + ")");
    }
}

void CAsm16::CheckOpenFunctions() {
    if (openFunction_.xfuncLine != 0) {
        ReportMessage("Missing ENDFUNC for XFUNC " + openFunction_.name + " started in " +
                          IntToString(openFunction_.xfuncLine),
                      1);
        if (openFunction_.lfuncLine != 0)
            ReportMessage("Missing ENDFUNC for LFUNC " + openFunction_.name + " started in " +
                              IntToString(openFunction_.lfuncLine),
                          1);
    }
}

std::string CAsm16::StripSourceFolder(const std::string& path) const {
    if (!options.sourceFolder.empty() && path.starts_with(options.sourceFolder))
        return path.substr(options.sourceFolder.size());
    return path;
}

} // namespace qor
