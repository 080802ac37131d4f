// Liveness over whole functions: loops, switch tables, returns by kind, calls with register
// sets, jumps to the optimiser's own "X" labels, and regions reached along several paths. Each
// case is a small compiler output whose answer can be read off the code.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/ReleaseR3.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

class OptimLiveness : public ::testing::Test {
protected:
    // The body lines become function _f of the given C return type ("V", "I" or "L").
    void Load(const std::string& body, const std::string& type = "I") {
        std::vector<std::string> lines = {"\t.dbfunc e f _f f" + type, "_f"};
        std::istringstream in(body);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // The model as split: the load phase's steps would tidy what these tests look at.
        optim.selectedPasses.reset();
        optim.LoadAndAnalyse("f.s", "f", lines);
        ASSERT_EQ(optim.functions.size(), 1u);
        optim.current = optim.functions.front().get();
    }
    // The index of the first line whose text is the given one.
    int At(const std::string& text) const {
        const std::vector<Line>& lines = optim.current->lines;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text)
                return static_cast<int>(i);
        ADD_FAILURE() << "no line " << text;
        return 0;
    }
    bool Needed(const std::string& line, int reg) { return optim.liveness.IsRegisterNeeded(At(line), reg, false); }

    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_F(OptimLiveness, Loop) {
    Load("\tLI\tR4,10\n"
         "L1\n"
         "\tLI\tR6,1\n"
         "\tADD\tR5,R6\n"
         "\tDJNZ\tR4,L1\n"
         "\tLW\tR0,R5\n"
         "\tXRET\n");
    EXPECT_FALSE(Needed(" LI R4,10", 4));
    EXPECT_TRUE(Needed(" LI R4,10", 5));
    // Loaded at the loop's head before any read, on every pass.
    EXPECT_FALSE(Needed(" LI R4,10", 6));
    // The counter is read by the DJNZ that jumps back.
    EXPECT_TRUE(Needed(" ADD R5,R6", 4));
    // Nobody reads R7, but the walk reaches the loop's region a third time: that answers needed.
    EXPECT_TRUE(Needed(" LI R4,10", 7));
}

TEST_F(OptimLiveness, SwitchThroughJumpTable) {
    const std::string body = "\tLI\tR5,7\n"
                             "\tLI\tR4,L10\n"
                             "\tADD\tR4,R1\n"
                             "\tLWI\tR4,R4\n"
                             "\tRJMP\tR4\n"
                             "L3\n"
                             "\tLW\tR2,R5\n"
                             "\tSJMP\tL9\n"
                             "L4\n"
                             "\tLI\tR5,0\n"
                             "L9\n"
                             "\tXRET\n";
    Load(body + "L10\tDW\tL3\n\tDW\tL4\n", "V");
    std::vector<std::string> targets;
    ASSERT_TRUE(optim.jumpTargets.GetJumpTargets(At(" RJMP R4"), &targets, true));
    EXPECT_EQ(targets, (std::vector<std::string>{"L3", "L4"}));
    // Case L3 reads R5; no case reads the R2 it is given.
    EXPECT_TRUE(Needed(" LI R4,L10", 5));
    EXPECT_FALSE(Needed(" LI R4,L10", 2));
    EXPECT_TRUE(Needed(" LI R4,L10", 1));

    // Without its table the indirect jump may go anywhere.
    Load(body, "V");
    EXPECT_FALSE(optim.jumpTargets.GetJumpTargets(At(" RJMP R4"), nullptr, true));
    EXPECT_TRUE(Needed(" LI R4,L10", 2));
}

TEST_F(OptimLiveness, ReturnByKind) {
    struct Case {
        const char* type;
        bool r0;
        bool r1;
    };
    for (const Case& c : {Case{"V", false, false}, Case{"I", true, false}, Case{"L", true, true}}) {
        Load("\tLI\tR2,1\n\tXRET\n", c.type);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Needed(" XRET", 0), c.r0);
        EXPECT_EQ(Needed(" XRET", 1), c.r1);
        EXPECT_FALSE(Needed(" XRET", 2));
    }
}

TEST_F(OptimLiveness, BranchScopeNeedsTheReturnRegistersAtOnce) {
    Load("\tLI\tR0,5\n\tXRET\n");
    EXPECT_FALSE(Needed(" LI R0,5", 0));
    options.scope = 0;
    EXPECT_TRUE(Needed(" LI R0,5", 0));
    EXPECT_FALSE(Needed(" LI R0,5", 1));
}

