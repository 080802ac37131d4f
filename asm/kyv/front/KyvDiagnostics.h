// The Kyv reporter: an error or warning is attached to the line of the statement that causes it
// (the listing shows it under that line) and names that line's file and number; it is added to the diagnostic lines the
// build copies into its output, and counted; a line that a macro expansion produced is followed by the chain of macros
// behind it. Errors that a longer jump form can cure are also collected as locations for the
// next run.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/kyv/front/KyvDiagnosticSink.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/object/DiagnosticLines.h"
#include "common/AsmSourceLine.h"
#include "common/CountingDecimal.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qor {

struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class AsmSourcefile;
class BuildEnvironment;
class KyvStatementLexer;
class MacroTable;
struct JumpFixLocation;
struct MacroInvocation;
struct OpenFunctionState;

class KyvDiagnostics final : public KyvDiagnosticSink {
public:
    // A message that waits for its line's listing.
    struct WaitingMessage {
        std::string text;
        bool plain = false; // known to decode to itself
    };

    // The longest chain of macro callers a diagnostic traces.
    static constexpr size_t MaxMacroTraceDepth = 4096;

    // The reporter attaches to the lines of the expanded source, names files as the build's
    // environment sees them, scans a line again for its macro trace and reads the macro
    // expansions behind a line.
    KyvDiagnostics(const KyvModuleSwitches& switches, KyvPassPosition& position, Asm16Options& options,
                   AsmSourcefile& expanded, BuildEnvironment& environment, KyvStatementLexer& lexer,
                   const MacroTable& macros);
    ~KyvDiagnostics();

    // A report at the location of the statement that causes it.
    void ReportError(const KyvSourceLocation& at, const std::string& message, bool collectForJumpFix = false);
    void ReportMessage(const KyvSourceLocation& at, std::string_view message, int level);
    // The index that locations name the file by: the same name, the same index, for the
    // reporter's life.
    int32_t FileIndex(const std::string& name);
    void Error(const KyvSourceLocation& at, const std::string& message) override { ReportError(at, message); }
    void Warning(const KyvSourceLocation& at, std::string_view message, int level) override {
        ReportMessage(at, message, level);
    }
    // Compiler output: the diagnostics of the source line's errors, waiting for the listing
    // line that names them, now name that (one-based) line.
    void NameUnlistedErrors(int32_t lineIndex, int32_t listingLine);
    // Warns, at the statement, about an XFUNC or LFUNC still open when the next function begins.
    void CheckOpenFunctions(const KyvSourceLocation& at, const OpenFunctionState& open);
    // Whether the line at the index has messages for the listing, on the line or waiting here.
    // Inline: pass 2 asks for every line.
    bool HasMessages(const AsmSourceLine& line, int32_t lineIndex) const {
        return line.HasMessages() || (lineIndex == waitingLine_ && waitingCount_ != 0);
    }
    // The first of them; empty for none.
    std::string_view FirstMessage(const AsmSourceLine& line, int32_t lineIndex) const {
        if (line.HasMessages())
            return line.Messages().front();
        const std::span<const WaitingMessage> waiting = Waiting(lineIndex);
        return waiting.empty() ? std::string_view() : std::string_view(waiting.front().text);
    }
    // Hands each of them to list, those on the line first, and forgets them: the line is listed.
    // list(message, plain) learns whether a message is known to decode to itself.
    template <typename List>
    void TakeMessages(AsmSourceLine& line, int32_t lineIndex, List list) {
        for (std::string_view message : line.Messages())
            list(message, false);
        for (const WaitingMessage& message : Waiting(lineIndex))
            list(std::string_view(message.text), message.plain);
        line.ClearMessages();
        if (lineIndex == waitingLine_)
            waitingCount_ = 0;
    }
    // Pass 2 is done with the line at the index and never comes back to it: a message still
    // waiting for it (a statement's later word repeating a warning after its listing took the
    // first) is let go rather than put on the line, where nothing would read it.
    void LineFinished(int32_t lineIndex) {
        if (lineIndex == waitingLine_)
            waitingCount_ = 0;
    }
    // The diagnostics of a nested assembly, counted with this one's.
    void TakeNested(const CStrArray& messages, int32_t errors, int32_t warnings);
    // Lines that belong to no source line: the totals (not counted), and the C-call policy's
    // notes (counted as warnings or as errors of their own).
    void AddLine(const std::string& text) { lines_.Add(text); }
    void AddWarningLine(const std::string& text);
    void AddExtraErrorLine(const std::string& text);

