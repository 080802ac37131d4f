// What the run does at the steps that the language features take over: the lexer and
// preprocessor, the two passes and the expression evaluator (the object text and the segments
// have files of their own). Until a feature is in, its step leaves the run as it is, so that
// the frame's own order, counters, reporters and listing run end to end: the preprocessing
// step passes every source line through unchanged (numbered in the source file) and no
// statement is sized or emitted. Expressions are evaluated by the Kyv evaluator.
#include "asm/CAsm16.h"

namespace qor {

void CAsm16::Preprocess(AsmSourcefile& source, const std::string& fileName)
{
    for (size_t i = 0; i < source.Count(); ++i) {
        AsmSourceLine& line = lines_.AddLineCopy(source[i]);
        if (line.fileName.empty()) line.SetFile(fileName, static_cast<int32_t>(i + 1));
    }
}

int CAsm16::Pass1Line(int32_t)
{
    return 0;
}

void CAsm16::Pass2Line(int32_t) {}

bool CAsm16::EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags)
{
    int32_t result = 0;
    uint32_t kind = 0;
    if (!EvaluateExpression(std::string_view(text), result, kind, false)) return false;
    value = AsmValue::FromInt(result);
    flags = kind;
    return true;
}

} // namespace qor
