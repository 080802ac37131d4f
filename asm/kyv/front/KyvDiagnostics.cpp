// The Kyv reporter, and the frame's reporting entry points that the passes and features call.
#include "asm/kyv/front/KyvDiagnostics.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvListingName.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/macro/MacroTable.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace qor {
namespace {

// Ends the head of a diagnostic line: the file and line number, then the message.
constexpr std::string_view HeadEnd = "): ";

// Inline: a warning on line after line compares its texts with the last one's each time.
bool SameText(std::string_view a, std::string_view b) {
    // The size check comes first, so memcmp never reads past the shorter text.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string DecodeMessage(std::string_view message) {
    std::string text(message);
    DecodeLineText(text, DecodeOptionsAsm16(true));
    return text;
}

} // namespace

KyvDiagnostics::KyvDiagnostics(const KyvModuleSwitches& switches, KyvPassPosition& position, Asm16Options& options,
                               AsmSourcefile& expanded, BuildEnvironment& environment, KyvStatementLexer& lexer,
                               const MacroTable& macros)
    : switches_(switches), position_(position), options_(options), expanded_(expanded), environment_(environment),
      lexer_(lexer), macros_(macros) {}

KyvDiagnostics::~KyvDiagnostics() = default;

// Starts a fresh run but keeps files_ and fileIndexes_, because locations hold indexes into them
// for the reporter's life. The unlisted errors hold positions in lines_ and the last warning holds
// a form of it, so both must be dropped together with the lines.
void KyvDiagnostics::Clear() {
    lines_.Reset();
    ForgetWarningForm();
    unlistedErrors_.clear();
    errorCount_ = 0;
    warningCount_ = 0;
    extraErrorCount_ = 0;
    jumpFixes_.clear();
    waitingLine_ = -1;
    waitingCount_ = 0;
    warningInFirstRoom_ = false;
}

std::span<const KyvDiagnostics::WaitingMessage> KyvDiagnostics::Waiting(int32_t lineIndex) const {
    if (lineIndex != waitingLine_)
        return {};
    return std::span<const WaitingMessage>(waiting_.data(), waitingCount_);
}

// Pass index 1 is the second pass. Outside it the message goes straight onto the line; within it
// the message is swapped into a waiting room, so the caller must not read its string afterwards.
inline bool KyvDiagnostics::Attach(AsmSourceLine& line, int32_t lineIndex, std::string& message) {
    if (position_.passIndex != 1) {
        if (line.HasMessage(message))
            return false;
        line.AddMessage(message);
        return true;
    }
    // The room of the string it gives back is reused by the caller's next message.
    std::string& room = WaitingRoom(lineIndex);
    // The swap below overwrites the first room, so it no longer holds the last warning's text and
    // MessageAt must not patch a number into it.
    if (waitingCount_ == 0)
        warningInFirstRoom_ = false;
    room.swap(message);
    return KeepWaiting(line, false);
}

// Returns a room that does not count as a message until KeepWaiting raises waitingCount_. Only one
// line's messages wait at a time, so asking for another line first settles those of the old one.
// The reference is taken after emplace_back, which may move the rooms.
inline std::string& KyvDiagnostics::WaitingRoom(int32_t lineIndex) {
    if (lineIndex != waitingLine_) {
        if (waitingCount_ != 0)
            SettleWaiting();
        waitingLine_ = lineIndex;
    }
    if (waitingCount_ == waiting_.size())
        waiting_.emplace_back();
    return waiting_[waitingCount_].text;
}

// Expects the text already written in the room at waitingCount_. Returning without raising the
// count drops a duplicate or an empty text, and the next message simply overwrites that room. An
// empty text still returns true, so the caller goes on to add and count its diagnostic line.
inline bool KyvDiagnostics::KeepWaiting(const AsmSourceLine& line, bool plain) {
    WaitingMessage& room = waiting_[waitingCount_];
    for (size_t i = 0; i < waitingCount_; ++i)
        if (waiting_[i].text == room.text)
            return false;
    if (line.HasMessages() && line.HasMessage(room.text))
        return false;
    if (room.text.empty())
        return true;
    room.plain = plain;
    ++waitingCount_;
    return true;
}

