// Construction of the Kyv assembler and its keyword tables.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvAssemblyResults.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvKeywordTables.h"
#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/passes/KyvWrapperAssembler.h"

namespace qor {

CAsm16::CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
               uint32_t optionWord, SequentialReadCache& readCache)
    : inputs_{environment, directory, readCache}, run_(std::make_unique<KyvRunState>()),
      wrapperAssembler_(NestedWrapperAssembler(inputs_)),
      parts_(KyvRunData{inputs_, run_->chip, run_->switches, run_->position, run_->totals, options, lines_, keywords_,
                        embedded_, locals_, traceFifo_, macroTable_, persistentJumpFixes_, *wrapperAssembler_}) {
    // StepParts dereferences the parts, so the steps can be made only once parts_ is complete, and
    // the links are bound after both.
    parts_.steps = std::make_unique<KyvRunSteps>(StepParts());
    parts_.BindLinks();
    run_->chip.target = target;
    run_->chip.optionWord = optionWord;
    // The loader is handed the chip state, so the target and option word are set before it runs.
    LoadKeywordTables();
}

// Defined here, where KyvRunState and KyvWrapperAssembler are complete types; the header only
// declares them, and their unique_ptr members need the full types to delete them.
CAsm16::~CAsm16() = default;

KyvStepParts CAsm16::StepParts() {
    return KyvStepParts{*this,         run_->position, *parts_.evaluator,    *parts_.segments,    *parts_.preprocessor,
                        *parts_.pass1, *parts_.pass2,  *parts_.objectWriter, persistentJumpFixes_};
}

void CAsm16::SetRunSteps(std::unique_ptr<KyvRunSteps> steps) {
    parts_.steps = std::move(steps);
}

void CAsm16::LoadKeywordTables() {
    LoadKyvKeywordTables(keywords_, run_->chip, options);
}

KyvAssemblyResults CAsm16::TakeResults(bool keepExpandedSource) {
    return parts_.TakeResults(keepExpandedSource);
}

} // namespace qor
