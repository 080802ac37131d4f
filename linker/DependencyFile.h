// The dependency file: per linked module, who refers to each of its symbols, and which of its
// symbols nobody uses together with the code that only they need (what could go).
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

// The dependency text with "\n" line ends.
std::string DependencyFileText(const LinkContext& ctx);

// Writes it with CR LF line ends; false after the message when it cannot be written.
bool WriteDependencyFile(LinkContext& ctx, const std::string& path);

} // namespace qor::kyvbind
