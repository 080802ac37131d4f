/*
 * Wires the parts of one assembler together over shared run data and does the housekeeping around
 * its passes. The constructor makes the parts, and BindLinks then connects those that need each
 * other in a circle. BeginBuild settles what holds for a whole build, ResetRun clears what a run
 * fills, and BetweenPasses turns the state from pass 1 to pass 2. EndBuild writes the totals and
 * sets the final code size, by which TakeResults cuts the code image, so the results are taken
 * after it.
 */
#include "asm/kyv/KyvAssemblerParts.h"

#include "asm/base/AsmValue.h"
#include "asm/base/BuildEnvironment.h"
#include "asm/base/SymbolRecord.h"
#include "asm/kyv/KyvAssemblyResults.h"
#include "asm/kyv/KyvRunLinks.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvRunTotals.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvWordOutput.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvCSupport.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvEncoder.h"
#include "asm/kyv/passes/KyvLfunc.h"
#include "asm/kyv/passes/KyvMacroLanguage.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPass2.h"
#include "asm/kyv/passes/KyvPassParts.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

// Parts are handed references to parts made earlier, so the order of the members matters: one
// moved ahead of a part it uses would dereference a null pointer. The links come first but have no
// targets until BindLinks, so a part's constructor may keep them but not call through them.
KyvAssemblerParts::KyvAssemblerParts(const KyvRunData& d)
    : data(d), links(std::make_unique<KyvRunLinks>()),
      lexer(std::make_unique<KyvStatementLexer>(d.switches, d.position)),
      reporter(std::make_unique<KyvDiagnostics>(d.switches, d.position, d.options, d.lines, d.inputs.environment,
                                                *lexer, d.macroTable)),
      symbolTable(std::make_unique<KyvSymbolTable>(*links, d.keywords, d.chip, d.switches, d.options)),
      evaluator(std::make_unique<KyvExpressionEvaluator>(d.chip, *reporter, *lexer, *symbolTable)),
      front(std::make_unique<KyvRunParts>(KyvRunParts{d.chip, d.switches, d.position, d.options, d.inputs, d.lines,
                                                      d.keywords, *reporter, *lexer, *evaluator, *symbolTable})),
      output(std::make_unique<KyvPreprocessOutput>(d.lines)),
      segments(std::make_unique<KyvSegments>(KyvSegmentsLinks{*links, *links, *reporter, *symbolTable, d.chip,
                                                              d.switches, d.position, d.inputs.environment})),
      debugRecords(std::make_unique<KyvDebugRecords>(*segments, *links, d.traceFifo, d.options)),
      objectWriter(std::make_unique<KyvObjectWriter>(
          KyvObjectSources{*reporter, *segments, *symbolTable, debugRecords->Records(), d.switches, d.options})),
      listing(std::make_unique<KyvListing>(KyvListingSources{d.lines, d.switches, *reporter, d.inputs, d.options})),
      image(std::make_unique<KyvCodeImage>(*reporter)),
      words(std::make_unique<KyvWordOutput>(d.switches, d.position, *segments, *image, *objectWriter, *listing)),
      trace(std::make_unique<KyvTrace>(*front, *output, d.traceFifo, d.locals, *segments)),
      encoder(std::make_unique<KyvEncoder>(*front, *segments, *words, d.locals)),
      cSupport(std::make_unique<KyvCSupport>(*front, *links, *output, d.locals, *encoder)),
      lfunc(std::make_unique<KyvLfunc>(*front, *output, d.wrapperAssembler)),
      wyx(std::make_unique<KyvWyxInclusion>(*front, *segments, *words, *debugRecords)),
      macroLanguage(std::make_unique<KyvMacroLanguage>(d.macroTable, *front, *output, *links)),
      preprocessor(std::make_unique<KyvPreprocessor>(
          *front, KyvPreprocessorParts{*output, macroLanguage->Engine(), *lfunc, *trace, *cSupport, *wyx, d.locals,
                                       *links, *links, *links, d.persistentJumpFixes})),
      passParts(std::make_unique<KyvPassParts>(
          KyvPassParts{*segments, *links, *debugRecords, *words, *encoder, *wyx, d.embedded, d.locals, d.traceFifo})),
      pass1(std::make_unique<KyvPass1>(*front, *passParts)),
      pass2(std::make_unique<KyvPass2>(*front, *passParts, *pass1)) {}

KyvAssemblerParts::~KyvAssemblerParts() = default;

void KyvAssemblerParts::BindLinks() {
    // Passes the owning pointer `steps` itself, not the object it holds, so steps installed later
    // by SetRunSteps are reached through the same links.
    links->Bind(KyvLinkTargets{*reporter, *lexer, *evaluator, *symbolTable, *segments, *image, *words, *wyx,
                               macroLanguage->Engine(), *preprocessor, steps});
}

void KyvAssemblerParts::BeginBuild() {
    Asm16Options& options = data.options;
    BuildEnvironment& environment = data.inputs.environment;
    environment.ShowStatus("Building Kyv program...");
    reporter->ForgetRelativeName();

    data.chip.SetChipSwitches(options.genericTarget);

    // Cleared here and not in ResetRun, so that fixes kept by one run are still there when the run
    // is repeated.
    data.persistentJumpFixes.Clear();
    // An option that is set wins, even when it is false; only without one does the file name
    // decide, so prog.s and PROG.S are relocatable and prog.asm is absolute.
    data.switches.relocatable =
        options.relocatable ? *options.relocatable : HasSuffixNoCase(options.sourceFileName, ".s");

    trace->Fifo().requested = false;
    if (!options.compilerOutput) {
        // Only ever switched on here: without tracing, a setting the caller made stays. For
        // compiler output both debug options are left as given.
        if (options.traceEnabled)
            options.autoDebugRecords = true;
        options.debugLinesInObject = true;
    }

    // The environment outlives this assembler, so an absolute program starts without the option
    // bits and regions an earlier one left there. Only bits 0 and 1 go: 0x17 becomes 0x14. A
    // relocatable build leaves all of this as it found it.
    if (!data.switches.relocatable) {
        environment.optionWord &= ~uint32_t{3};
        environment.aesKey.Parse("");
        environment.aesRegions.Clear();
    }
}

