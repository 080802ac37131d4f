// Default of the jump-fix preprocessor hook, for builds without the jump fixer: no line is
// replaced. (The Wyx inclusion's hooks are in Asm16WyxInclusion.cpp.)
#include "asm/CAsm16.h"

namespace qor {

bool CAsm16::FixJumpLine(const AsmSourceLine&, const PreprocessStatement&)
{
    return false;
}

} // namespace qor
