// The liveness walks on functions built by hand, without a file around them: whether a register's
// value is read later along jumps, switch tables, conditional jumps and returns, and where the
// walk cannot follow the flow and must answer "needed".
#include "optimiser/Liveness.h"

#include "tests/optimiser/support/ServiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace qor {
namespace {

struct NeededCase {
    const char* name;
    std::vector<std::string> lines;
    // The line asked at and the register asked about.
    const char* at;
    int reg;
    bool needed;
    std::vector<std::string> tables = {};
    int returnKind = 1;
};

TEST(Liveness, RegisterNeededAlongTheFlow) {
    const std::vector<NeededCase> cases = {
        {"read behind an unconditional jump",
         {"\tLI\tR4,1", "\tSJMP\tL2", "L1", "\tLW\tR0,R5", "L2", "\tLW\tR0,R4", "\tXRET"},
         " SJMP L2",
         4,
         true},
        {"read only on code the jump passes over",
         {"\tLI\tR5,1", "\tSJMP\tL2", "L1", "\tLW\tR0,R5", "L2", "\tLW\tR0,R4", "\tXRET"},
         " SJMP L2",
         5,
         false},
        {"loaded again at the jump's target before any read",
         {"\tLI\tR4,1", "\tSJMP\tL2", "L2", "\tLI\tR4,3", "\tLW\tR0,R4", "\tXRET"},
         " SJMP L2",
         4,
         false},
        {"read at the target of a conditional jump only",
         {"\tLI\tR5,1", "\tCMP\tR1,R2", "\tJZ\tL2", "\tLI\tR5,0", "\tXRET", "L2", "\tLW\tR0,R5", "\tXRET"},
         " CMP R1,R2",
         5,
         true},
        {"read on the fall-through of a conditional jump only",
         {"\tLI\tR5,1", "\tCMP\tR1,R2", "\tJZ\tL2", "\tLW\tR0,R5", "\tXRET", "L2", "\tXRET"},
         " CMP R1,R2",
         5,
         true},
        {"a jump to a label no line defines", {"\tLI\tR4,1", "\tSJMP\tL7", "\tXRET"}, " SJMP L7", 4, true},
        {"a jump to a \"$\" target", {"\tLI\tR4,1", "\tSJMP\t$+2", "\tXRET"}, " SJMP $+2", 4, true},
        {"read in one case of a switch",
         {"\tLI\tR5,7", "\tLI\tR4,L10", "\tRJMP\tR4", "L3", "\tXRET", "L4", "\tLW\tR0,R5", "\tXRET"},
         " LI R4,L10",
         5,
         true,
         {"START L10", "L3", "L4"}},
        {"read in no case of a switch",
         {"\tLI\tR5,7", "\tLI\tR4,L10", "\tRJMP\tR4", "L3", "\tXRET", "L4", "\tXRET"},
         " LI R4,L10",
         5,
         false,
         {"START L10", "L3", "L4"}},
        {"a switch whose table is not known",
         {"\tLI\tR5,7", "\tLI\tR4,L10", "\tRJMP\tR4", "L3", "\tXRET"},
         " LI R4,L10",
         5,
         true},
        {"the second return word of a long function", {"\tLI\tR1,1", "\tXRET"}, " XRET", 1, true, {}, 2},
        {"the second return word of an int function", {"\tLI\tR1,1", "\tXRET"}, " XRET", 1, false, {}, 1},
    };
    for (const NeededCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRig rig(c.lines, c.tables);
        rig.function.returnKind = c.returnKind;
        const int at = rig.At(c.at);
        ASSERT_GE(at, 0);
        EXPECT_EQ(rig.liveness.IsRegisterNeeded(at, c.reg, false), c.needed);
    }
}

TEST(Liveness, WaitingFrameBaseLoadWritesR3) {
    // The R3 read counts only until a load of the frame base waits in front of it.
    ServiceRig rig({"\tLI\tR3,1", "\tLI\tR4,2", "\tLW\tR0,R3", "\tLW\tR1,R4", "\tXRET"});
    const int at = rig.At(" LW R0,R3");
    ASSERT_GE(at, 0);
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(at, 3, false));
    rig.frameBaseLoadsWaiting.assign(rig.function.lines.size(), 0);
    rig.frameBaseLoadsWaiting[static_cast<size_t>(at)] = 1;
    EXPECT_FALSE(rig.liveness.IsRegisterNeeded(at, 3, false));
    // Another register is not concerned.
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(at, 4, false));
}

TEST(Liveness, AnswersFollowLinesInsertedBetweenQueries) {
    // The walk reads the lines as they stand: a load inserted in front of the read ends it.
    ServiceRig rig({"\tLI\tR4,1", "\tSJMP\tL2", "L2", "\tLW\tR0,R4", "\tXRET"});
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(1, 4, false));
    int at = rig.At(" LW R0,R4");
    ASSERT_GE(at, 0);
    rig.edits.InsertInstruction(at, rig.function.lines[0].opcode, "R4", "5", false);
    EXPECT_FALSE(rig.liveness.IsRegisterNeeded(1, 4, false));
}

TEST(Liveness, TellsTheLowestLineItsWalksRead) {
    // A walk reads on from where it is asked and from the label lines it jumps to; lines
    // inserted in front of any lower line could not have changed its answer.
    ServiceRig rig({"\tLI\tR4,1", "L1", "\tLW\tR0,R5", "\tCPI\tR0,1", "\tJZ\tL1", "\tLW\tR0,R4", "\tSJMP\tL1"});
    const int label = rig.At("L1");
    const int compare = rig.At(" CPI R0,1");
    const int read = rig.At(" LW R0,R4");
    const int back = rig.At(" SJMP L1");
    ASSERT_GE(std::min({label, compare, read, back}), 0);
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), std::numeric_limits<int>::max());
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(read, 4, false));
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), read);
    // The conditional jump back takes the walk to the label's line.
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(compare, 4, false));
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), label);
    // The flags walk follows the unconditional jump back to the compare, which sets them.
    EXPECT_FALSE(rig.liveness.IsCarryUsed(back));
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), label);
    // Walks since the last look count together; the count starts again after it.
    EXPECT_TRUE(rig.liveness.IsRegisterNeeded(read, 4, false));
    EXPECT_FALSE(rig.liveness.IsCarryUsed(back));
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), label);
    EXPECT_EQ(rig.liveness.TakeLowestLineWalked(), std::numeric_limits<int>::max());
}

} // namespace
} // namespace qor
