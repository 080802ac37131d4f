#include "asm/kyv/KyvRunSteps.h"

#include "asm/kyv/CAsm16.h"

namespace qor {

void KyvRunSteps::Preprocess(AsmSourcefile& source, const std::string& fileName) {
    a_.Preprocess(source, fileName);
}

int KyvRunSteps::Pass1Line(int32_t lineIndex) {
    return a_.Pass1Line(lineIndex);
}

void KyvRunSteps::Pass2Line(int32_t lineIndex) {
    a_.Pass2Line(lineIndex);
}

void KyvRunSteps::WriteObjectHeader() {
    a_.WriteObjectHeader();
}

void KyvRunSteps::FinishObject() {
    a_.FinishObject();
}

void KyvRunSteps::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    a_.SwitchSegment(from, to);
}

bool KyvRunSteps::EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags) {
    return a_.EvaluateExpression(text, value, flags);
}

bool KyvRunSteps::FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) {
    return a_.FixJumpLine(line, statement);
}

} // namespace qor
