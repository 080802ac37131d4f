// Defaults of the TRACE preprocessor hooks, for builds without TRACE statements: no line is
// taken over. The TRACE feature replaces this file.
#include "asm/CAsm16.h"

namespace qor {

void CAsm16::HandleTraceMarkers(PreprocessStatement&, int32_t) {}

bool CAsm16::ExpandTrace(PreprocessStatement&, int32_t, PreprocessScope&)
{
    return false;
}

} // namespace qor
