// Construction of the Kyv assembler and its keyword tables.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvCSupport.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvEncoder.h"
#include "asm/kyv/KyvLfunc.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvPass2.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/KyvRunLinks.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/KyvTrace.h"
#include "asm/kyv/KyvWyxInclusion.h"
#include "asm/kyv/front/KyvDirectiveTable.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvDebugRecords.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvSegments.h"
#include "asm/kyv/output/KyvWordOutput.h"

namespace qor {

CAsm16::CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
               uint32_t optionWord, SequentialReadCache& readCache)
    : inputs_{environment, directory, readCache}, links_(std::make_unique<KyvRunLinks>(*this)),
      reporter_(std::make_unique<KyvDiagnostics>(*this)), lexer_(std::make_unique<KyvStatementLexer>(run_)),
      symbolTable_(std::make_unique<KyvSymbolTable>(*links_, keywords_, run_, options)),
      evaluator_(std::make_unique<KyvExpressionEvaluator>(run_, *reporter_, *lexer_, *symbolTable_)),
      trace_(std::make_unique<KyvTrace>(*this)),
      segments_(std::make_unique<KyvSegments>(
          KyvSegmentsLinks{*links_, *links_, *links_, *symbolTable_, run_, inputs_.environment})),
      debugRecordWriter_(std::make_unique<KyvDebugRecords>(*segments_, *links_, trace_->Fifo(), options)),
      objectWriter_(std::make_unique<KyvObjectWriter>(
          KyvObjectSources{*reporter_, *segments_, *symbolTable_, *debugRecordWriter_, run_, options})),
      listing_(std::make_unique<KyvListing>(KyvListingSources{lines_, run_, *reporter_, inputs_, options})),
      image_(std::make_unique<KyvCodeImage>(*reporter_)),
      words_(std::make_unique<KyvWordOutput>(run_, *segments_, *image_, *objectWriter_)),
      cSupport_(std::make_unique<KyvCSupport>(*this, *links_)), lfunc_(std::make_unique<KyvLfunc>(*this)),
      wyx_(std::make_unique<KyvWyxInclusion>(*this)), preprocessor_(std::make_unique<KyvPreprocessor>(*this, *links_)),
      encoder_(std::make_unique<KyvEncoder>(*this)), steps_(std::make_unique<KyvRunSteps>(*this)),
      pass1_(std::make_unique<KyvPass1>(*this)), pass2_(std::make_unique<KyvPass2>(*this)),
      macroLanguage_(std::make_unique<KyvMacroLanguage>(*this)) {
    run_.target = target;
    run_.optionWord = optionWord;
    LoadKeywordTables();
}

CAsm16::~CAsm16() = default;

KyvWordEmitter& CAsm16::Words() {
    return *words_;
}

void CAsm16::SetRunSteps(std::unique_ptr<KyvRunSteps> steps) {
    steps_ = std::move(steps);
}

void CAsm16::LoadKeywordTables() {
    run_.genericTarget = options.genericTarget;
    keywords_.RemoveAll();
    keywords_.LoadDirectives(Asm16DirectiveTable());
    // A generic build has the generic row's mask, 0x1000, so it loads the all-target records.
    keywords_.LoadInstructions(run_.ChipRow().classMask | 0x1000, Asm16InstructionTable());
}

} // namespace qor
