// Defaults of the Wyx-inclusion and jump-fix preprocessor hooks, for builds without them: a
// $INCWYX line stays for pass 1, which accounts for no
// Wyx image, and no line is replaced by the jump fixer. The Wyx inclusion
// and the jump fixer replace their functions here.
#include "asm/CAsm16.h"

namespace qor {

bool CAsm16::IncludeWyx(const AsmSourceLine&, bool)
{
    return true;
}

void CAsm16::IncludeWyxPass1(const AsmSourceLine&, bool) {}

bool CAsm16::FixJumpLine(const AsmSourceLine&, const PreprocessStatement&)
{
    return false;
}

} // namespace qor
