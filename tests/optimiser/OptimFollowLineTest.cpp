// Register following line by line: a seed table, a few lines of a function walked with
// FollowLine, and the result and table after the line looked at. Unknown values are compared as
// "?" whatever their number.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

// One row is one walk: the seed fills the register table, the body becomes a function, and the
// result and table are compared after the target line. The members with defaults come last, so a
// row names them only when it departs from a plain walk.
struct FollowLineCase {
    const char* name;
    // "R4=5:;R5=?:" entries set before the walk.
    const char* seed;
    // Function body; the walk runs from its first line to line `target` (0-based).
    const char* body;
    // Counts body lines only. The test adds 1, because the function's own label "_f" stands before
    // the body.
    int target;
    // What FollowLine returns for the target line: 8 when the line is redundant, a register number
    // when that register already holds the value, -1 when nothing is offered. After "LI R5,5", the
    // line "LI R4,5" gives 5.
    int expected;
    // The table after the target line, entries that are not empty, "?n" written "?".
    const char* table;
    // The suggested opcode when a register is offered.
    const char* suggestion = "";
    // Passed to FollowLine for each line walked, not just the target. In mode 1, "ADI R1,2" on
    // R1=5 leaves R1 unknown.
    int mode = 0;
    bool targetProtected = false;
    // Goes into the options before the load. With 0, a store to BP+2 drops all aliases of
    // R4=5:_a;*BP+3; and with 1 both stay, since neither can be the stored slot.
    int byContent = 0;
};

