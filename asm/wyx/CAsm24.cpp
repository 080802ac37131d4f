// Construction of the Wyx assembler and the order of its three modes.
#include "asm/wyx/CAsm24.h"

#include "asm/wyx/WyxRunSteps.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxExpressionEvaluator.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/output/WyxImageOutput.h"
#include "asm/wyx/passes/WyxPass1.h"
#include "asm/wyx/passes/WyxPass2.h"
#include "asm/wyx/passes/WyxPreprocessor.h"
#include "common/Numbers.h"

#include <algorithm>

namespace qor {

// Drives one embedded program through load, pass 1 and pass 2 as separate Assemble calls, which
// must come in that order because both passes walk the line array the load leaves behind. Each
// line goes through Steps(), and the end it leaves in statementEnd_ raises highestLocation_, to
// which the image is cut. With placement.deflate, pass 1 also makes a muted pass 2 to learn the
// compressed size, and the real pass 2 compresses again and compares. The parts are built in the
// header's declaration order, since later ones dereference earlier ones.
CAsm24::CAsm24(BuildEnvironment& environment, WyxIncluder& includer, ProgramSymbolDirectory& directory,
               const CpuClass& descriptor, SequentialReadCache& readCache)
    : env_(environment), includer_(includer), descriptor_(descriptor),
      symbols_(std::make_unique<WyxSymbolTable>(*this, *this, includer, instructions_)),
      diagnostics_(std::make_unique<WyxDiagnostics>(
          WyxReportHost{lines_, environment, state, outputFolder, macroDebugLevel, trial_})),
      output_(std::make_unique<WyxImageOutput>(*diagnostics_, environment, placement)),
      pass1_(std::make_unique<WyxPass1>(WyxPass1Host{*this, lines_, *symbols_, *diagnostics_, debugRecords, debugNumber,
                                                     debugBase, programName, signature, statementEnd_})),
      pass2_(std::make_unique<WyxPass2>(WyxPass2Host{*this, lines_, *symbols_, *diagnostics_, *output_, instructions_,
                                                     directory, programName, signature, macroDebugLevel, trial_,
                                                     statementEnd_})),
      preprocessor_(std::make_unique<WyxPreprocessor>(WyxPreprocessorParts{*this, lines_, includer_, *symbols_,
                                                                           *diagnostics_, env_, readCache, programName,
                                                                           sourceLines, defines, macroDebugLevel})),
      steps_(std::make_unique<WyxRunSteps>(StepParts())) {
    state.chipClassMask = descriptor_.classMask;
    state.chipFlags = descriptor_.flags;
    instructions_.LoadInstructionTable(descriptor_.classMask);
}

// Defaulted here and not in the header, where the part types are only forward declared: deleting
// through unique_ptr needs the complete types.
CAsm24::~CAsm24() = default;

// Dereferences the preprocessor and both passes, so it is valid only once these exist; that is why
// steps_ is declared, and so initialized, last.
WyxStepParts CAsm24::StepParts() {
    return WyxStepParts{*this, *preprocessor_, *pass1_, *pass2_};
}

// The previous steps are destroyed by this assignment, so it must not be called from inside a
// running step. The pointer must not be null, because Steps() dereferences it unchecked.
void CAsm24::SetRunSteps(std::unique_ptr<WyxRunSteps> steps) {
    steps_ = std::move(steps);
}

bool CAsm24::LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) {
    return symbols_->Lookup(at, name, value);
}

bool CAsm24::EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) {
    return WyxExpressionEvaluator(*this, *this, state, at).EvaluateExpression(text, result);
}

void CAsm24::ReportError(const WyxSourceLocation& at, const std::string& message) {
    diagnostics_->ReportError(at, message);
}

void CAsm24::ReportMessage(const WyxSourceLocation& at, const std::string& message, int level) {
    diagnostics_->ReportMessage(at, message, level);
}

// After mode 1 the highest location of a compressed program is the one its trial pass 2 computed;
// mode 2 starts it again from 0.
WyxRunResults CAsm24::Results() const {
    WyxRunResults results;
    const PackedLines& listing = pass2_->Listing().Lines();
    results.listing.assign(listing.begin(), listing.end());
    results.image = output_->Image().Cells();
    results.imageBytes = output_->Image().Bytes();
    results.highestLocation = highestLocation_;
    results.compressedSize = output_->CompressedSize();
    results.compressedBlock = output_->CompressedBlock();
    results.objectLines.assign(output_->ObjectLines().begin(), output_->ObjectLines().end());
    results.debugRecords.assign(pass1_->DebugRecords().begin(), pass1_->DebugRecords().end());
    results.messages.assign(diagnostics_->Lines().begin(), diagnostics_->Lines().end());
    results.errors = diagnostics_->ErrorCount();
    results.warnings = diagnostics_->WarningCount();
    return results;
}

