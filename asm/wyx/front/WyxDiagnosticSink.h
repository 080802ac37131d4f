// Where a part of the Wyx assembler that is not the reporter hands the problems it finds: an
// error, or a warning of a level (the including run's warning level decides whether it is
// shown; -1 is a macro-debug note), each at the location of the statement that causes it, which
// the part is given with the statement. The reporter implements it; a test implements it with a
// list.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"

#include <string>

namespace qor {

class WyxDiagnosticSink {
public:
    virtual ~WyxDiagnosticSink() = default;

    virtual void ReportError(const WyxSourceLocation& at, const std::string& message) = 0;
    virtual void ReportWarning(const WyxSourceLocation& at, const std::string& message, int level) = 0;

protected:
    WyxDiagnosticSink() = default;
    WyxDiagnosticSink(const WyxDiagnosticSink&) = default;
    WyxDiagnosticSink& operator=(const WyxDiagnosticSink&) = default;
};

} // namespace qor
