/*
 * Translates between target numbers and their texts through one table, for the dialog's list and
 * for names typed by a user. Numbers count from 1 and table rows from 0, so both directions shift
 * by one.
 */
#include "programmer/ProgrammingTarget.h"

#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

struct TargetName {
    std::string_view text;
    std::string_view shortName;
};

// Row order must follow the ProgrammingTarget constants: Nand, 10, is read from index 9.
constexpr std::array<TargetName, ProgrammingTarget::Last> Targets = {{
    {"Embedded Flash only", "embedded"},
    {"Firmware into Embedded+Parallel Flash", "embedded+parallel"},
    {"Firmware into Embedded+Serial Flash", "embedded+serial"},
    {"Firmware into Embedded Flash+RAM", "embedded+ram"},
    {"external Parallel Flash", "parallel"},
    {"external Serial Flash", "serial"},
    {"Copy to external RAM", "ram"},
    {"External QSPI Flash", "qspi"},
    {"External MP QSPI Flash", "mpqspi"},
    {"Firmware into NAND Flash", "nand"},
}};

} // namespace

std::string_view ProgrammingTargetText(int target) {
    if (target < 1 || target > ProgrammingTarget::Last)
        return {};
    return Targets[static_cast<size_t>(target - 1)].text;
}

int ParseProgrammingTarget(std::string_view text) {
    for (size_t i = 0; i < Targets.size(); ++i) {
        if (StrEqualNoCase(text, Targets[i].shortName))
            return static_cast<int>(i + 1);
    }
    // Short names ignore case and are tried first. Of the numbers, "7" gives 7, while "0", "07"
    // and "11" give None.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '9')
        return text[0] - '0';
    if (text == "10")
        return ProgrammingTarget::Nand;
    return ProgrammingTarget::None;
}

} // namespace qor
