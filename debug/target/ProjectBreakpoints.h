// The Kyv breakpoints as the project file keeps them (file, source line, address; the project's
// loader and saver read and write the "[BREAKPOINTS]" lines) and as target access keeps them.
// The session's breakpoint service hands them across with these two.
#pragma once
#include "debug/target/TargetBreakpointList.h"
#include "project/ProjectServices.h"

#include <vector>

namespace qor {

// Adds one target breakpoint per record (nothing where one exists at that address); an unknown
// line or address becomes none.
void AddProjectBreakpoints(const std::vector<KyvBreakpoint>& records, TargetBreakpointList& breakpoints);

// The records of the breakpoints that came from a source file, in address order; those set in a
// listing have no place in the project file.
std::vector<KyvBreakpoint> ProjectBreakpoints(const TargetBreakpointList& breakpoints);

} // namespace qor
