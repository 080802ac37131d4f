/*
 * Forwards each step of a run to the preprocessor, pass 1 or pass 2, and adds no work of its own.
 */
#include "asm/wyx/WyxRunSteps.h"

#include "asm/wyx/passes/WyxPass1.h"
#include "asm/wyx/passes/WyxPass2.h"
#include "asm/wyx/passes/WyxPreprocessor.h"

namespace qor {

void WyxRunSteps::Preprocess(const std::string& fileName) {
    preprocessor_.Preprocess(fileName);
}

void WyxRunSteps::Pass1Line(int32_t lineIndex) {
    pass1_.Line(lineIndex);
}

void WyxRunSteps::Pass2Line(int32_t lineIndex) {
    pass2_.Line(lineIndex);
}

} // namespace qor