// clang-format off
const FollowLineCase FollowLineCases[] = {
    {"second LI of a value is redundant", "", "LI R4,5\nLI R4,5", 1, 8, "R4=5:", ""},
    {"LI of a value another register holds", "", "LI R5,5\nLI R4,5", 1, 5, "R4=5: R5=5:", "LW"},
    {"protected LI is never redundant", "", "LI R4,5\nLI R4,5", 1, -1, "R4=5:", "", 0, true},
    {"ADI 0 before JC keeps the carry", "R1=3:", "ADI R1,0\nJC L2\nL2\nXRET", 0, -1, "R1=3:"},
    {"ADI 0 before a label is redundant", "R1=3:", "ADI R1,0\nL2\nLI R4,1\nXRET", 0, 8, "R1=3:"},
    {"$+3 target makes all unknown", "", "LI R4,5\nJZ $+3\nLI R5,1\nXRET", 1, -1,
     "R0=?: R1=?: R2=?: R3=?: R4=?: R5=?: R6=?: R7=?:"},
    {"$+2 target forgets what the next line writes", "", "LI R4,5\nLI R5,6\nJZ $+2\nLI R4,7", 2, -1,
     "R4=?: R5=6:"},
    {"$+2 landing forgets the skipped line", "", "LI R4,5\nLI R5,6\nJZ $+2\nLI R4,7\nLI R6,1", 4, -1,
     "R4=?: R5=6: R6=1:"},
    {"LIW leaves its register unknown", "R4=5:", "LIW R4,7", 0, -1, "R4=?:"},
    {"UMUL puts the product in R7 and offers nothing", "R0=3*3:", "LI R7,3\nLI R4,3\nUMUL R4", 2, -1,
     "R0=3*3: R4=3: R7=3*3:"},
    {"$IMUL puts the product in R7", "R4=2:", "$IMUL R4,10", 0, -1, "R4=2: R7=2*10:"},
    {"DP1H outside Cxxx is 0", "", "LW R2,DP1H", 0, -1, "R2=0:"},
    {"STX drops every alias", "R1=7:;R3=?9:;R4=5:_a;", "STX R1,DP0+R3", 0, -1, "R1=7:?; R3=?: R4=5:"},
    // The pointer in R3 may hold _a.
    {"STX by content still drops every alias", "R1=7:;R3=?9:;R4=5:_a;", "STX R1,DP0+R3", 0, -1,
     "R1=7:?; R3=?: R4=5:", "", 0, false, 1},
    {"STX drops every alias in mode 1 too", "R1=7:;R3=?9:;R4=5:_a;", "STX R1,DP0+R3", 0, -1,
     "R1=7:?; R3=?: R4=5:", "", 1, false, 1},
    {"a frame store drops every alias", "R1=7:;R4=5:_a;*BP+3;", "STXS R1,BP+2", 0, -1, "R1=7:*BP+2; R4=5:",
     ""},
    // A cell reached through a pointer nobody can name may be the stored slot.
    {"a frame store by content keeps statics and other slots", "R1=7:;R4=5:_a;*BP+3;?9+1;*BP+2;",
     "STXS R1,BP+2", 0, -1, "R1=7:*BP+2; R4=5:_a;*BP+3;", "", 0, false, 1},
    {"store of a value the cell holds is redundant", "R1=7:*BP+2;", "STXS R1,BP+2", 0, 8, "R1=7:*BP+2;"},
    {"protected LX loads an unknown", "R5=5:*BP+2;", "LX R4,BP+2", 0, -1, "R4=?: R5=5:*BP+2;", "", 0, true},
    {"LX of a cell another register holds", "", "LX R4,BP+2\nLX R5,DP0+BP+2", 1, 4, "R4=?:*BP+2; R5=?:*BP+2;"},
    {"LX of a byte half", "R4=5:", "LX R4L,BP+2", 0, -1, "R4=?:"},
    {"mode 1 forgets ANI's register", "R1=5:", "ANI R1,15", 0, -1, "R1=?:", "", 1},
    {"mode 1 forgets ADI of a number", "R1=5:", "ADI R1,2", 0, -1, "R1=?:", "", 1},
    {"XCALL keeps only unknown R0 and R1", "R2=1:;R4=2:", "XCALL _f", 0, -1, "R0=?: R1=?:"},
    {"$XCALL keeps the preserved registers", "R0=1:;R1=5:;R2=6:;R3=7:_a;", "$XCALL _f$R7$R1R3", 0, -1,
     "R0=?: R1=5: R3=7:"},
    {"a comparison helper keeps registers and aliases", "R4=5:_x;", "LCALL __SCMPLT", 0, -1, "R4=5:_x;"},
    {"an unknown routine forgets everything", "R4=5:_x;", "LCALL __div16", 0, -1,
     "R0=?: R1=?: R2=?: R3=?: R4=?: R5=?: R6=?: R7=?:"},
    {"a routine with register sets keeps what it preserves", "R4=5:_x;;R5=6:", "LCALL _f$R4$R5", 0, -1,
     "R0=?: R1=?: R2=?: R3=?: R4=?: R5=6: R6=?: R7=?:"},
    {"join at an X label", "", "LI R4,5\nJZ XL1\nLI R4,6\nXL1\nLI R5,1", 4, -1, "R4=?: R5=1:"},
    {"loop back to an X label", "", "LI R4,5\nXL1\nADI R4,1\nJNZ XL1", 2, -1, "R4=?+1:"},
    {"backward jump to an X label", "", "LI R4,5\nXL1\nLI R5,2\nJNZ XL1", 3, -1, "R4=5: R5=?:"},
    {"POP takes the pushed value", "", "LI R4,5\nPUSH R4\nPOP R5", 2, -1, "R4=5: R5=5:"},
    {"a quad push hides the pushed value", "", "LI R4,5\nPUSH R4\nQPUSH R0\nPOP R5", 3, -1, "R4=5: R5=?:"},
    {"CPI of a value a register holds", "R5=7:", "CPI R4,7", 0, 5, "R5=7:", "CMP"},
    {"ADI of an immediate a register holds", "R1=?1:;R2=300:", "ADI R1,300", 0, 2, "R1=?+300: R2=300:", "ADD"},
    {"ADI of a value another register holds", "R1=?1:;R2=?1+1:", "ADI R1,1", 0, -1, "R1=?+1: R2=?+1:"},
    {"ADI of a symbol keeps its sum", "R1=?1:", "ADI R1,_x+2", 0, -1, "R1=?+_x+2:"},
    {"a difference of a sum keeps its brackets", "R4=?1:;R5=?2+1:;R6=?1-?2+1:", "SUB R4,R5", 0, -1,
     "R4=?-(?+1): R5=?+1: R6=?-?+1:"},
    {"a sum of numbers is its number", "R4=0+2:;R5=0+2:", "SUB R4,R5", 0, -1, "R4=2-2: R5=0+2:"},
    {"an AND of a sum keeps its brackets", "R4=?1+1:", "ANI R4,6", 0, -1, "R4=(?+1)&6:"},
    {"DJNZ falls through with zero", "", "LI R4,3\nL1\nDJNZ R4,L1", 2, -1, "R4=0:"},
    {"an indirect store drops the aliases", "R4=5:_a;", "STWI R5,R1", 0, -1, "R4=5:"},
    {"a post-increment forgets the pointer", "R1=_p:;R4=5:", "LWI R4,R1++", 0, -1, "R1=?: R4=?:"},
    {"a pair load forgets both registers", "R4=1:;R5=2:;R6=3:", "DLI DR4,0x12345678", 0, -1,
     "R4=?: R5=?: R6=3:"},
    {"CLRW of a cell drops the aliases", "R4=5:_x;", "CLRW _x", 0, -1, "R4=5:"},
    {"$LWBPADI of the slot held", "R4=*BP+2:", "$LWBPADI R4,2", 0, 8, "R4=*BP+2:"},
    {"protected $LWBPADI", "R4=*BP+2:", "$LWBPADI R4,2", 0, -1, "R4=*BP+2:", "", 0, true},
    {"LW copies a register", "R5=_a:_b;", "LW R4,R5", 0, -1, "R4=_a:_b; R5=_a:_b;"},
    {"LW of equal entries is redundant", "R4=?3:;R5=?3:", "LW R4,R5", 0, 8, "R4=?: R5=?:"},
    {"XPOP BP forgets the frame", "R4=*BP+2:;R5=5:_a;", "XPOP BP", 0, -1, "R4=?: R5=5:"},
    {"an unknown instruction forgets everything", "R4=5:", "FOO R4", 0, -1,
     "R0=?: R1=?: R2=?: R3=?: R4=?: R5=?: R6=?: R7=?:"},
};
// clang-format on