// Only the count is reset; the rooms keep their text and capacity, which lets MessageAt renumber
// the first one. Messages whose line index lies outside the expanded source are discarded.
void KyvDiagnostics::SettleWaiting() {
    AsmSourcefile& lines = expanded_;
    if (waitingLine_ >= 0 && static_cast<size_t>(waitingLine_) < lines.Count())
        for (const WaitingMessage& message : Waiting(waitingLine_))
            lines[static_cast<size_t>(waitingLine_)].AddMessage(message.text);
    waitingCount_ = 0;
}

AsmSourceLine& KyvDiagnostics::FirstReportLine() {
    // Nothing read yet: the message goes to a line of its own that names the source.
    AsmSourceLine& line = expanded_.AddLine("");
    line.SetFile(options_.sourceFolder + options_.sourceFileName, 1);
    position_.currentFileName = line.FileName();
    return line;
}

// Indexes are handed out in order of first sight and never reused or removed: the first name gets
// 0, the second 1, and asking for the first again gives 0.
int32_t KyvDiagnostics::FileIndex(const std::string& name) {
    // Reports of one statement, and the statements of one file, ask about the same name.
    if (lastFileIndex_ >= 0 && files_[static_cast<size_t>(lastFileIndex_)] == name)
        return lastFileIndex_;
    const auto [it, added] = fileIndexes_.try_emplace(name, static_cast<int32_t>(files_.size()));
    if (added)
        files_.push_back(name);
    lastFileIndex_ = it->second;
    return lastFileIndex_;
}

inline AsmSourceLine& KyvDiagnostics::LocatedLine(const KyvSourceLocation& at, int32_t& index, const std::string*& file,
                                                  int32_t& fileIndex) {
    const int32_t count = static_cast<int32_t>(expanded_.Count());
    // Not the line's own string: adding the message to the line may move it.
    fileIndex = -1;
    if (count == 0) {
        index = 0;
        AsmSourceLine& line = FirstReportLine();
        file = &position_.currentFileName;
        return line;
    }
    // A location before the first line or past the last still gets a line: with 10 lines, index 25
    // becomes 9 and -1 becomes 0.
    index = std::clamp(at.lineIndex, 0, count - 1);
    AsmSourceLine& line = expanded_[static_cast<size_t>(index)];
    if (!line.FileName().empty())
        fileIndex = FileIndex(line.FileName());
    else if (at.fileIndex >= 0 && static_cast<size_t>(at.fileIndex) < files_.size())
        fileIndex = at.fileIndex;
    // Points into files_, so it holds only until a new name makes that table grow; FileIndex has
    // already run for this report, and the reporting code below does not call it again.
    file = fileIndex >= 0 ? &files_[static_cast<size_t>(fileIndex)] : &position_.currentFileName;
    return line;
}

const std::string& KyvDiagnostics::RelativeToOutput(const std::string& file) const {
    const std::string& outputFolder = options_.outputFolder;
    // The answer depends on both the file and the output folder, so both are compared. User
    // variables also feed into it but are not compared; ForgetRelativeName has to be called when
    // they change.
    if (!lastRelativeName_ || lastRelativeName_->file != file || lastRelativeName_->outputFolder != outputFolder) {
        lastRelativeName_ =
            RelativeName{file, outputFolder, PathFromFolder(file, outputFolder, [this](const std::string& text) {
                             return environment_.ExpandUserVariables(text);
                         })};
    }
    return lastRelativeName_->relative;
}

std::string KyvDiagnostics::WrittenNameFromOutput(const std::string& name) const {
    return PathMakeRelative(name, options_.outputFolder,
                            [this](const std::string& text) { return environment_.ExpandUserVariables(text); });
}

// The folder is cut off as plain text, separator included: with the folder "src/", "src/a.s"
// becomes "a.s", while "lib/a.s" comes back unchanged.
std::string KyvDiagnostics::StripSourceFolder(const std::string& path) const {
    const std::string& folder = options_.sourceFolder;
    if (!folder.empty() && path.starts_with(folder))
        return path.substr(folder.size());
    return path;
}

void KyvDiagnostics::NameUnlistedErrors(int32_t lineIndex, int32_t listingLine) {
    // Each error keeps its one diagnostic line, now named by the listing line.
    const auto [first, last] = unlistedErrors_.equal_range(lineIndex);
    // Replaces the line where it stands, so the order of the diagnostics and the error count do
    // not change. The entries are then erased, and a second call for the same source line finds
    // nothing to rename.
    for (auto it = first; it != last; ++it)
        lines_.Set(it->second.diagnostic, "!E " + KyvListingName(environment_, position_.currentFileName) + "(" +
                                              IntToString(listingLine) + "): " + it->second.message);
    unlistedErrors_.erase(first, last);
}

