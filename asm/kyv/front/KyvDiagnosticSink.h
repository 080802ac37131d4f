// Where a part of the Kyv assembler that is not the reporter hands the problems it finds: an
// error, or a warning of a level (the run's warning level decides whether it is shown), each at
// the location of the statement that causes it, which the part is given with the statement. The
// reporter implements it; a test implements it with a list.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <string>
#include <string_view>

namespace qor {

class KyvDiagnosticSink {
public:
    virtual ~KyvDiagnosticSink() = default;

    virtual void Error(const KyvSourceLocation& at, const std::string& message) = 0;
    virtual void Warning(const KyvSourceLocation& at, std::string_view message, int level) = 0;

protected:
    KyvDiagnosticSink() = default;
    KyvDiagnosticSink(const KyvDiagnosticSink&) = default;
    KyvDiagnosticSink& operator=(const KyvDiagnosticSink&) = default;
};

} // namespace qor
