// Defaults of the Wyx-inclusion preprocessor hooks, for builds without it: a $INCWYX line
// stays for pass 1, which accounts for no Wyx image. The Wyx inclusion replaces them.
#include "asm/CAsm16.h"

namespace qor {

bool CAsm16::IncludeWyx(const AsmSourceLine&, bool)
{
    return true;
}

void CAsm16::IncludeWyxPass1(const AsmSourceLine&, bool) {}

} // namespace qor
