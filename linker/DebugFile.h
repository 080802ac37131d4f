// The debug file: the debug lines of the linked modules as records of the RodevEviza debug
// format, their offsets turned into final addresses. The IDE's debugger reads it after the
// build's post-link step has appended its line tables.
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

// The debug text with "\n" line ends; malformed lines are logged ('#', log only) and skipped.
std::string DebugFileText(LinkContext& ctx);

// Writes it with CR LF line ends; false after the message when it cannot be written.
bool WriteDebugFile(LinkContext& ctx, const std::string& path);

} // namespace qor::kyvbind
