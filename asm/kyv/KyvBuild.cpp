// The order of an assembly: the steps of CAsm16::Build, the run that jump fixing repeats,
// the reset before each run, the predefined symbols, the trace FIFO placement and the image
// header.
#include "asm/kyv/CAsm16.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"

#include <cstring>

namespace qor {

void CAsm16::Build(AsmSourcefile& source) {
    inputs_.environment.ShowStatus("Building Kyv program...");
    reporter_->ForgetRelativeName();

    run_.SetChipSwitches(options.genericTarget);

    persistentJumpFixes_.Clear();
    run_.relocatable = options.relocatable ? *options.relocatable : HasSuffixNoCase(options.sourceFileName, ".s");

    trace_->Fifo().requested = false;
    if (!options.compilerOutput) {
        if (options.traceEnabled)
            options.autoDebugRecords = true;
        options.debugLinesInObject = true;
    }

    if (!run_.relocatable) {
        inputs_.environment.optionWord &= ~uint32_t{3};
        inputs_.environment.aesKey.Parse("");
        inputs_.environment.aesRegions.Clear();
    }

    // A run that collected jump locations is thrown away and repeated with those jumps in their
    // long form. The repetition ends when a run collects nothing new (what is left no long form
    // cures, and that run's diagnostics stand), and in any case after MaxJumpFixRuns runs.
    run_.runCount = 0;
    for (;;) {
        RunOnce(source);
        ++run_.runCount;
        const std::vector<JumpFixLocation>& collected = reporter_->JumpFixes();
        if (collected.empty())
            break;
        bool anyNew = false;
        for (const JumpFixLocation& location : collected)
            if (!persistentJumpFixes_.Contains(location.fileName, location.line))
                anyNew = true;
        if (!anyNew)
            break;
        if (run_.runCount >= MaxJumpFixRuns) {
            reporter_->ReportError(EndOfSource(),
                                   "Jump fixing did not settle after " + IntToString(MaxJumpFixRuns) + " runs");
            break;
        }
        for (const JumpFixLocation& location : collected)
            persistentJumpFixes_.Add(location);
        inputs_.directory.Clear();
    }

    if (!run_.relocatable && run_.pass1CodeSize != segments_->HighestCode())
        reporter_->ReportError(EndOfSource(), "Phase error between passes: binary sizes don't match");

    Steps().FinishObject(reporter_->Here());

    const std::string totals =
        IntToString(reporter_->ErrorCount()) + " error(s) " + IntToString(reporter_->WarningCount()) + " warning(s)";
    listing_->ListLine("!" + totals, -1);
    reporter_->AddLine(totals);

    run_.finalCodeSize = segments_->HighestCode();
    image_->TrimCode(run_.finalCodeSize > 0 ? static_cast<size_t>(run_.finalCodeSize) : 0);

    inputs_.environment.SetProgress(0);
    inputs_.environment.ShowStatus("Ready");

    segments_->SettleFirstOrigins();

    wyx_->Programs().Clear();
}

void CAsm16::RunOnce(AsmSourcefile& source) {
    ResetRun();
    symbolTable_->DefinePredefined();

    run_.lineIndex = -1;
    // Pass 1 runs once after each preprocessing: its state starts with it, whatever steps run.
    pass1_->Reset();
    debugRecordWriter_->ResetPass1State();
    Steps().Preprocess(source, options.sourceFolder + options.sourceFileName);
    // No other run follows when the build asks for no jump fixing and the source cannot turn it
    // on: the source's lines make room for the passes' tables and the listing.
    if (options.jumpFix == 0 && !run_.jumpFixDirective)
        source = AsmSourcefile{};

    const int32_t lineCount = static_cast<int32_t>(lines_.Count());
    inputs_.environment.BeginProgress(2 * lineCount);

    SymbolRecord& dollar = symbolTable_->EnterDollar();

    pass1_->Begin();
    for (run_.lineIndex = 0; run_.lineIndex < lineCount; ++run_.lineIndex) {
        if (Steps().Pass1Line(run_.lineIndex) != 0)
            lines_[static_cast<size_t>(run_.lineIndex)].longForm = true;
        inputs_.environment.SetProgress(run_.lineIndex);
        if (segments_->CurrentSegment() == SegmentCode)
            run_.pass1CodeSize = segments_->HighestCode();
    }

    trace_->PlaceFifo();
    run_.inPass1 = false;

    image_->WriteHeader(static_cast<uint32_t>(run_.pass1CodeSize), run_.ChipRow().classMask);

    // Pass 2.
    wyx_->Programs().KnowAllMet();
    wyx_->Programs().RestartStage();
    segments_->BeginPass2();
    dollar.value = AsmValue::FromInt(0);
    run_.passIndex = 1;

    listing_->ListLine("Kyv", -1);
    run_.lineIndex = 0;

    Steps().WriteObjectHeader(reporter_->Here());
    segments_->ResetAreaCounters();

    if (run_.relocatable) {
        const SegmentTarget fixd{-1, "fixd", "ROM", "REL"};
        Steps().SwitchSegment(SegmentTarget{}, fixd);
        Steps().SwitchSegment(fixd, SegmentTarget{-1, "text", "ROM", "REL"});
    }

    for (run_.lineIndex = 0; run_.lineIndex < lineCount; ++run_.lineIndex) {
        Steps().Pass2Line(run_.lineIndex);
        reporter_->LineFinished(run_.lineIndex);
        segments_->RaiseHighestCode();
        inputs_.environment.SetProgress(lineCount + run_.lineIndex);
    }

    if (run_.relocatable)
        objectWriter_->MarkHeader(run_.linkFirst);
}

KyvSourceLocation CAsm16::EndOfSource() {
    return {static_cast<int32_t>(lines_.Count()) - 1, reporter_->FileIndex(run_.currentFileName)};
}

void CAsm16::BeginRun(bool relocatable) {
    run_.relocatable = relocatable;
    ResetRun();
    symbolTable_->DefinePredefined();
    symbolTable_->EnterDollar().flags = relocatable ? 0 : SegmentFlagWord::Code;
    run_.passIndex = 1;
    if (relocatable)
        Steps().SwitchSegment(SegmentTarget{}, SegmentTarget{-1, "text", "ROM", "REL"});
}

void CAsm16::ResetRun() {
    run_.genericTarget = options.genericTarget;
    lines_.RemoveAll();
    listing_->Clear();
    reporter_->Clear();
    run_.finalCodeSize = 0;
    objectWriter_->Clear();
    debugRecordWriter_->Clear();
    symbolTable_->Clear();
    embedded_.Clear();
    wyx_->Programs().Clear();
    macroLanguage_->Table().Reset();
    run_.openFunction = OpenFunctionState{};
    trace_->Fifo() = TraceFifoState{};
    run_.macroDebugLevel = 0;
    run_.stopped = false;
    run_.jumpFixDirective = false;
    options.sourceFileName = reporter_->StripSourceFolder(options.sourceFileName);
    image_->Reset();
    segments_->Reset();
    run_.passIndex = -1;
    run_.linkFirst = false;
    run_.keepCase = run_.relocatable;
    run_.pass1CodeSize = 0;
}

} // namespace qor
