// Defaults of the C-support preprocessor hooks, for builds without the C-support
// pseudo-instructions: no line is taken over and there is no register tracking to reset. The
// C-support feature replaces this file.
#include "asm/CAsm16.h"

namespace qor {

bool CAsm16::ExpandCSupport(PreprocessStatement&, int32_t, PreprocessScope&)
{
    return false;
}

void CAsm16::ResetRegisterTracking() {}

} // namespace qor
