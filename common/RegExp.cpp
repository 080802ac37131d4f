// RegExp::Compile: the one entry point to the compiler.
#include "common/RegExp.h"
#include "common/RegExpCompiler.h"

#include <cstring>

namespace qor {

RegExp::RegExp() = default;

RegExp::~RegExp() = default;

bool RegExp::Compile(const char* pattern, const char* patternEnd, bool ignoreCase) {
    // The old program goes before anything can fail, so after a false return getProgram gives
    // null, never the previous pattern.
    program_.reset();
    lastError_ = nullptr;
    if (!pattern)
        return false;
    // An end in front of the start is treated like no end at all.
    size_t length =
        patternEnd && patternEnd >= pattern ? static_cast<size_t>(patternEnd - pattern) : std::strlen(pattern);
    rx::CompileResult result = rx::compilePattern(pattern, length, ignoreCase);
    lastError_ = result.error;
    program_ = std::move(result.program);
    return program_ != nullptr;
}

} // namespace qor
