// The C run-time routines through which chips without the extended stack instructions run C
// code, as far as their effect is given: each stands in for the instruction it is named after.
// "__XPUSHR0" to "__XPUSHR7", "__XPUSHBP" and "__XPUSHI0" push, "__XPOPR0" to "__XPOPR7" and
// "__XPOPBP" pop, "__UMUL" multiplies R7 by R0 (all entered by LCALL, returning with RET);
// "__XCALL" (entered by LCALL) calls the code named by the program word behind its call and
// returns behind that word; "__XRET" (entered by LJMP with R7 holding the word count plus 1) is
// XRET. Any other routine (the compare and division routines, the function-pointer call) has no
// given effect and is not among them.
#pragma once
#include "tests/support/kyvcore/KyvRun.h"

#include <string>
#include <string_view>

namespace qor::kyv {

bool IsRuntimeRoutine(std::string_view name);

// Runs the routine (IsRuntimeRoutine) as the machine entered it; the program gives the word
// behind an "__XCALL" call. Empty when it ran.
std::string RunRuntimeRoutine(std::string_view name, Machine& machine, const ProgramIf& program);

} // namespace qor::kyv
