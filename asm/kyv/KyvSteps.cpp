// What the run does at the steps that the language features take over: the lexer and
// preprocessor, the two passes and the expression evaluator (the object text and the segments
// have files of their own). The preprocessor (KyvPreprocessor.cpp), pass 1 (KyvPass1.cpp)
// and pass 2 (KyvPass2.cpp) do their work in files of their own. Expressions are evaluated
// by the Kyv evaluator. The run reaches these through its steps object, which a test may
// replace.
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvRunSteps.h"

#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvPass2.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/KyvSegments.h"

namespace qor {

void CAsm16::SetRunSteps(std::unique_ptr<KyvRunSteps> steps) {
    steps_ = std::move(steps);
}

void CAsm16::Preprocess(AsmSourcefile& source, const std::string& fileName) {
    // Pass 1 runs once after each preprocessing: its state starts here too.
    pass1_->Reset();
    debugRecordWriter_->ResetPass1State();
    preprocessor_->Run(source, fileName);
}

int CAsm16::Pass1Line(int32_t lineIndex) {
    return pass1_->Statement(lineIndex);
}

void CAsm16::Pass2Line(int32_t lineIndex) {
    pass2_->Line(lineIndex);
}

void CAsm16::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    segments_->Switch(from, to);
}

bool CAsm16::EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags) {
    int32_t result = 0;
    uint32_t kind = 0;
    if (!EvaluateExpression(std::string_view(text), result, kind, false))
        return false;
    value = AsmValue::FromInt(result);
    flags = kind;
    return true;
}

} // namespace qor
