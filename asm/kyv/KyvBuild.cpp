// The order of an assembly: the steps of CAsm16::Build, the run that jump fixing repeats and
// the start of a run without a source.
#include "asm/kyv/CAsm16.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvDebugRecords.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPass2.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/Numbers.h"

namespace qor {

void CAsm16::Build(AsmSourcefile& source, const SourceLoader& reload) {
    parts_.BeginBuild();
    KyvDiagnostics& reporter = *parts_.reporter;
    KyvSegments& segments = *parts_.segments;

    // A run that collected jump locations is thrown away and repeated with those jumps in their
    // long form. The repetition ends when a run collects nothing new (what is left no long form
    // cures, and that run's diagnostics stand), and in any case after KyvAssemblerParts::MaxJumpFixRuns runs.
    run_->totals.runCount = 0;
    const bool useUp = static_cast<bool>(reload);
    KyvSourceLocation end;
    for (;;) {
        end = RunOnce(source, useUp);
        ++run_->totals.runCount;
        const std::vector<JumpFixLocation>& collected = reporter.JumpFixes();
        if (collected.empty())
            break;
        bool anyNew = false;
        for (const JumpFixLocation& location : collected)
            if (!persistentJumpFixes_.Contains(location.fileName, location.line))
                anyNew = true;
        if (!anyNew)
            break;
        if (run_->totals.runCount >= KyvAssemblerParts::MaxJumpFixRuns) {
            reporter.ReportError(EndOfSource(), "Jump fixing did not settle after " +
                                                    IntToString(KyvAssemblerParts::MaxJumpFixRuns) + " runs");
            break;
        }
        for (const JumpFixLocation& location : collected)
            persistentJumpFixes_.Add(location);
        inputs_.directory.Clear();
        if (useUp && !reload(source)) {
            reporter.ReportError(EndOfSource(),
                                 "Assembly source changed or unreadable: jump fixing cannot read it again");
            break;
        }
    }

    if (!run_->switches.relocatable && run_->totals.pass1CodeSize != segments.HighestCode())
        reporter.ReportError(EndOfSource(), "Phase error between passes: binary sizes don't match");

    parts_.steps->FinishObject({end.lineIndex, reporter.FileIndex(run_->position.currentFileName)});
    parts_.EndBuild(end);
}

KyvSourceLocation CAsm16::RunOnce(AsmSourcefile& source, bool useUp) {
    KyvSegments& segments = *parts_.segments;
    parts_.ResetRun();
    parts_.symbolTable->DefinePredefined();

    // Pass 1 runs once after each preprocessing: its state starts with it, whatever steps run.
    parts_.pass1->Reset();
    parts_.debugRecords->ResetPass1State();
    parts_.preprocessor->UseUpSource(useUp);
    parts_.steps->Preprocess(source, options.sourceFolder + options.sourceFileName);
    // A source used up is loaded anew for another run, and no other run follows when the build
    // asks for no jump fixing and the source cannot turn it on: the source's lines make room for
    // the passes' tables and the listing.
    if (useUp || (options.jumpFix == 0 && !run_->switches.jumpFixDirective))
        source = AsmSourcefile{};

    const int32_t lineCount = static_cast<int32_t>(lines_.Count());
    inputs_.environment.BeginProgress(2 * lineCount);

    SymbolRecord& dollar = parts_.symbolTable->EnterDollar();

    parts_.pass1->Begin();
    for (int32_t lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
        if (parts_.steps->Pass1Line(lineIndex) != 0)
            lines_[static_cast<size_t>(lineIndex)].longForm = true;
        inputs_.environment.SetProgress(lineIndex);
        if (segments.CurrentSegment() == SegmentCode)
            run_->totals.pass1CodeSize = segments.HighestCode();
    }

    parts_.BetweenPasses(dollar, KyvSourceLocation{lineCount});
    parts_.steps->WriteObjectHeader({lineCount, parts_.reporter->FileIndex(run_->position.currentFileName)});
    segments.ResetAreaCounters();

    if (run_->switches.relocatable) {
        const SegmentTarget fixd{-1, "fixd", "ROM", "REL"};
        parts_.steps->SwitchSegment(SegmentTarget{}, fixd);
        parts_.steps->SwitchSegment(fixd, SegmentTarget{-1, "text", "ROM", "REL"});
    }

    for (int32_t lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
        parts_.steps->Pass2Line(lineIndex);
        parts_.reporter->LineFinished(lineIndex);
        segments.RaiseHighestCode();
        inputs_.environment.SetProgress(lineCount + lineIndex);
    }
    parts_.pass2->End();

    if (run_->switches.relocatable)
        parts_.objectWriter->MarkHeader(run_->switches.linkFirst);
    return KyvSourceLocation{lineCount};
}

KyvSourceLocation CAsm16::EndOfSource() {
    return {static_cast<int32_t>(lines_.Count()) - 1, parts_.reporter->FileIndex(run_->position.currentFileName)};
}

void CAsm16::BeginRun(bool relocatable) {
    run_->switches.relocatable = relocatable;
    parts_.ResetRun();
    parts_.symbolTable->DefinePredefined();
    parts_.symbolTable->EnterDollar().flags = relocatable ? 0 : SegmentFlagWord::Code;
    run_->position.passIndex = 1;
    if (relocatable)
        parts_.steps->SwitchSegment(SegmentTarget{}, SegmentTarget{-1, "text", "ROM", "REL"});
}

} // namespace qor
