// The whole debug-information database as text, one fact a line in a fixed order, so that a
// loaded debug file can be compared with a golden file and read by a developer.
#pragma once
#include "debug/info/DebugInfo.h"

#include <string>

namespace qor {

std::string DumpDebugInfo(const DebugInfo& info);

} // namespace qor
