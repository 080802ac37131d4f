// The Wyx breakpoints as the project file's "[WYXBREAKPOINTS]" section keeps them: per
// breakpoint the program name, its files, the address, the source line and the listing line
// (the project's reader and writer make the text; WyxBreakpoint's `line` is the source line and
// its last number the listing line). The frame's breakpoint service hands them to and from the
// store with these two. The saved core word is never kept: it is read when a breakpoint is armed.
#pragma once
#include "project/ProjectServices.h"

#include <string>
#include <vector>

namespace qor::wyx {

class WyxBreakpointStore;

// Adds the record's breakpoint to its program. False for a program the store does not know
// (dropped without a word, as its program is gone) and for a record with a missing or invalid
// number, which is skipped with the reason in `message`.
bool AddProjectWyxBreakpoint(WyxBreakpointStore& store, const qor::WyxBreakpoint& record, std::string& message);

// The records of every breakpoint, programs in list order and breakpoints in address order.
std::vector<qor::WyxBreakpoint> ProjectWyxBreakpoints(const WyxBreakpointStore& store);

} // namespace qor::wyx