TEST_F(OptimLiveness, CallRegisterSets) {
    Load("\tLI\tR4,1\n\t$XCALL\t___trace_entryC$R7R2$R1R3\n\tLW\tR4,R1\n\tXRET\n", "V");
    EXPECT_FALSE(Needed(" LI R4,1", 0));
    EXPECT_TRUE(Needed(" LI R4,1", 2));
    EXPECT_TRUE(Needed(" LI R4,1", 7));
    // Preserved across the call and read behind it.
    EXPECT_TRUE(Needed(" LI R4,1", 1));
    // Neither read nor preserved: the callee's value replaces it.
    EXPECT_FALSE(Needed(" LI R4,1", 5));
}

TEST_F(OptimLiveness, JumpToAnXLabelIsFollowed) {
    Load("\tLI\tR2,9\n"
         "\tSJMP\tXL3\n"
         "\tLI\tR2,1\n"
         "XL3\n"
         "\tLW\tR0,R2\n"
         "\tXRET\n");
    EXPECT_TRUE(Needed(" SJMP XL3", 2));
    EXPECT_FALSE(Needed(" SJMP XL3", 3));
    // A conditional jump to an X label: both ways count.
    Load("\tJZ\tXL3\n"
         "\tLI\tR2,1\n"
         "XL3\n"
         "\tLW\tR0,R2\n"
         "\tXRET\n");
    EXPECT_TRUE(Needed(" JZ XL3", 2));
}

TEST_F(OptimLiveness, BackwardJumpToAnXLabel) {
    Load("\tLI\tR4,3\n"
         "XL1\n"
         "\tLW\tR0,R5\n"
         "\tLI\tR5,2\n"
         "\tDJNZ\tR4,XL1\n"
         "\tXRET\n",
         "V");
    // The value given to R5 is read when the jump goes back.
    EXPECT_TRUE(Needed(" DJNZ R4,XL1", 5));
    EXPECT_FALSE(Needed(" LI R5,2", 5));
}

TEST_F(OptimLiveness, RegionReachedByThreePaths) {
    Load("\tJZ\tL5\n"
         "\tJC\tL5\n"
         "\tSJMP\tL5\n"
         "L5\n"
         "\tXRET\n",
         "V");
    // Two paths find nothing, the third reach of L5's region answers needed.
    EXPECT_TRUE(Needed(" JZ L5", 4));
    EXPECT_FALSE(Needed(" JC L5", 4));
}