// Puts back what the passes fill, so that a repeated run starts like the first. The persistent
// jump fixes and the relocatable switch are left alone, since BeginBuild set them for all runs of
// the build.
void KyvAssemblerParts::ResetRun() {
    Asm16Options& options = data.options;
    data.chip.genericTarget = options.genericTarget;
    data.lines.RemoveAll();
    listing->Clear();
    reporter->Clear();
    data.totals.finalCodeSize = 0;
    objectWriter->Clear();
    debugRecords->Clear();
    symbolTable->Clear();
    data.embedded.Clear();
    wyx->Programs().Clear();
    macroLanguage->Table().Reset();
    data.position.openFunction = OpenFunctionState{};
    trace->Fifo() = TraceFifoState{};
    data.switches.macroDebugLevel = 0;
    data.position.stopped = false;
    data.switches.jumpFixDirective = false;
    // The stripped name replaces the option, so a repeated run passes in a name that was already
    // stripped. BeginBuild looks at the suffix before this happens.
    options.sourceFileName = reporter->StripSourceFolder(options.sourceFileName);
    image->Reset();
    segments->Reset();
    data.position.passIndex = -1;
    data.switches.linkFirst = false;
    // Set again for each run from the relocatable switch, which BeginBuild must have settled by
    // now.
    data.switches.keepCase = data.switches.relocatable;
    data.totals.pass1CodeSize = 0;
}

void KyvAssemblerParts::BetweenPasses(SymbolRecord& dollar, const KyvSourceLocation& end) {
    // The FIFO is placed while the position still says pass 1; the flag drops only afterwards.
    trace->PlaceFifo();
    data.position.inPass1 = false;

    // The header needs the size of the code, which is known only once pass 1 has ended.
    image->WriteHeader(static_cast<uint32_t>(data.totals.pass1CodeSize), data.chip.ChipRow().classMask);

    wyx->Programs().KnowAllMet();
    wyx->Programs().RestartStage();
    segments->BeginPass2();
    // Pass 2 goes through the program from its start again, so `$` must not keep the value pass 1
    // left in it.
    dollar.value = AsmValue::FromInt(0);
    data.position.passIndex = 1;

    listing->ListLine(end, "Kyv", -1);
}

void KyvAssemblerParts::EndBuild(const KyvSourceLocation& end) {
    // Composed once for both the listing and the reporter, so the two agree; an error reported
    // after this point would be missing from the text, though TakeResults would still count it.
    const std::string totals =
        IntToString(reporter->ErrorCount()) + " error(s) " + IntToString(reporter->WarningCount()) + " warning(s)";
    listing->ListLine(end, "!" + totals, -1);
    reporter->AddLine(totals);

    data.totals.finalCodeSize = segments->HighestCode();
    // A negative size cast to size_t would become huge and trim the entire image, so it is turned
    // into 0 first. The stored total keeps its sign, which is why TakeResults clamps it again.
    image->TrimCode(data.totals.finalCodeSize > 0 ? static_cast<size_t>(data.totals.finalCodeSize) : 0);

    data.inputs.environment.SetProgress(0);
    data.inputs.environment.ShowStatus("Ready");

    // Has to come before TakeResults, which copies the first origins out of the segments.
    segments->SettleFirstOrigins();

    wyx->Programs().Clear();
}

// Meant to be called once per build: the diagnostics and the object text are moved out, so a
// second call would not find them again.
KyvAssemblyResults KyvAssemblerParts::TakeResults(bool keepExpandedSource) {
    KyvAssemblyResults results;
    results.errors = reporter->ErrorCount();
    results.warnings = reporter->WarningCount();
    results.extraErrors = reporter->ExtraErrorCount();
    results.diagnostics = reporter->TakeLines();
    results.relocatable = data.switches.relocatable;
    results.target = data.chip.target;
    // Copied rather than moved, so the listing stays whole for a caller that reads it through the
    // parts.
    for (std::string_view line : listing->Lines())
        results.listing.Add(line);
    // Leaves the object writer without its text; whoever writes the object file from the writer
    // must do so before this.
    results.objectText = std::move(objectWriter->Text());
    results.moduleName = preprocessor->Directives().ModuleName();
    for (const AreaEntry& area : segments->Areas())
        results.areas.emplace_back(area.name, area.locationCounter);
    results.firstOrigins = segments->FirstOrigins();
    results.segmentEnds = segments->SavedCounters();
    results.traceFifo = trace->Fifo();
    // For a relocatable program codeWords stays empty.
    if (!data.switches.relocatable) {
        // Bounded at both ends: a size of -1 gives no words, and one beyond the image is cut to
        // Cells(), so that Word(i) is never asked for a cell that does not exist.
        const size_t size =
            std::min<size_t>(static_cast<size_t>(std::max(data.totals.finalCodeSize, 0)), image->Cells());
        results.codeWords.resize(size);
        for (size_t i = 0; i < size; ++i)
            results.codeWords[i] = static_cast<uint16_t>(image->Word(i));
    }
    // The lines move out of the run's own data, so nothing may read the expanded source there
    // afterwards; without the flag they stay until the next ResetRun.
    if (keepExpandedSource)
        results.expandedSource = std::move(data.lines);
    return results;
}

} // namespace qor