void KyvDiagnostics::ReportError(const KyvSourceLocation& at, const std::string& message, bool collectForJumpFix) {
    if (position_.stopped)
        return;
    int32_t index;
    const std::string* file;
    int32_t fileIndex;
    AsmSourceLine& line = LocatedLine(at, index, file, fileIndex);
    ErrorAt(line, index, *file, message, collectForJumpFix);
}

// Writes the error twice: for the listing, through Attach, and as a diagnostic line. In compiler
// output the listing text is the bare message, otherwise it carries the file name relative to the
// output, while the diagnostic line has the name as given.
void KyvDiagnostics::ErrorAt(AsmSourceLine& line, int32_t index, const std::string& file, const std::string& message,
                             bool collectForJumpFix) {
    std::string decoded = DecodeMessage(message);
    std::replace(decoded.begin(), decoded.end(), '"', '\'');
    const std::string fileLine = IntToString(line.fileLine);

    const bool compilerOutput = options_.compilerOutput;
    std::string lineMessage =
        compilerOutput ? decoded : "!E " + RelativeToOutput(file) + "(" + fileLine + "): " + decoded;
    // The same error again on the same line ends here: no diagnostic line, no jump fix and no
    // count.
    if (!Attach(line, index, lineMessage))
        return;

    if (compilerOutput) {
        // Until the line is listed, its place among all expanded lines stands for its listing line.
        const auto place = static_cast<int32_t>(expanded_.IndexAmongAllLines(static_cast<size_t>(index)));
        lines_.Add("!E " + KyvListingName(environment_, file) + "(" + IntToString(place) + "): " + decoded);
        // Remembers the position of the line just added, the last one, so that NameUnlistedErrors
        // can rewrite it once the listing line is known.
        unlistedErrors_.emplace(index, UnlistedError{lines_.Count() - 1, decoded});
    } else {
        const std::string prefix = "!E " + file + "(" + fileLine + "): ";
        lines_.Add(prefix + decoded);
        AddMacroTrace(prefix, index);
    }

    if (collectForJumpFix && options_.jumpFix != 0)
        jumpFixes_.push_back({file, line.fileLine - 1});
    ++errorCount_;
}

// Reuses the texts of the last warning when message, level, file and output folder all match. The
// file matches by index when one is known, else by name, and the index is refreshed so that the
// next comparison can be the short one.
inline KyvDiagnostics::WarningText& KyvDiagnostics::Warning(std::string_view message, int level,
                                                            const std::string& file, int32_t fileIndex) {
    // The table's names never change, so the same index is the same name.
    if (lastWarning_ && lastWarning_->level == level && SameText(lastWarning_->message, message) &&
        ((fileIndex >= 0 && lastWarning_->fileIndex == fileIndex) || lastWarning_->file == file) &&
        SameText(lastWarning_->outputFolder, options_.outputFolder)) {
        lastWarning_->fileIndex = fileIndex;
        return *lastWarning_;
    }
    return ComposeWarning(message, level, file, fileIndex);
}

// The first room may still hold the previous warning's text, and a new warning of equal length
// would pass the size test in MessageAt, so the flag must fall before the texts change.
KyvDiagnostics::WarningText& KyvDiagnostics::ComposeWarning(std::string_view message, int level,
                                                            const std::string& file, int32_t fileIndex) {
    warningInFirstRoom_ = false;
    const std::string& outputFolder = options_.outputFolder;
    const std::string marker = MakeWarningMarker(level);
    lastWarning_ = WarningText{.message = std::string(message),
                               .level = level,
                               .file = file,
                               .fileIndex = fileIndex,
                               .outputFolder = outputFolder,
                               .lineHead = marker + RelativeToOutput(file) + "(",
                               .lineTail = std::string(HeadEnd).append(message),
                               .head = marker + file + "(",
                               .tail = std::string(HeadEnd).append(DecodeMessage(message))};
    // Tested on the two parts without the number between them, so the answer holds for every line
    // the warning is reported on.
    lastWarning_->linePlain = DecodesToItself(lastWarning_->lineHead) && DecodesToItself(lastWarning_->lineTail);
    return *lastWarning_;
}

