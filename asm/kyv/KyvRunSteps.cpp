// What the run does at the steps that the language features take over: the preprocessor, the
// two passes, the object text, the segments and the expression evaluator each do their work
// in files of their own; these are the assembler's own steps, which a test may replace.
#include "asm/kyv/KyvRunSteps.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvPass2.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvSegments.h"

namespace qor {

KyvRunSteps::KyvRunSteps(CAsm16& assembler)
    : a_(assembler), run_(assembler.Run()), evaluator_(assembler.Evaluator()), segments_(assembler.Segments()) {}

void KyvRunSteps::Preprocess(AsmSourcefile& source, const std::string& fileName) {
    a_.Preprocessor().Run(source, fileName);
}

int KyvRunSteps::Pass1Line(int32_t lineIndex) {
    return a_.Pass1().Statement(lineIndex);
}

void KyvRunSteps::Pass2Line(int32_t lineIndex) {
    a_.Pass2().Line(lineIndex);
}

void KyvRunSteps::WriteObjectHeader() {
    a_.ObjectWriter().WriteHeader();
}

void KyvRunSteps::FinishObject() {
    a_.ObjectWriter().Finish();
}

void KyvRunSteps::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    segments_.Switch(from, to);
}

bool KyvRunSteps::EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags) {
    int32_t result = 0;
    uint32_t kind = 0;
    if (!evaluator_.Evaluate(text, result, kind, false))
        return false;
    value = AsmValue::FromInt(result);
    flags = kind;
    return true;
}

bool KyvRunSteps::FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) {
    return a_.Preprocessor().JumpFix(run_.currentFileName, line.fileLine - 1, statement, line) == 1;
}

bool KyvRunSteps::FixesJumps() {
    return !a_.PersistentJumpFixes().empty();
}

} // namespace qor
