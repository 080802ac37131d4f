// RegExp: the owner of one compiled regular expression. Compile turns a pattern into a
// RegExpProgram; RegExpResult then runs the program over texts. Used by the build-output parser,
// find in files, the image importer and the table helpers, and exported to other programs.
#pragma once
#include "common/Export.h"
#include "common/RegExpProgram.h"

#include <memory>

namespace qor {

class QOR_EXPORT RegExp {
public:
    RegExp();
    ~RegExp();
    RegExp(const RegExp&) = delete;
    RegExp& operator=(const RegExp&) = delete;

    // Compiles pattern up to patternEnd (null: up to its terminating zero, else the pattern may
    // hold zero bytes). Drops the old program first; true when a new one was made. A null
    // pattern gives false without an error text.
    bool Compile(const char* pattern, const char* patternEnd = nullptr, bool ignoreCase = false);

    const RegExpProgram* getProgram() const { return program_.get(); }
    // The error text of the last compilation; null after success.
    const char* getLastError() const { return lastError_; }

private:
    std::unique_ptr<RegExpProgram> program_;
    const char* lastError_ = nullptr;
};

} // namespace qor