// The flag and the output's image-only setting must change together, so the run switches the trial
// on and off only through here.
void CAsm24::SetTrial(bool trial) {
    trial_ = trial;
    output_->SetImageOnly(trial);
}

// Clears what an earlier run produced but keeps what the including assembly set, such as
// sourceLines, defines and placement. Only mode 0 calls it, so messages from the load are still
// there when the passes add theirs.
void CAsm24::ResetRun() {
    lines_ = WyxLineArray{};
    diagnostics_->Clear();
    output_->Clear();
    pass2_->Listing().Clear();
    symbols_->Clear();
    preprocessor_->Clear();
    pass1_->Reset();
    state.percentFlag = false;
    highestLocation_ = 0;
    statementEnd_ = 0;
    state.locationCounter = 0;
    // -1 means that no pass has begun; pass 1 sets 0 and pass 2, the trial included, sets 1.
    state.passIndex = -1;
    state.pendingMessage.clear();
    state.ClearPendingRelocation();
}

// The includer's settings are fetched again on every call, so a change between two modes takes
// effect. Only mode 0 reads text and only mode 2 reads lineIndexBase.
void CAsm24::Assemble(const std::string& text, int mode, int32_t lineIndexBase) {
    state.oldSyntax = oldSyntax;
    diagnostics_->SetWarningLevel(includer_.IncluderWarningLevel());
    placement.recordFormat1 = includer_.IncluderObjectRecordFormat() == 1;
    SetTrial(false);
    state.fixedFormatBits = 0;

    switch (mode) {
    case ModeLoad:
        ResetRun();
        // Set after ResetRun, which replaces lines_ as a whole and would drop both names.
        lines_.sourceFile = text;
        lines_.currentFile = text;
        Steps().Preprocess(text);
        break;
    case ModePass1:
        RunPass1();
        break;
    case ModePass2:
        RunPass2(lineIndexBase);
        break;
    default:
        break;
    }
}

void CAsm24::RunPass1() {
    symbols_->SetDollar(0);
    state.passIndex = 0;
    state.locationCounter = 0;
    highestLocation_ = 0;
    statementEnd_ = 0;
    pass1_->Reset();
    for (size_t i = 0; i < lines_.lines.size(); ++i) {
        lines_.index = static_cast<int32_t>(i);
        Steps().Pass1Line(lines_.index);
        // The maximum is needed because ORG can move back: words up to 10, then ORG 4 and two
        // words, end at 6, but the program still reaches 10.
        highestLocation_ = std::max(highestLocation_, statementEnd_);
    }
    pass1_->End();
    if (!placement.deflate)
        return;

    // The compressed size must be known in the including pass 1, so pass 2 runs once here
    // without output and its image is compressed.
    RunPass2Lines(true, 0);
    // Cut to the same bound as in RunPass2, so that both compressions work on the same extent of
    // the image.
    output_->Image().CutTo(highestLocation_);
    output_->CompressImage();
    // The trial's words are dropped before the real pass 2 fills the image. The trial flag falls
    // last, so compression is still muted.
    output_->Image().Reset();
    SetTrial(false);
}

// Serves both the trial and the real pass 2. Both start from the same counters, which they need in
// order to produce the same words. The trial flag is set before Begin, so that Begin already runs
// under it.
void CAsm24::RunPass2Lines(bool trial, int32_t lineIndexBase) {
    state.passIndex = 1;
    SetTrial(trial);
    pass2_->Begin(lineIndexBase);
    symbols_->SetDollar(0);
    state.locationCounter = 0;
    highestLocation_ = 0;
    statementEnd_ = 0;
    for (size_t i = 0; i < lines_.lines.size(); ++i) {
        lines_.index = static_cast<int32_t>(i);
        Steps().Pass2Line(lines_.index);
        highestLocation_ = std::max(highestLocation_, statementEnd_);
    }
}

void CAsm24::RunPass2(int32_t lineIndexBase) {
    RunPass2Lines(false, lineIndexBase);
    output_->Image().CutTo(highestLocation_);
    // A block that differs from the trial's is a fault of the whole program: it is reported at
    // its last line.
    if (placement.deflate)
        output_->CompressAgainAndCompare({static_cast<int32_t>(lines_.lines.size()) - 1, lines_.currentFile});

    // Built after the comparison above, so an error reported there is included in the count. A run
    // with two warnings gives "0 error(s) 2 warning(s)".
    const std::string totals = IntToString(diagnostics_->ErrorCount()) + " error(s) " +
                               IntToString(diagnostics_->WarningCount()) + " warning(s)";
    pass2_->Listing().AddUnregistered("!" + totals);
    diagnostics_->AddLine(totals);
}

} // namespace qor
