// The including run of a Wyx program tried without an assembler: it has no symbols, assembles
// absolute and runs at the default $WARNING level and record format.
#pragma once
#include "asm/wyx/front/WyxIncluder.h"

namespace qor {

class WyxNoIncluder : public WyxIncluder {
public:
    bool LookupIncluderSymbol(std::string_view, uint32_t*, uint32_t*) const override { return false; }
    bool IncluderRelocatable() const override { return false; }
    int32_t IncluderWarningLevel() const override { return 3; }
    int32_t IncluderObjectRecordFormat() const override { return 0; }
};

} // namespace qor