    // Valid until the next call.
    const std::string& RelativeToOutput(const std::string& file) const;
    // A file name the source only writes down (a C file that compiler output names), seen from
    // the output folder: a relative one stays relative to it, not to the working folder, as
    // it names no file the assembler opened.
    std::string WrittenNameFromOutput(const std::string& name) const;
    // The path without the source folder when it begins with it (exact comparison).
    std::string StripSourceFolder(const std::string& path) const;
    // The user's variables may have changed since the last build.
    void ForgetRelativeName() {
        lastRelativeName_.reset();
        lastWarning_.reset();
    }

    // What a run reported; Clear starts a fresh run.
    void Clear();
    const DiagnosticLines& Lines() const { return lines_; }
    // Hands the run's lines to a reader that outlives the assembler; none are left here.
    DiagnosticLines TakeLines() {
        ForgetWarningForm();
        return std::exchange(lines_, DiagnosticLines{});
    }
    int32_t ErrorCount() const { return errorCount_; }
    int32_t WarningCount() const { return warningCount_; }
    int32_t ExtraErrorCount() const { return extraErrorCount_; }
    // The locations of the run's errors that a long jump form may cure.
    const std::vector<JumpFixLocation>& JumpFixes() const { return jumpFixes_; }

private:
    // A warning of one file, as the line keeps it (undecoded, naming the file relative to the
    // output) and as the diagnostic line shows it (decoded), each split around the line
    // number. A long run reports one warning on line after line: composing and decoding it
    // each time cost more than the rest of the report.
    struct WarningText {
        std::string message;
        int level = 0;
        std::string file;
        // The file's index in the table of file names when the report named it by one (-1: not
        // known): a report at a location compares the index, not the name.
        int32_t fileIndex = -1;
        std::string outputFolder;
        std::string lineHead;
        std::string lineTail;
        std::string head;
        std::string tail;
        // The line message decodes to itself (whatever its number).
        bool linePlain = false;
        // The form of head and tail in the diagnostic lines, once a line has it.
        uint32_t form = DiagnosticLines::NoForm;
    };