inline void KyvDiagnostics::MessageAt(AsmSourceLine& line, int32_t index, const std::string& file, int32_t fileIndex,
                                      std::string_view message, int level) {
    WarningText& warning = Warning(message, level, file, fileIndex);
    const std::string_view fileLine = lineDigits_.For(line.fileLine);
    const bool inExpansion = InvocationOfLine(index) != nullptr;
    // The line keeps the message undecoded; the listing decodes it. In pass 2 it is composed
    // where it waits for the listing.
    bool attached;
    if (position_.passIndex == 1) {
        std::string& room = WaitingRoom(index);
        const size_t headSize = warning.lineHead.size();
        if (waitingCount_ == 0 && warningInFirstRoom_ &&
            room.size() == headSize + fileLine.size() + warning.lineTail.size()) {
            // The last one's text with a number as long: only the number changes.
            std::memcpy(room.data() + headSize, fileLine.data(), fileLine.size());
        } else {
            room.assign(warning.lineHead).append(fileLine).append(warning.lineTail);
            if (waitingCount_ == 0)
                warningInFirstRoom_ = true;
        }
        attached = KeepWaiting(line, warning.linePlain);
    } else {
        composed_.assign(warning.lineHead).append(fileLine).append(warning.lineTail);
        attached = Attach(line, index, composed_);
    }
    // Several lines of one expansion can carry the same file and number, so there a repeated
    // warning is still added, traced and counted; outside an expansion it is dropped.
    if (!attached && !inExpansion)
        return;
    // The first line of a warning registers its head and tail as a form, and later ones add only
    // the form and their number. A form is valid only for the current lines_, which is why Clear
    // and TakeLines reset it.
    if (warning.form == DiagnosticLines::NoForm)
        warning.form = lines_.AddNumbered(warning.head, line.fileLine, warning.tail);
    else
        lines_.AddNumberedAgain(warning.form, line.fileLine);
    // Only a line of an expansion has a trace, and only then is the head needed on its own.
    if (inExpansion) {
        composed_.assign(warning.head).append(fileLine).append(HeadEnd);
        AddMacroTrace(composed_, index);
    }
    ++warningCount_;
}

void KyvDiagnostics::ReportMessage(const KyvSourceLocation& at, std::string_view message, int level) {
    // Level -1 marks macro debug output, which the macro debug level switches on or off whatever
    // the warning level is. Other messages pass up to the warning level: at 1, a message of level
    // 2 is dropped without being counted.
    if (position_.stopped || (level == -1 ? switches_.macroDebugLevel == 0 : level > options_.warningLevel))
        return;
    int32_t index;
    const std::string* file;
    int32_t fileIndex;
    AsmSourceLine& line = LocatedLine(at, index, file, fileIndex);
    if (level == -1)
        MacroDebugAt(line, index, *file, message);
    else
        MessageAt(line, index, *file, fileIndex, message, level);
}

void KyvDiagnostics::MacroDebugAt(AsmSourceLine& line, int32_t index, const std::string& file,
                                  std::string_view message) {
    std::string decoded = DecodeMessage(message);
    std::string text;
    // A line break in the text becomes a backslash and an "n", so that the message stays on one
    // diagnostic line.
    for (char c : decoded)
        text += c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string fileLine = IntToString(line.fileLine);
    std::string lineMessage = "!W " + RelativeToOutput(file) + "(" + fileLine + "): MACRO DEBUG " + text;
    // The result is ignored on purpose of repetition: a debug text that the line already has is
    // still added to the diagnostics and counted as a warning.
    Attach(line, index, lineMessage);
    lines_.Add("!W " + file + "(" + fileLine + "): MACRO DEBUG " + text);
    ++warningCount_;
}

void KyvDiagnostics::AddWarningLine(const std::string& text) {
    lines_.Add(text);
    ++warningCount_;
}

void KyvDiagnostics::AddExtraErrorLine(const std::string& text) {
    lines_.Add(text);
    ++extraErrorCount_;
}

// The nested totals are added as given, not derived from the messages, so the two must belong to
// the same assembly.
void KyvDiagnostics::TakeNested(const CStrArray& messages, int32_t errors, int32_t warnings) {
    for (const std::string& message : messages)
        lines_.Add(message);
    errorCount_ += errors;
    warningCount_ += warnings;
}