TEST_F(OptimLiveness, UnknownFlowIsNeeded) {
    Load("\tLI\tR4,1\n\tJZ\t$+3\n\tLI\tR4,2\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" JZ $+3", 4));
    Load("\tLI\tR4,1\n\tSJMP\tL77\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" SJMP L77", 4));
    Load("\tLI\tR4,1\n\tSCALL\t_sub\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" SCALL _sub", 4));
    // A runtime routine nobody describes may take its arguments in any register.
    Load("\tLI\tR4,1\n\tLCALL\t__div16\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" LCALL __div16", 6));
    Load("\tLI\tR4,1\n\tLCALL\t__SCMPLT\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" LCALL __SCMPLT", 5));
    EXPECT_FALSE(Needed(" LCALL __SCMPLT", 6));
    Load("\tLI\tR4,1\n\tLCALL\t_f$R6$R5\n\tLW\tR0,R5\n\tXRET\n", "V");
    EXPECT_TRUE(Needed(" LCALL _f$R6$R5", 6));
    EXPECT_TRUE(Needed(" LCALL _f$R6$R5", 5));
    EXPECT_FALSE(Needed(" LCALL _f$R6$R5", 4));
}

TEST_F(OptimLiveness, RegionFlagsCountAsReads) {
    Load("\tLI\tR4,1\nL2\n\tXRET\n", "V");
    optim.regionMap.Refresh();
    ASSERT_EQ(optim.current->regions.size(), 2u);
    EXPECT_FALSE(optim.liveness.IsRegisterNeeded(At(" LI R4,1") + 1, 6, true));
    optim.current->regions[1].neededAtEntry[6] = true;
    EXPECT_TRUE(optim.liveness.IsRegisterNeeded(At(" LI R4,1") + 1, 6, true));
    EXPECT_FALSE(optim.liveness.IsRegisterNeeded(At(" LI R4,1") + 1, 6, false));
}

TEST_F(OptimLiveness, RegionsAndLabels) {
    Load("\tLI\tR4,1\nXX1\n\tLI\tR5,1\nL2\n\tXRET\n", "V");
    int region = -1;
    int first = 0;
    int last = 0;
    ASSERT_TRUE(optim.regionMap.GetRegion(0, region, first, last));
    EXPECT_EQ(region, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, At("L2"));
    EXPECT_FALSE(optim.regionMap.GetRegion(At("XX1"), region, first, last));
    ASSERT_TRUE(optim.regionMap.GetRegion(At("L2"), region, first, last));
    EXPECT_EQ(region, 1);
    EXPECT_EQ(optim.regionMap.RegionOfLine(At(" XRET")), 1);
    EXPECT_EQ(optim.regionMap.RegionOfLine(At(" LI R5,1")), 0);
    EXPECT_EQ(optim.jumpTargets.LabelLine("XX1", region), At("XX1"));
    EXPECT_EQ(region, 0);
    EXPECT_EQ(optim.jumpTargets.LabelLine("$+2", region), -1);
    EXPECT_EQ(optim.jumpTargets.LabelIndex("L2"), At("L2"));
    EXPECT_EQ(optim.jumpTargets.LabelIndex("L99"), -1);
}

TEST_F(OptimLiveness, CarryAndFlags) {
    Load("\tADI\tR1,0\n\tJC\tL2\nL2\n\tXRET\n");
    EXPECT_TRUE(optim.liveness.IsCarryUsed(At(" JC L2")));
    Load("\tADI\tR1,0\nL2\n\tLI\tR4,1\n\tXRET\n");
    EXPECT_FALSE(optim.liveness.IsCarryUsed(At("L2")));
    // The zero flag counts as much as the carry.
    Load("\tADI\tR1,0\n\tJZ\tL2\nL2\n\tXRET\n");
    EXPECT_TRUE(optim.liveness.IsCarryUsed(At(" JZ L2")));
}

TEST_F(OptimLiveness, FreeRegistersPoppedRegistersAndLocalSlots) {
    Load("\tLI\tR4,1\n\tMUL\tR5\n\tPOP\tR6\n\tPOP\tR1\nL2\n\tPOP\tR2\n\tXRET\n");
    std::array<int, 8> excluded{};
    EXPECT_EQ(optim.liveness.FindFreeRegister(0, At("L2"), excluded), 3);
    excluded[3] = 1;
    EXPECT_EQ(optim.liveness.FindFreeRegister(0, At("L2"), excluded), 2);
    std::array<int, 8> popped{};
    optim.liveness.CollectPoppedRegisters(At(" LI R4,1"), popped);
    EXPECT_EQ(popped, (std::array<int, 8>{0, 1, 0, 0, 0, 0, 1, 0}));

    optim.current->localOffsets = {-4, -2, 2};
    EXPECT_EQ(optim.current->FindLocalSlot(-2), 1);
    EXPECT_EQ(optim.current->FindLocalSlot(-3), 0);
    EXPECT_EQ(optim.current->FindLocalSlot(1), 1);
    EXPECT_EQ(optim.current->FindLocalSlot(-5), -1);
    EXPECT_EQ(optim.current->FindLocalSlot(3), -1);
}

TEST_F(OptimLiveness, ReleaseR3RenamesOnlyFreeStretches) {
    Load("\tLI\tR3,_tab\n"
         "\tLX\tR4,DP0+R3+2\n"
         "\tLW\tR0,R4\n"
         "L2\n"
         "\tXRET\n");
    ASSERT_TRUE(ReleaseR3(*optim.current, optim.facts, optim.services));
    EXPECT_EQ(optim.current->lines[1].text, " LI R1,_tab");
    EXPECT_EQ(optim.current->lines[2].text, " LX R4,DP0+R1+2");

    // R1 and R2 both busy: no index register is left, and nothing changes.
    Load("\tLI\tR3,_tab\n"
         "\tLX\tR4,DP0+R3+2\n"
         "\tADD\tR1,R2\n"
         "\tLW\tR0,R1\n"
         "L2\n"
         "\tXRET\n");
    EXPECT_FALSE(ReleaseR3(*optim.current, optim.facts, optim.services));
    EXPECT_EQ(optim.current->lines[1].text, " LI R3,_tab");

    // R3 read behind the stretch keeps its name.
    Load("\tLI\tR3,5\n"
         "L2\n"
         "\tLW\tR0,R3\n"
         "\tXRET\n");
    EXPECT_FALSE(ReleaseR3(*optim.current, optim.facts, optim.services));

    // A register a call in the stretch changes is not taken; the callee's name stays.
    Load("\tLI\tR3,5\n"
         "\t$XCALL\t_g$$R1R2R3R4R5R6\n"
         "\tLW\tR0,R3\n"
         "\tXRET\n");
    ASSERT_TRUE(ReleaseR3(*optim.current, optim.facts, optim.services));
    EXPECT_EQ(optim.current->lines[1].text, " LI R6,5");
    EXPECT_EQ(optim.current->lines[2].text, " $XCALL _g$$R1R2R3R4R5R6");
    EXPECT_EQ(optim.current->lines[3].text, " LW R0,R6");

    // R3 handed to the callee in its register cannot be renamed.
    Load("\tLI\tR3,5\n"
         "\t$XCALL\t_g$R3$R1R2R3R4R5R6\n"
         "\tXRET\n");
    EXPECT_FALSE(ReleaseR3(*optim.current, optim.facts, optim.services));
}

} // namespace
} // namespace qor
