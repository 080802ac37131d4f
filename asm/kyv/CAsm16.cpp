// Construction of the Kyv assembler and its keyword tables.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvNestedWrapperAssembler.h"
#include "asm/kyv/KyvRunLinks.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvKeywordTables.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvWordOutput.h"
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

namespace qor {

CAsm16::CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
               uint32_t optionWord, SequentialReadCache& readCache)
    : inputs_{environment, directory, readCache}, links_(std::make_unique<KyvRunLinks>()),
      lexer_(std::make_unique<KyvStatementLexer>(run_)),
      reporter_(std::make_unique<KyvDiagnostics>(run_, options, lines_, environment, *lexer_, macroTable_)),
      symbolTable_(std::make_unique<KyvSymbolTable>(*links_, keywords_, run_, options)),
      evaluator_(std::make_unique<KyvExpressionEvaluator>(run_, *reporter_, *lexer_, *symbolTable_)),
      parts_(std::make_unique<KyvRunParts>(
          KyvRunParts{run_, options, inputs_, lines_, keywords_, *reporter_, *lexer_, *evaluator_, *symbolTable_})),
      output_(std::make_unique<KyvPreprocessOutput>(lines_, run_)),
      segments_(std::make_unique<KyvSegments>(
          KyvSegmentsLinks{*links_, *links_, *reporter_, *symbolTable_, run_, inputs_.environment})),
      debugRecordWriter_(std::make_unique<KyvDebugRecords>(*segments_, *links_, traceFifo_, options)),
      objectWriter_(std::make_unique<KyvObjectWriter>(
          KyvObjectSources{*reporter_, *segments_, *symbolTable_, debugRecordWriter_->Records(), run_, options})),
      listing_(std::make_unique<KyvListing>(KyvListingSources{lines_, run_, *reporter_, inputs_, options})),
      image_(std::make_unique<KyvCodeImage>(*reporter_)),
      words_(std::make_unique<KyvWordOutput>(run_, *segments_, *image_, *objectWriter_, *listing_)),
      trace_(std::make_unique<KyvTrace>(*parts_, *output_, traceFifo_, locals_, *segments_)),
      encoder_(std::make_unique<KyvEncoder>(*parts_, *segments_, *words_, locals_)),
      cSupport_(std::make_unique<KyvCSupport>(*parts_, *links_, *output_, locals_, *encoder_)),
      wrapperAssembler_(std::make_unique<KyvNestedWrapperAssembler>(inputs_)),
      lfunc_(std::make_unique<KyvLfunc>(*parts_, *output_, *wrapperAssembler_)),
      wyx_(std::make_unique<KyvWyxInclusion>(*parts_, *segments_, *words_, *debugRecordWriter_)),
      macroLanguage_(std::make_unique<KyvMacroLanguage>(macroTable_, *parts_, *output_, *links_)),
      preprocessor_(std::make_unique<KyvPreprocessor>(
          *parts_, KyvPreprocessorParts{*output_, macroLanguage_->Engine(), *lfunc_, *trace_, *cSupport_, *wyx_,
                                        locals_, *links_, *links_, *links_, persistentJumpFixes_})),
      passParts_(std::make_unique<KyvPassParts>(KyvPassParts{*segments_, *links_, *debugRecordWriter_, *words_,
                                                             *encoder_, *wyx_, embedded_, locals_, traceFifo_})),
      pass1_(std::make_unique<KyvPass1>(*parts_, *passParts_)),
      pass2_(std::make_unique<KyvPass2>(*parts_, *passParts_, *pass1_)),
      steps_(std::make_unique<KyvRunSteps>(StepParts())) {
    links_->Bind(KyvLinkTargets{*reporter_, *lexer_, *evaluator_, *symbolTable_, *segments_, *image_, *words_, *wyx_,
                                macroLanguage_->Engine(), *preprocessor_, steps_});
    run_.target = target;
    run_.optionWord = optionWord;
    LoadKeywordTables();
}

CAsm16::~CAsm16() = default;

KyvStepParts CAsm16::StepParts() {
    return KyvStepParts{*this,   run_,    *evaluator_,    *segments_,          *preprocessor_,
                        *pass1_, *pass2_, *objectWriter_, persistentJumpFixes_};
}

KyvWordEmitter& CAsm16::Words() {
    return *words_;
}

void CAsm16::SetRunSteps(std::unique_ptr<KyvRunSteps> steps) {
    steps_ = std::move(steps);
}

void CAsm16::LoadKeywordTables() {
    LoadKyvKeywordTables(keywords_, run_, options);
}

} // namespace qor
