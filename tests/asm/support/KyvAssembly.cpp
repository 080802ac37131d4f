/*
 * Runs a Kyv source through a parts rig and gathers what the run left into one KyvAssembly.
 * AssembleKyvFile and AssembleKyv differ in how they fill the source; both then go through
 * Assemble, which prepares the environment, sets the options, builds and returns the rig's
 * results. ResultsOf does the gathering from an assembler's parts, taking the build's own results
 * before it reads symbols, image and segments. The KyvAssembly methods are look-ups in the data
 * copied there and need no assembler.
 */
#include "support/KyvAssembly.h"
#include "support/KyvPartsRig.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/KyvAssemblerParts.h"
#include "asm/kyv/KyvAssemblyResults.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvRunTotals.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvCSupport.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvLfunc.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

#include <stdexcept>
#include <string_view>

namespace qor::test {

std::optional<int64_t> KyvAssembly::Symbol(const std::string& name) const {
    const auto found = symbols.find(name);
    if (found == symbols.end())
        return std::nullopt;
    return found->second;
}

// A 0 may also be the flag word of a symbol that exists; Symbol tells the two cases apart.
uint32_t KyvAssembly::Flags(const std::string& name) const {
    const auto found = symbolFlags.find(name);
    return found == symbolFlags.end() ? 0 : found->second;
}

std::vector<std::string> KyvAssembly::Texts() const {
    std::vector<std::string> texts;
    for (const AsmSourceLine& line : expanded)
        texts.push_back(line.text);
    return texts;
}

// The pointer leads into expanded, so it must not outlive this KyvAssembly or a change to that
// vector.
const AsmSourceLine* KyvAssembly::LineWithText(const std::string& text) const {
    for (const AsmSourceLine& line : expanded)
        if (line.text == text)
            return &line;
    return nullptr;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int KyvAssembly::Count(const std::string& text) const {
    int n = totalsLine.find(text) != std::string::npos ? 1 : 0;
    for (const std::string& line : diagnostics)
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

std::string KyvAssembly::AllDiagnostics() const {
    std::string all;
    for (const std::string& line : diagnostics)
        all += line + "\n";
    if (!totalsLine.empty())
        all += totalsLine + "\n";
    return all;
}

// Meant to be called once per run, since TakeResults moves the diagnostics and the object text out
// of the parts.
KyvAssembly ResultsOf(KyvAssemblerParts& parts) {
    KyvAssembly out;
    out.jumpFixes = parts.reporter->JumpFixes();
    // What the build takes of the assembly, taken as the build takes it; first, as reading the
    // symbols below evaluates the EQU texts still waiting, which may report.
    KyvAssemblyResults results = parts.TakeResults(false);
    out.errors = results.errors;
    out.warnings = results.warnings;
    out.extraErrors = results.extraErrors;
    for (const std::string_view line : results.diagnostics)
        out.diagnostics.emplace_back(line);
    // The last line taken is the totals line: three lines become two diagnostics and the totals.
    // With no lines at all, totalsLine stays empty.
    if (!out.diagnostics.empty()) {
        out.totalsLine = std::move(out.diagnostics.back());
        out.diagnostics.pop_back();
    }
    for (const std::string_view line : results.listing)
        out.listing.emplace_back(line);
    for (const std::string_view line : results.objectText) {
        out.objectLines.emplace_back(line);
        out.objectText.append(line).push_back('\n');
    }
    out.moduleName = std::move(results.moduleName);
    out.savedCounters = results.segmentEnds;
    out.firstOrigins = results.firstOrigins;
    out.traceFifo = std::move(results.traceFifo);
    out.persistentJumpFixes = parts.data.persistentJumpFixes.Locations();

    const KyvCodeImage& image = *parts.image;
    // Walks back from the end of the image to just past the last written cell. With cells 0 and 3
    // written, end is 4 and the gap at 1 and 2 is kept as unwritten entries, so indexes remain
    // cell addresses. The test for end > 0 comes first, as end - 1 would wrap on an image without
    // written cells.
    size_t end = image.Cells();
    while (end > 0 && !image.IsWritten(end - 1))
        --end;
    out.image.reserve(end);
    out.written.reserve(end);
    for (size_t cell = 0; cell < end; ++cell) {
        out.image.push_back(image.Word(cell));
        out.written.push_back(image.IsWritten(cell));
    }

    KyvSymbolTable& table = *parts.symbolTable;
    // The names are copied out before the first look-up, because a look-up may evaluate a waiting
    // EQU text and the table should not be worked on while ForEach walks it.
    std::vector<std::string> names;
    table.Records().ForEach([&](std::string_view name, const SymbolRecord&) { names.emplace_back(name); });
    for (const std::string& name : names) {
        uint32_t value = 0;
        uint32_t flags = 0;
        // A name whose look-up fails is left out of both maps, so Symbol gives none for it.
        if (table.Lookup(KyvSourceLocation{}, name, &value, &flags, false, true)) {
            // The cast makes the word signed before it is widened to 64 bits: 0xFFFFFFFF is kept
            // as -1, not 4294967295.
            out.symbols[name] = static_cast<int32_t>(value);
            out.symbolFlags[name] = flags;
        }
    }

    out.locals = parts.pass1->Locals();
    for (const AsmSourceLine& line : parts.data.lines.Lines())
        out.expanded.push_back(line);
    for (const std::string& record : parts.debugRecords->Records())
        out.debugRecords.push_back(record);

    out.relocatable = parts.data.switches.relocatable;
    out.keepCase = parts.data.switches.keepCase;
    out.runCount = parts.data.totals.runCount;
    out.finalCodeSize = parts.data.totals.finalCodeSize;
    out.maxJumpFixRuns = KyvAssemblerParts::MaxJumpFixRuns;
    out.options = parts.data.options;
    const KyvSegments& segments = *parts.segments;
    out.locationCounter = segments.LocationCounter();
    out.highestCode = segments.HighestCode();
    out.areas.assign(segments.Areas().begin(), segments.Areas().end());

    out.wrapperObjectPath = parts.lfunc->WrapperObjectPath();
    for (const std::string& line : parts.lfunc->WrapperLibraryText())
        out.wrapperLibrary.push_back(line);
    const auto& registers = parts.cSupport->Registers().Table().content;
    out.registerContents.assign(registers.begin(), registers.end());
    return out;
}

KyvAssemblyOptions& KyvAssemblyOptions::InFixtures(const std::string& fixtureFolder) {
    // The closing '/' is needed, as the source name is appended to the folder without a separator.
    folder = std::string(QOR_FIXTURES_DIR) + "/" + fixtureFolder + "/";
    return *this;
}

namespace {

KyvAssembly Assemble(AsmSourcefile& source, const KyvAssemblyOptions& options) {
    // The stand-by environment and directory are declared ahead of the rig, so they outlive it; a
    // caller's own are used by reference and keep what the run changes in them.
    HeadlessBuildEnvironment ownEnvironment;
    HeadlessBuildEnvironment& env = options.environment ? *options.environment : ownEnvironment;
    ProgramSymbolDirectory ownDirectory;
    ProgramSymbolDirectory& directory = options.directory ? *options.directory : ownDirectory;
    SequentialReadCache cache;
    // Chip and output folder are overwritten even in a caller's environment. The project folder is
    // set only while empty, so a second assembly in the same environment keeps the first one's.
    env.target.cpu = FindChipClass(options.chip);
    env.outputFolder = options.buildOutputFolder.empty() ? options.folder : options.buildOutputFolder;
    if (env.projectFolder.empty())
        env.projectFolder = options.folder;
    KyvPartsRig rig(env, directory, cache, options.sourceName);
    Asm16Options& assemblerOptions = rig.Parts().data.options;
    assemblerOptions.sourceFolder = options.folder;
    assemblerOptions.outputFolder = options.folder;
    // Runs after the folders are set, so the callback sees them and can replace them.
    if (options.configure)
        options.configure(assemblerOptions);
    if (options.chip == "QOR_GENERIC")
        rig.UseGenericTarget();
    // Applies to a source loaded from a file as well; one that brings its own END needs
    // WithoutEnd.
    if (options.appendEnd)
        source.AddLine("\tEND");
    rig.Build(source);
    // Results are taken while the rig still exists; it is destroyed on return.
    return rig.Results();
}

} // namespace

KyvAssembly AssembleKyvFile(const KyvAssemblyOptions& options) {
    AsmSourcefile source;
    if (!source.Load(options.folder + options.sourceName))
        throw std::runtime_error("cannot read " + options.folder + options.sourceName);
    return Assemble(source, options);
}

// Nothing is read from disk for the main source here; sourceName just names it. An empty list
// still gives the END line unless appendEnd is off.
KyvAssembly AssembleKyv(const std::vector<std::string>& lines, const KyvAssemblyOptions& options) {
    AsmSourcefile source;
    for (const std::string& line : lines)
        source.AddLine(line);
    return Assemble(source, options);
}

} // namespace qor::test
