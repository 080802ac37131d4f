// Defaults of the LFUNC preprocessor hooks, for builds without LFUNC call wrappers: an LFUNC
// is opened and closed by the function bookkeeping, but no register use is recorded and no
// wrapper is built. The wrapper feature replaces this file; its BuildLfuncWrappers also builds
// the per-class variants of a generic-target assembly.
#include "asm/CAsm16.h"

namespace qor {

void CAsm16::DeclareLfunc(const PreprocessStatement&, const AsmSourceLine&) {}

void CAsm16::RecordLfuncRegisterUse(const PreprocessStatement&) {}

void CAsm16::CheckLfuncRegisterSaves() {}

void CAsm16::BuildLfuncWrappers() {}

} // namespace qor
