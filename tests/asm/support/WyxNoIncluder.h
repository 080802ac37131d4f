// The including run of a Wyx program tried without an assembler: by default it has no symbols,
// assembles absolute and runs at the default $WARNING level and record format; a test sets what
// its case needs.
#pragma once
#include "asm/wyx/front/WyxIncluder.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace qor {

class WyxNoIncluder : public WyxIncluder {
public:
    bool LookupIncluderSymbol(std::string_view name, uint32_t* value, uint32_t* flags) const override {
        const auto it = symbols.find(std::string(name));
        if (it == symbols.end())
            return false;
        if (value)
            *value = it->second.first;
        if (flags)
            *flags = it->second.second;
        return true;
    }
    bool IncluderRelocatable() const override { return relocatable; }
    int32_t IncluderWarningLevel() const override { return warningLevel; }
    int32_t IncluderObjectRecordFormat() const override { return recordFormat; }

    // The including program's symbols: value and flag word by name.
    std::map<std::string, std::pair<uint32_t, uint32_t>> symbols;
    bool relocatable = false;
    int32_t warningLevel = 3;
    int32_t recordFormat = 0;
};

} // namespace qor
