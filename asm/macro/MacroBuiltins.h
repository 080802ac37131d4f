// The built-in values of the macro language that do not depend on the assembler: the date
// and time of the substitution (from a clock that tests replace), the program version, and
// file names as string literals. The assemblers pick their own set of names around these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct MacroDateTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Local time for %__datetime.
class MacroClock {
public:
    virtual ~MacroClock() = default;
    // False when the local time cannot be had.
    virtual bool Now(MacroDateTime& now) const = 0;
};

// The machine's clock converted to local time.
class SystemMacroClock : public MacroClock {
public:
    bool Now(MacroDateTime& now) const override;
};

// The file version a.b.c of the program.
struct ProgramVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};

// This build's version.
ProgramVersion BuildProgramVersion();

// "((year,month,day),(hour,minute,second))"; ((0,0,0),(-1,-1,-1)) when the clock fails.
std::string MacroDateTimeValue(const MacroClock& clock);
// "(" major "," two hex digits of minor * 16 + patch ")", low bytes only: 2.10.4 gives (2,A4).
std::string MacroVersionValue(const ProgramVersion& version);
// The name between single quotes with every backslash doubled, before the lexer sees it.
std::string MacroFileNameLiteral(std::string_view name);

} // namespace qor
