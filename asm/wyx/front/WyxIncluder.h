// What a Wyx program asks of the assembly that includes it: the symbols a ':' name reaches, and
// the options the including run is under. The Kyv assembler's inclusion answers for a program
// embedded in a Kyv source; a program assembled on its own gets a fixed answer.
#pragma once
#include <cstdint>
#include <string_view>

namespace qor {

class WyxIncluder {
public:
    virtual ~WyxIncluder() = default;

    // The value and the flag word of a symbol of the including program; false when it has none.
    virtual bool LookupIncluderSymbol(std::string_view name, uint32_t* value, uint32_t* flags) const = 0;
    // Whether the including program is assembled relocatable (read while the program runs).
    virtual bool IncluderRelocatable() const = 0;
    // The including run's $WARNING level and object record format, taken before each mode.
    virtual int32_t IncluderWarningLevel() const = 0;
    virtual int32_t IncluderObjectRecordFormat() const = 0;

protected:
    WyxIncluder() = default;
    WyxIncluder(const WyxIncluder&) = default;
    WyxIncluder& operator=(const WyxIncluder&) = default;
};

} // namespace qor
