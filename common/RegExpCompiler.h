// The pattern compiler and the search hints it leaves in a program. Not exported: callers use
// RegExp::Compile.
#pragma once
#include "common/RegExpProgram.h"

#include <cstddef>
#include <memory>

namespace qor::rx {

struct CompileResult {
    std::unique_ptr<RegExpProgram> program;
    const char* error = nullptr;
};

CompileResult compilePattern(const char* pattern, size_t length, bool ignoreCase);

// Start text, start class, anchoring and must text of a freshly emitted program. A pattern
// with back references never gets the anchoredPlus skip: a later start inside the run can give
// the group a different text.
void setSearchHints(RegExpProgram& program, bool sawBackReference);

} // namespace qor::rx
