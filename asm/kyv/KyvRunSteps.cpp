// What the run does at the steps that the language features take over: the preprocessor, the
// two passes, the object text, the segments and the expression evaluator each do their work
// in files of their own; these are the assembler's own steps, which a test may replace.
#include "asm/kyv/KyvRunSteps.h"

#include "asm/base/AsmValue.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvPass1.h"
#include "asm/kyv/passes/KyvPass2.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "common/AsmSourceLine.h"

namespace qor {

KyvRunSteps::KyvRunSteps(const KyvStepParts& parts)
    : a_(parts.assembler), position_(parts.position), evaluator_(parts.evaluator), segments_(parts.segments),
      preprocessor_(parts.preprocessor), pass1_(parts.pass1), pass2_(parts.pass2), objectWriter_(parts.objectWriter),
      persistentJumpFixes_(parts.persistentJumpFixes) {}

void KyvRunSteps::Preprocess(AsmSourcefile& source, const std::string& fileName) {
    preprocessor_.Run(source, fileName);
}

int KyvRunSteps::Pass1Line(int32_t lineIndex) {
    return pass1_.Statement(lineIndex);
}

void KyvRunSteps::Pass2Line(int32_t lineIndex) {
    pass2_.Line(lineIndex);
}

void KyvRunSteps::WriteObjectHeader(const KyvSourceLocation& at) {
    objectWriter_.WriteHeader(at);
}

void KyvRunSteps::FinishObject(const KyvSourceLocation& at) {
    objectWriter_.Finish(at);
}

void KyvRunSteps::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    segments_.Switch(from, to);
}

bool KyvRunSteps::EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& value,
                                     uint32_t& flags) {
    int32_t result = 0;
    uint32_t kind = 0;
    if (!evaluator_.Evaluate(at, text, result, kind, false))
        return false;
    value = AsmValue::FromInt(result);
    flags = kind;
    return true;
}

bool KyvRunSteps::FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) {
    return preprocessor_.JumpFix(position_.currentFileName, line.fileLine - 1, statement, line) == 1;
}

bool KyvRunSteps::FixesJumps() {
    return !persistentJumpFixes_.Locations().empty();
}

} // namespace qor
