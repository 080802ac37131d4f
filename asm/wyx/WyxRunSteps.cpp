#include "asm/wyx/WyxRunSteps.h"

#include "asm/wyx/CAsm24.h"

namespace qor {

void WyxRunSteps::Preprocess(const std::string& fileName) {
    a_.Preprocess(fileName);
}

void WyxRunSteps::Pass1Line(int32_t lineIndex) {
    a_.Pass1Line(lineIndex);
}

void WyxRunSteps::Pass2Line(int32_t lineIndex) {
    a_.Pass2Line(lineIndex);
}

} // namespace qor
