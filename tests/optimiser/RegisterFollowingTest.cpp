// The register following where jumps join the walk, on functions built by hand with the services
// alone: what the lines between a jump and the line it lands on write is no longer known there,
// and nothing is known when the jump comes from another region or may land on any line of this
// one ("$+9" past the function's end). Unknown values are compared as "?" whatever their number.
#include "optimiser/RegisterFollowing.h"
#include "tests/optimiser/support/ServiceRig.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace qor {
namespace {

struct JoinCase {
    const char* name;
    std::vector<std::string> lines;
    // The walk runs from the first line through this one.
    int target;
    // The table after the target line: the entries that are not empty.
    const char* table;
};

const char* const AllUnknown = "R0=? R1=? R2=? R3=? R4=? R5=? R6=? R7=?";

const JoinCase JoinCases[] = {
    {"a forward jump inside the region forgets what the skipped lines write",
     {"L1", "\tLI\tR4,5", "\tLI\tR5,1", "\tJZ\tXL2", "\tLI\tR5,2", "XL2", "\tXRET"},
     5,
     "R4=5 R5=?"},
    {"a jump to another label forgets nothing",
     {"L1", "\tLI\tR4,5", "\tJZ\tXL3", "\tLI\tR5,2", "XL2", "\tLI\tR6,1", "XL3", "\tXRET"},
     4,
     "R4=5 R5=2"},
    {"a jump from another region forgets everything",
     {"L1", "\tLI\tR4,5", "\tJZ\tXL2", "L3", "\tLI\tR5,1", "XL2", "\tXRET"},
     5,
     AllUnknown},
    {"a later jump of the region that may land anywhere forgets everything",
     {"L1", "\tLI\tR4,5", "\tLI\tR5,2", "\tJZ\t$+9", "\tXRET"},
     2,
     "R0=? R1=? R2=? R3=? R4=? R5=2 R6=? R7=?"},
    {"a jump of another region that may land anywhere forgets nothing here",
     {"L1", "\tLI\tR4,5", "\tLI\tR5,2", "L2", "\tJZ\t$+9", "\tXRET"},
     2,
     "R4=5 R5=2"},
};

void PrintTo(const JoinCase& c, std::ostream* out) {
    *out << c.name;
}

std::string ValuesWithoutUnknownNumbers(const RegisterTable& table) {
    static const std::regex unknown("\\?[0-9]+");
    std::string text;
    for (size_t reg = 0; reg < table.size(); ++reg) {
        if (table[reg].empty())
            continue;
        const std::string value = table[reg].substr(0, table[reg].find(':'));
        text += std::string(text.empty() ? "" : " ") + "R" + std::to_string(reg) + "=" +
                std::regex_replace(value, unknown, "?");
    }
    return text;
}

class RegisterFollowingJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(RegisterFollowingJoin, TableAfterTheLine) {
    const JoinCase& c = GetParam();
    ServiceRig rig(c.lines);
    rig.regions.Refresh();
    rig.following.StartRegionValues(0);
    for (int index = 0; index <= c.target; ++index)
        rig.following.FollowLine(index, nullptr, 0);
    EXPECT_EQ(ValuesWithoutUnknownNumbers(rig.values.registers), c.table);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegisterFollowingJoin, ::testing::ValuesIn(JoinCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) {
                             return test::CaseName(info.param.name);
                         });

} // namespace
} // namespace qor