const MacroInvocation* KyvDiagnostics::InvocationOfLine(int32_t lineIndex) const {
    // The map holds an expansion from the line written before its body (where it began) to
    // its last body line; the line it began at belongs to the enclosing expansion, if any.
    const MacroInvocation* invocation = macros_.InvocationAt(lineIndex);
    while (invocation && lineIndex <= invocation->firstOutputLine)
        invocation = invocation->previous;
    return invocation;
}

// Scans with the shared lexer, so its statement message and new-operator flag are saved before and
// put back after. A line that turns out to be only a comment gives an empty text.
void KyvDiagnostics::TraceLineText(const AsmSourceLine& line, std::string& text) {
    // The line as the lexer scans it. Showing a message must not change what the lexer keeps
    // for the statement being read.
    const std::string savedMessage = lexer_.StatementMessage();
    const bool savedNewOperator = lexer_.NewOperatorSeen();
    text.clear();
    lexer_.ScanLine(text, line.text, false, false);
    lexer_.SetStatementMessage(savedMessage);
    lexer_.SetNewOperatorSeen(savedNewOperator);
    if (!text.empty() && text[0] == ';')
        text.clear();
}

void KyvDiagnostics::AddMacroTrace(std::string_view prefix, int32_t lineIndex) {
    const MacroInvocation* invocation = InvocationOfLine(lineIndex);
    const AsmSourcefile& lines = expanded_;
    if (!invocation || lineIndex < 0 || static_cast<size_t>(lineIndex) >= lines.Count())
        return;
    const MacroTable& macros = macros_;
    const auto definitionOf = [&macros](const MacroInvocation* call) -> const MacroDefinition* {
        if (call->macroIndex < 0 || static_cast<size_t>(call->macroIndex) >= macros.DefinitionCount())
            return nullptr;
        return &macros.Definition(call->macroIndex);
    };
    const AsmSourceLine& line = lines[static_cast<size_t>(lineIndex)];
    // Composed of views in the kept buffer: a long run traces a warning on line after line.
    using namespace std::string_view_literals;
    std::array<char, 16> digits{};
    // The view refers to the shared digits buffer and is overwritten by the next call, so each
    // result must be appended at once. Sixteen characters hold any 32-bit number, which needs at
    // most eleven.
    const auto decimal = [&digits](int32_t number) {
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        return std::string_view(digits.data(), static_cast<size_t>(written.ptr - digits.data()));
    };
    if (const MacroDefinition* definition = definitionOf(invocation)) {
        // Prefers the line of the macro body that this text came from, and falls back to the line
        // of the definition when none is recorded.
        const int32_t macroLine = line.originLine > 0 ? line.originLine : definition->definitionLine;
        TraceLineText(line, traceText_);
        trace_.assign(prefix)
            .append("Expanded from "sv)
            .append(definition->name)
            .append(" in "sv)
            .append(definition->definingFile)
            .append("("sv)
            .append(decimal(macroLine))
            .append(") to "sv)
            .append(traceText_);
        lines_.Add(trace_);
    }
    // Each invocation began before the one it called, so the chain ends; the bound guards a
    // damaged table all the same.
    size_t steps = 0;
    // Walks from the innermost caller outwards, one line for each with a known definition. A
    // caller without one is passed over but still counts as a step.
    for (const MacroInvocation* caller = invocation->previous; caller && steps < MaxMacroTraceDepth;
         caller = caller->previous, ++steps) {
        if (const MacroDefinition* definition = definitionOf(caller))
            lines_.Add(trace_.assign(prefix)
                           .append("Invoked from "sv)
                           .append(definition->name)
                           .append(" in "sv)
                           .append(definition->definingFile)
                           .append("("sv)
                           .append(decimal(definition->definitionLine))
                           .append(")"sv));
    }
}

void KyvDiagnostics::CheckOpenFunctions(const KyvSourceLocation& at, const OpenFunctionState& open) {
    if (open.xfuncLine != 0) {
        ReportMessage(at, "Missing ENDFUNC for XFUNC " + open.name + " started in " + IntToString(open.xfuncLine), 1);
        if (open.lfuncLine != 0)
            ReportMessage(at, "Missing ENDFUNC for LFUNC " + open.name + " started in " + IntToString(open.lfuncLine),
                          1);
    }
}

} // namespace qor