    // The messages of the line at the index that wait here for its listing, after those on the
    // line.
    std::span<const WaitingMessage> Waiting(int32_t lineIndex) const;
    // The line a report at the location attaches to, clamped to the line array, and the file it
    // names: the line's own, else the location's.
    // fileIndex: the file's index in the table of file names, -1 when it is the run's file.
    [[gnu::always_inline]] AsmSourceLine& LocatedLine(const KyvSourceLocation& at, int32_t& index,
                                                      const std::string*& file, int32_t& fileIndex);
    void ErrorAt(AsmSourceLine& line, int32_t index, const std::string& file, const std::string& message,
                 bool collectForJumpFix);
    // Inline: a long run warns on line after line.
    [[gnu::always_inline]] void MessageAt(AsmSourceLine& line, int32_t index, const std::string& file,
                                          int32_t fileIndex, std::string_view message, int level);
    void MacroDebugAt(AsmSourceLine& line, int32_t index, const std::string& file, std::string_view message);
    // The empty line that a report before any line goes to.
    [[gnu::noinline]] AsmSourceLine& FirstReportLine();
    // The macro trace lines of a diagnostic line with the given head.
    void AddMacroTrace(std::string_view prefix, int32_t lineIndex);
    const MacroInvocation* InvocationOfLine(int32_t lineIndex) const;
    // The text of an expanded line as the "Expanded from" trace shows it, into `text`.
    void TraceLineText(const AsmSourceLine& line, std::string& text);
    // Adds the message to those of the line at the index unless it is empty or the line has it
    // already (on the line or waiting here); false for the latter. A message that waits here is
    // taken, and message is left with some other text.
    [[gnu::always_inline]] bool Attach(AsmSourceLine& line, int32_t lineIndex, std::string& message);
    // In pass 2: the room for the next message of the line at the index, after the messages that
    // wait for it (those of another line go onto it first).
    [[gnu::always_inline]] std::string& WaitingRoom(int32_t lineIndex);
    // Keeps the message in the room waiting unless it is empty or its line has it already (on
    // the line or waiting); false for the latter.
    [[gnu::always_inline]] bool KeepWaiting(const AsmSourceLine& line, bool plain);
    // The waiting messages go onto their line.
    void SettleWaiting();
    // The texts a warning of the file is made of, composed again only when one of its inputs changes.
    [[gnu::always_inline]] WarningText& Warning(std::string_view message, int level, const std::string& file,
                                                int32_t fileIndex);
    [[gnu::noinline]] WarningText& ComposeWarning(std::string_view message, int level, const std::string& file,
                                                  int32_t fileIndex);
    // The diagnostic lines start afresh: no form is known there.
    void ForgetWarningForm() {
        if (lastWarning_)
            lastWarning_->form = DiagnosticLines::NoForm;
    }

    const KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    Asm16Options& options_;
    // The file names locations name by index, and the index of each.
    std::vector<std::string> files_;
    std::unordered_map<std::string, int32_t> fileIndexes_;
    int32_t lastFileIndex_ = -1;
    AsmSourcefile& expanded_;
    BuildEnvironment& environment_;
    KyvStatementLexer& lexer_;
    const MacroTable& macros_;
    // A long run can report a warning for every line.
    DiagnosticLines lines_;
    // Compiler output names an error by its listing line, known only once its source line is
    // listed: until then its diagnostic line waits here, by source line index, to be renamed.
    struct UnlistedError {
        size_t diagnostic;
        std::string message;
    };
    std::multimap<int32_t, UnlistedError> unlistedErrors_;
    int32_t errorCount_ = 0;
    int32_t warningCount_ = 0;
    int32_t extraErrorCount_ = 0;
    std::vector<JumpFixLocation> jumpFixes_;
    // The last file and output folder RelativeToOutput was asked about and its answer:
    // diagnostics name the same file over and over (a warning on every line that places code again).
    struct RelativeName {
        std::string file;
        std::string outputFolder;
        std::string relative;
    };
    mutable std::optional<RelativeName> lastRelativeName_;
    // A diagnostic line and a trace line being composed, kept so that their room is reused
    // from line to line.
    std::string composed_;
    std::string trace_;
    std::string traceText_;
    // The last one reported: a long run reports one warning on line after line.
    std::optional<WarningText> lastWarning_;
    // Its line number, mostly the last one's or the next.
    CountingDecimal lineDigits_;
    // Pass 2 lists a line right after reporting on it, and the listing drops the line's messages
    // once shown: its messages wait here rather than on the line, where it would allocate notes
    // that are freed straight after (a long run warns on line after line). They go onto the
    // line when a report names another line first. Before pass 2 lines are still inserted, so
    // only the line itself can keep a message.
    int32_t waitingLine_ = -1;
    // The first waitingCount_ are the messages; the rest keep their room for the next ones.
    std::vector<WaitingMessage> waiting_;
    size_t waitingCount_ = 0;
    // The first room holds the line message of the last warning (with some number): the next
    // one, mostly that warning again on another line, only renumbers it.
    bool warningInFirstRoom_ = false;
};

} // namespace qor
