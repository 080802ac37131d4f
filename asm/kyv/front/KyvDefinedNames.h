// Whether a name is defined, as $IFDEF and $IFNDEF ask: a symbol of the run (looked up without
// marking an external referenced; an EQU text read on the way reports at the location of the
// statement that asks) or a macro variable visible in the scope.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <string_view>

namespace qor {

class PreprocessScope;

class KyvDefinedNames {
public:
    virtual ~KyvDefinedNames() = default;

    virtual bool IsDefined(const KyvSourceLocation& at, std::string_view name, PreprocessScope& scope) = 0;

protected:
    KyvDefinedNames() = default;
    KyvDefinedNames(const KyvDefinedNames&) = default;
    KyvDefinedNames& operator=(const KyvDefinedNames&) = default;
};

} // namespace qor
