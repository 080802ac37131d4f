#include "asm/wyx/WyxRunSteps.h"

#include "asm/wyx/CAsm24.h"
#include "asm/wyx/WyxPass1.h"
#include "asm/wyx/WyxPass2.h"
#include "asm/wyx/WyxPreprocessor.h"

namespace qor {

void WyxRunSteps::Preprocess(const std::string& fileName) {
    a_.Preprocessor().Preprocess(fileName);
}

void WyxRunSteps::Pass1Line(int32_t lineIndex) {
    a_.Pass1().Line(lineIndex);
}

void WyxRunSteps::Pass2Line(int32_t lineIndex) {
    a_.Pass2().Line(lineIndex);
}

} // namespace qor
