// The Kyv side of the listing: what the shared writer needs to know of the expanded source
// line being listed, and compiler output, which names each error by the listing line of its
// statement.
#include "asm/kyv/output/KyvListing.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvListingName.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"

namespace qor {

void KyvListing::OpenModule(const KyvSourceLocation& at, const std::string& fileName) {
    // The runs listed before the line that opens the module come before it in the file it
    // leaves (a run may open a module of its own).
    const int32_t lineIndex = at.lineIndex;
    if (lineIndex >= 0 && lineIndex < static_cast<int32_t>(in_.lines.Count()))
        ListSkippedBefore(lineIndex, in_.switches.macroDebugLevel);
    OpenModuleHere(fileName);
}

void KyvListing::OpenModuleHere(const std::string& fileName) {
    // An empty name gives the empty module, which registers nothing.
    SetModule(in_.inputs.directory.AddModule(fileName, Count(), 0, in_.switches.keepCase, false, "", -1, -1));
}

std::string KyvListing::Name(std::string_view fileName) const {
    return KyvListingName(in_.inputs.environment, fileName);
}

void KyvListing::ListText(const KyvSourceLocation& at, std::string_view text) {
    text_.assign("\t\t").append(text);
    ListLine(at, text_, -1);
}

void KyvListing::ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) {
    text_.clear();
    AppendHexWidth(text_, static_cast<uint32_t>(location), 5);
    text_.append("\t\t").append(text);
    ListLine(at, text_, -1);
}

void KyvListing::ListAreaEnd(const KyvSourceLocation& at, int32_t location) {
    text_.clear();
    AppendHexWidth(text_, static_cast<uint32_t>(location), 5);
    text_.append("\t----");
    ListLine(at, text_, -1);
}

void KyvListing::Clear() {
    ListingWriter::Clear();
    skippedListed_ = 0;
}

void KyvListing::ListSkippedBefore(int32_t lineIndex, int32_t debugLevel) {
    const SkippedLineRuns& skipped = in_.lines.Skipped();
    const SkippedLineRuns::RunArray& runs = skipped.Runs();
    while (skippedListed_ < runs.size() && runs[skippedListed_].before <= static_cast<uint32_t>(lineIndex)) {
        const SkippedLineRuns::Run& run = runs[skippedListed_++];
        // A run that starts a file opens its module as pass 2 opens one for an array line.
        if (const std::string* name = skipped.Name(run))
            OpenModuleHere(*name);
        skipped.ForEachLine(run, [&](const SkippedLineRuns::Line& line) {
            skippedText_.assign("\t\t").append(line.text);
            ListStatement(skippedText_, -1,
                          ListedSource{.directive = line.directive,
                                       .conditional = line.conditional,
                                       .tableLine = line.fileLine - 1,
                                       .ownText = line.text},
                          debugLevel);
        });
    }
}

void KyvListing::ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) {
    AsmSourcefile& lines = in_.lines;
    const int32_t lineIndex = at.lineIndex;
    const int32_t debugLevel = in_.switches.macroDebugLevel;
    if (lineIndex < 0 || lineIndex >= static_cast<int32_t>(lines.Count())) {
        // After the last line (the totals): the runs before lines pass 2 lists nothing for, such
        // as an END, come first. Before the first line only the title is listed.
        if (lineIndex >= 0 && Count() > 0)
            ListSkippedBefore(lineIndex, debugLevel);
        ListStatement(text, address, ListedSource{}, debugLevel);
        return;
    }
    // Most lines have no run before them: the look costs a comparison.
    const SkippedLineRuns::RunArray& runs = lines.Skipped().Runs();
    if (skippedListed_ < runs.size() && runs[skippedListed_].before <= static_cast<uint32_t>(lineIndex))
        ListSkippedBefore(lineIndex, debugLevel);
    // Every run ends with a skipped branch's comment: a line after a run follows no directive.
    const bool afterRun = skippedListed_ > 0 && runs[skippedListed_ - 1].before == static_cast<uint32_t>(lineIndex);

    AsmSourceLine& line = lines[static_cast<size_t>(lineIndex)];
    KyvDiagnostics& reporter = in_.reporter;
    const bool hasMessages = reporter.HasMessages(line, lineIndex);
    const ListedSource source{
        .generated = line.generated,
        .directive = line.directive,
        .conditional = line.conditional,
        .hasMessages = hasMessages,
        // Read for an expansion line only, the one kind that may join the line before it.
        .afterDirective =
            line.generated && lineIndex > 0 && !afterRun && lines[static_cast<size_t>(lineIndex - 1)].directive,
        .tableLine = line.fileLine != -1 ? line.fileLine - 1 : -1,
        .ownText = line.text,
        .errorNote = in_.options.compilerOutput ? reporter.FirstMessage(line, lineIndex) : std::string_view(),
    };
    if (ListStatement(text, address, source, debugLevel) && !source.errorNote.empty())
        reporter.NameUnlistedErrors(lineIndex, Count());

    if (!hasMessages)
        return;
    reporter.TakeMessages(line, lineIndex, [&](std::string_view message, bool plain) {
        if (plain)
            ListPlainMessage(message, source.tableLine);
        else
            ListMessage(message, source.tableLine, DecodeOptionsAsm16(true));
    });
}

} // namespace qor
