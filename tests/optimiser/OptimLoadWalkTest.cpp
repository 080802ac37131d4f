// The load analysis that takes the regions one after the other: after lines change, a walk
// started again from the point recorded before the first changed line gives every region the
// same needed registers as a walk of the whole function.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/RegisterUse.h"
#include "platform/MonotonicClock.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

using Needed = std::vector<std::array<bool, 8>>;

const char* const WalkedBody = "\tLI\tR2,1\n"
                               "\tLI\tR5,2\n"
                               "\tCPI\tR4,3\n"
                               "\tJZ\tL2\n"
                               "L1\n"
                               "\tADD\tR3,R4\n"
                               "\tSJMP\tL3\n"
                               "L2\n"
                               "\tLW\tR6,R2\n"
                               "L3\n"
                               "\tADD\tR6,R5\n"
                               "L4\n"
                               "\tLW\tR0,R6\n"
                               "\tXRET\n";

struct LoadWalkCase {
    const char* name;
    const char* line;
    const char* becomes;
    // Some region needs other registers after the change.
    bool changesNeeded;
};

const LoadWalkCase LoadWalkCases[] = {
    {"a load dropped in the first region is missed by the later ones", " LI R2,1", " LI R7,1", true},
    {"a read changed inside a middle region", " ADD R3,R4", " ADD R3,R1", true},
    {"the last region changed", " LW R0,R6", " LW R0,R1", true},
    {"a change that leaves what the walk has seen alone", " CPI R4,3", " CPI R4,4", false},
};

class OptimLoadWalk : public ::testing::TestWithParam<LoadWalkCase> {
protected:
    void Load(const char* body = WalkedBody) {
        options.scope = 0;
        std::vector<std::string> lines = {"\t.dbfunc e f _f fI", "_f"};
        std::istringstream in(body);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        optim.selectedPasses.reset();
        optim.LoadAndAnalyse("f.s", "f", lines);
        ASSERT_EQ(optim.functions.size(), 1u);
        optim.current = optim.functions.front().get();
    }
    int At(const std::string& text) const {
        const std::vector<Line>& lines = optim.current->lines;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text)
                return static_cast<int>(i);
        ADD_FAILURE() << "no line " << text;
        return 0;
    }
    Needed NeededAtEntry() const {
        Needed needed;
        for (const Region& region : optim.current->regions)
            needed.push_back(region.neededAtEntry);
        return needed;
    }

    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_P(OptimLoadWalk, WalkedAgainFromTheChangeAsAWholeWalk) {
    const LoadWalkCase& c = GetParam();
    Load();
    Needed before;
    Needed again;
    {
        const JumpLandingScope scope(optim.jumpLandings);
        optim.loads.Analyse(0);
        before = NeededAtEntry();
        const int changed = At(c.line);
        optim.current->lines[static_cast<size_t>(changed)].text = c.becomes;
        optim.ParseLine(optim.current->lines[static_cast<size_t>(changed)]);
        optim.loads.Analyse(0);
        again = NeededAtEntry();
    }
    // Without a scope every analysis walks the whole function.
    optim.loads.Analyse(0);
    EXPECT_EQ(again, NeededAtEntry());
    EXPECT_EQ(before != again, c.changesNeeded);
}

// Registers read before anything loads them, per region, from the step over each line: pairs count
// both halves, and a call reads its parameters and leaves only the registers it preserves alone.
struct NeededCase {
    const char* name;
    const char* body;
    // Per region, the registers it needs at entry.
    std::vector<RegisterMask> needed;
};

const NeededCase NeededCases[] = {
    {"a pair loaded whole is written whole",
     "\tDLXS\tR4,BP+2\n\tDADD\tR4,R6\n\tLW\tR0,R4\n\tXRET\n",
     {RegisterBit(6) | RegisterBit(7)}},
    {"a pair read whole needs both halves",
     "\tLI\tR4,1\n\tDADD\tR4,R6\n\tLW\tR0,R4\n\tXRET\n",
     {RegisterBit(5) | RegisterBit(6) | RegisterBit(7)}},
    {"a call reads its parameters and writes what it does not preserve",
     "\tLI\tR0,1\n\t$XCALL\t_foo$R0R2$R4R5R6R7\n\tADD\tR0,R1\n\tADD\tR0,R2\n\tADD\tR0,R4\n\tXRET\n",
     {RegisterBit(2) | RegisterBit(4)}},
    {"what one region loaded counts in the next",
     "\tLI\tR4,1\nL1\n\tADD\tR4,R5\n\tLW\tR0,R4\n\tXRET\n",
     {0, RegisterBit(5)}},
};

TEST_F(OptimLoadWalk, EachRegionNeedsWhatItReadsUnloaded) {
    for (const NeededCase& c : NeededCases) {
        SCOPED_TRACE(c.name);
        Load(c.body);
        optim.loads.Analyse(0);
        std::vector<RegisterMask> needed;
        for (const Region& region : optim.current->regions) {
            RegisterMask mask = 0;
            for (int reg = 0; reg < 8; ++reg)
                if (region.neededAtEntry[static_cast<size_t>(reg)])
                    mask |= RegisterBit(reg);
            needed.push_back(mask);
            // No region's entry claims a value when the regions are taken one after the other.
            for (const std::string& entry : region.entryValues)
                EXPECT_EQ(entry, "");
        }
        EXPECT_EQ(needed, c.needed);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OptimLoadWalk, ::testing::ValuesIn(LoadWalkCases),
                         [](const ::testing::TestParamInfo<LoadWalkCase>& info) {
                             return test::CaseName(info.param.name);
                         });

} // namespace
} // namespace qor
