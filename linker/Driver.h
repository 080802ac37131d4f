// The linker's main sequence: parse, open the log, load the start object, the files and the
// libraries, bind, allocate. Its result is the program's exit status: 0 when the link
// succeeded, non-zero when it failed (the messages on standard output say why).
#pragma once
#include "linker/LinkContext.h"

#include <string>
#include <vector>

namespace qor::kyvbind {

// `arguments` holds the program's own path first, as received.
int RunLink(LinkContext& ctx, const std::vector<std::string>& arguments);

int LinkerMain(int argc, const char* const* argv);

} // namespace qor::kyvbind