void PrintTo(const FollowLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Unknown values carry running numbers, so "?12+1:" is reduced to "?+1:" before comparing. This
// also hides whether two registers share one unknown: "?3:" in both R4 and R5 prints like two
// different ones. Where that matters, the case has to show it through the result, as "LW of equal
// entries" does with 8.
std::string TableWithoutUnknownNumbers(const RegisterTable& table) {
    static const std::regex unknown("\\?[0-9]+");
    std::string text;
    // Empty entries are skipped, so a register missing from the expected text is one the table
    // claims nothing about, which differs from a register listed as "?".
    for (size_t reg = 0; reg < table.size(); ++reg)
        if (!table[reg].empty())
            text += std::string(text.empty() ? "" : " ") + "R" + std::to_string(reg) + "=" +
                    std::regex_replace(table[reg], unknown, "?");
    return text;
}

// Members are built in declaration order, and each is handed the ones above it: the log takes the
// clock, the reports take the log and the flag, the optimiser takes options and reports. Keep that
// order. Each case gets a fresh fixture, so no table carries over.
class OptimFollowLine : public ::testing::TestWithParam<FollowLineCase> {
protected:
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_P(OptimFollowLine, ResultAndTableAfter) {
    const FollowLineCase& c = GetParam();
    options.byContent = c.byContent;
    std::vector<std::string> lines = {"\t.dbfunc e f _f fI", "_f"};
    std::istringstream body(c.body);
    for (std::string line; std::getline(body, line);) {
        const size_t blank = line.find(' ');
        // Bodies are written without tabs, so labels must be told from instructions. A line with
        // no blank and no comma that starts with L or X is a label, such as "L2" or "XL1". XRET
        // fits that pattern too and is excluded by name; another instruction without operands
        // starting with L or X would need the same.
        const bool label = line.find(' ') == std::string::npos && line.find(',') == std::string::npos &&
                           line != "XRET" && (line.starts_with('L') || line.starts_with('X'));
        // Only the first blank becomes a tab: "LI R4,5" turns into an indented "LI", a tab and
        // "R4,5". Labels stay in the first column.
        lines.push_back(label ? line
                              : "\t" + line.substr(0, blank) +
                                    (blank == std::string::npos ? "" : "\t" + line.substr(blank + 1)));
    }
    // Added even when the body has its own XRET, so bodies that stop at the target still end in a
    // return.
    lines.push_back("\tXRET");
    // The model as split: the load phase's steps would tidy what these tests look at.
    optim.selectedPasses.reset();
    optim.LoadAndAnalyse("f.s", "f", lines);
    // Must stop the test here, since front() below needs a function to exist.
    ASSERT_EQ(optim.functions.size(), 1u);
    // FollowLine is given only a line index; the function it belongs to comes from here.
    optim.current = optim.functions.front().get();
    // For "LI R4,5" twice with target 1, this is 2: index 0 is "_f" and the second LI is at 2.
    const int target = c.target + 1;
    // Marks the target alone; the lines before it are walked with the protection the load gave
    // them.
    optim.current->lines[static_cast<size_t>(target)].isProtected = c.targetProtected;
    std::istringstream seed(c.seed);
    int reg = 0;
    for (std::string entry; std::getline(seed, entry, ';');) {
        // A doubled ";" as in "R4=5:_x;;R5=6:" yields an empty piece, which would otherwise add a
        // stray ";" to R4.
        if (entry.empty())
            continue;
        // An entry "R4=5:_a" seeds "5:_a;": the ";" that separates seeds ends the alias. An
        // entry without "Rn=" is one more alias of the register before it.
        if (entry.size() < 3 || entry[0] != 'R' || entry[2] != '=') {
            // getline took the ";" away, so it is put back. "R4=5:_a;*BP+3;" arrives as two pieces
            // and ends up whole in R4.
            optim.values.registers[static_cast<size_t>(reg)] += entry + ";";
            continue;
        }
        reg = entry[1] - '0';
        std::string value = entry.substr(3);
        // A value ending in ":" has no alias and stays as it is; "5:_a" needs its closing ";"
        // back.
        if (value.back() != ':')
            value += ";";
        optim.values.registers[static_cast<size_t>(reg)] = value;
    }
    // No case expects -2, so it cannot pass for a real result.
    int result = -2;
    int suggestion = OpNone;
    // The walk starts at the label "_f" and includes the target. Nothing here clears the table
    // between lines, so a join is FollowLine's own work: R4=5 from the jump and R4=6 from above
    // must meet as "?" at XL1. The suggestion is reset each time so that an earlier line's offer
    // is not taken for the target's.
    for (int index = 0; index <= target; ++index) {
        suggestion = OpNone;
        result = optim.following.FollowLine(index, &suggestion, c.mode);
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(TableWithoutUnknownNumbers(optim.values.registers), c.table);
    // A row without a suggestion leaves the opcode unchecked, even if it expects a register.
    if (*c.suggestion) {
        EXPECT_EQ(OpcodeMnemonic(suggestion), c.suggestion);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "$+3 target" becomes "__3_target", so two case names must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, OptimFollowLine, ::testing::ValuesIn(FollowLineCases), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (const char* at = info.param.name; *at; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    return name;
});

TEST(OptimFollowLineFrame, LxSetsTheFrameOffsetOnce) {
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
    optim.LoadAndAnalyse("f.s", "f", {"\t.dbfunc e f _f fI", "_f", "\tLX\tR4,BP-2+6", "\tLXS\tR5,BP+_x", "\tXRET"});
    optim.current = optim.functions.front().get();
    // Index 0 is the label, 1 and 2 are the two loads, and the walk stops before XRET. No
    // suggestion is wanted, so a null pointer is passed.
    for (int index = 0; index < 3; ++index)
        optim.following.FollowLine(index, nullptr, 0);
    // The offset is the evaluated sum without BP: -2+6 gives 4.
    EXPECT_EQ(optim.current->lines[1].attribute, 4);
    // A slot that does not evaluate counts as 1.
    EXPECT_EQ(optim.current->lines[2].attribute, 1);
}

} // namespace
} // namespace qor
