// Built-in values shared by both assemblers.
#include "asm/macro/MacroBuiltins.h"

#include "common/BuildVersion.h"
#include "common/Numbers.h"

#include <ctime>

namespace qor {

// Turns a clock reading, version numbers and file names into macro-language text. The clock comes
// in through its interface, so the formatter sees only success or failure, and local time is
// stored only once both library calls succeed.
bool SystemMacroClock::Now(MacroDateTime& now) const {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (seconds == static_cast<std::time_t>(-1) || !localtime_r(&seconds, &local))
        return false;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    now.second = local.tm_sec;
    return true;
}

ProgramVersion BuildProgramVersion() {
    return ProgramVersion{QORLAN_VERSION_MAJOR, QORLAN_VERSION_MINOR, QORLAN_VERSION_PATCH};
}

std::string MacroDateTimeValue(const MacroClock& clock) {
    MacroDateTime now;
    // Replaces all six fields, whatever a failing clock left in them.
    if (!clock.Now(now))
        now = MacroDateTime{0, 0, 0, -1, -1, -1};
    return "((" + IntToString(now.year) + "," + IntToString(now.month) + "," + IntToString(now.day) + "),(" +
           IntToString(now.hour) + "," + IntToString(now.minute) + "," + IntToString(now.second) + "))";
}

std::string MacroVersionValue(const ProgramVersion& version) {
    // A patch above 15 carries into the minor digit: 2.1.20 gives 16 + 20 = 36, hex 24, as 2.2.4
    // does.
    const uint32_t low = ((version.minor & 0xFF) * 16 + (version.patch & 0xFF)) & 0xFF;
    return "(" + IntToString(static_cast<int32_t>(version.major & 0xFF)) + "," + HexString2(low) + ")";
}

std::string MacroFileNameLiteral(std::string_view name) {
    std::string text = "'";
    for (char c : name) {
        text += c;
        if (c == '\\')
            text += '\\';
    }
    return text + "'";
}

} // namespace qor
