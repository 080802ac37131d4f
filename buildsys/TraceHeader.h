// trace.h of older installations began with a "#define" or "#undef" line that the trace
// library now makes itself; a program build comments that line out, a single-file build only
// warns. Only the first line is looked at.
#pragma once
#include <string>
#include <vector>

namespace qor {

class BuildLog;

// The path of the trace.h found first in the include folders when its first line is the old
// one; empty otherwise (none found, unreadable, empty, or already current).
std::string FindOldTraceHeader(const std::vector<std::string>& includeFolders);

// Puts "//" in front of the old first line. The file is replaced through a temporary file, so
// its other lines and line ends stay as they were; when it cannot be rewritten the log gets a
// warning and the file is left alone.
void FixTraceHeader(const std::vector<std::string>& includeFolders, BuildLog& log);

} // namespace qor
