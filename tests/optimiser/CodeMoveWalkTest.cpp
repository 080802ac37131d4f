// The code move's walk on functions built by hand: which loads a successor begins with, which of
// them two successors share, and where a shared load may be placed.
#include "optimiser/CodeMoveWalk.h"

#include "tests/optimiser/support/HandBuiltPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// "LI R2,10 x2": the load and the number of blocks that begin with it.
Lines Shown(const std::vector<LOAD>& loads) {
    Lines shown;
    for (const LOAD& load : loads)
        shown.push_back(std::string(OpcodeMnemonic(load.opcode)) + " " + load.operand1 + "," + load.operand2 + " x" +
                        std::to_string(BlockCount(load)));
    return shown;
}

struct LeadingCase {
    const char* what;
    Lines successor;
    Lines loads;
};

TEST(CodeMoveWalk, LeadingLoadsAreTheLoadsBeforeAnythingUsesTheirRegisters) {
    const std::vector<LeadingCase> cases = {
        {"a constant", {"LI R2,10", "LW R0,R2", "XRET"}, {"LI R2,10 x1"}},
        {"a word from memory", {"LX R2,DP0+R1", "ADD R0,R2", "XRET"}, {"LX R2,DP0+R1 x1"}},
        {"a word from the frame", {"LXS R2,BP+2", "ADD R0,R2", "XRET"}, {"LXS R2,BP+2 x1"}},
        {"the frame base", {"$LWBPADI R3,4", "XRET"}, {"$LWBPADI R3,4 x1"}},
        {"an address and the word read through it",
         {"LI R1,_buf", "LX R2,DP0+R1", "XRET"},
         {"LI R1,_buf x1", "LX R2,DP0+R1 x1"}},
        {"loads of several registers in a row",
         {"LI R2,10", "LI R4,7", "ADD R2,R4", "LI R5,1", "XRET"},
         {"LI R2,10 x1", "LI R4,7 x1", "LI R5,1 x1"}},
        // A store may change the word: only constants stay leading loads after one.
        {"memory read after a store", {"STX R4,DP0+R3", "LX R2,DP0+R1", "LI R5,3", "XRET"}, {"LI R5,3 x1"}},
        {"a register read before its load", {"ADD R0,R2", "LI R2,5", "XRET"}, {}},
        {"a register written before its load", {"LW R2,R4", "LI R2,5", "XRET"}, {}},
        {"the second load of a register", {"LI R2,5", "LI R2,6", "XRET"}, {"LI R2,5 x1"}},
        {"a word read through an index register changed before", {"ADD R1,R0", "LX R2,DP0+R1", "XRET"}, {}},
        // A "$" value means another place once copied.
        {"a value relative to its line", {"LI R2,$+4", "XRET"}, {}},
        {"a move is no leading load", {"LW R2,R4", "XRET"}, {}},
        {"nothing after a call", {"XCALL _g", "LI R2,5", "XRET"}, {}},
        {"nothing after a push", {"PUSH R0", "LI R2,5", "XRET"}, {}},
        {"nothing after a jump away", {"SJMP L9", "LI R2,5", "L9", "XRET"}, {}},
        {"nothing after a label that starts a region", {"L5", "LI R2,5", "XRET"}, {}},
        // Such labels start no region: flow that reaches them is the successor's own.
        {"loads after an XX label", {"XX1", "LI R2,5", "XRET"}, {"LI R2,5 x1"}},
    };
    for (const LeadingCase& c : cases) {
        test::HandBuiltFunction f(c.successor);
        CodeMoveWalk walk(f.function, f.facts, f.values, f.context);
        std::vector<LOAD> loads;
        walk.CollectLeadingLoads(0, loads);
        EXPECT_EQ(Shown(loads), c.loads) << c.what;
    }
}

struct SharedCase {
    const char* what;
    Lines first;
    Lines second;
    Lines loads;
};

// The successors stand one after the other: the first, its jump away and the second's label.
TEST(CodeMoveWalk, LoadsOfTwoSuccessorsAreCountedTogether) {
    const std::vector<SharedCase> cases = {
        {"a load both begin with", {"LI R2,10", "LW R0,R2"}, {"LI R2,10", "ADD R0,R2"}, {"LI R2,10 x2"}},
        {"loads both begin with in the same order",
         {"LI R1,_buf", "LX R2,DP0+R1"},
         {"LI R1,_buf", "LX R2,DP0+R1"},
         {"LI R1,_buf x2", "LX R2,DP0+R1 x2"}},
        {"one register with different values", {"LI R2,10"}, {"LI R2,11"}, {"LI R2,10 x1"}},
        // The second successor's R2 is another word when R1 changes after it in the first.
        {"a word read through a register the other loads later",
         {"LX R2,DP0+R1", "LI R1,_buf"},
         {"LI R1,_buf", "LX R2,DP0+R1"},
         {"LX R2,DP0+R1 x1", "LI R1,_buf x2"}},
        {"a load only the second begins with, whose register the first leaves alone",
         {"LI R2,10"},
         {"LI R2,10", "LI R4,1"},
         {"LI R2,10 x2", "LI R4,1 x1"}},
        {"a load only the second begins with, whose register the first reads",
         {"LI R2,10", "ADD R0,R4"},
         {"LI R2,10", "LI R4,1"},
         {"LI R2,10 x2"}},
    };
    for (const SharedCase& c : cases) {
        Lines texts = c.first;
        texts.push_back("SJMP L9");
        texts.push_back("L4");
        const int secondStart = static_cast<int>(texts.size());
        texts.insert(texts.end(), c.second.begin(), c.second.end());
        texts.push_back("L9");
        texts.push_back("XRET");
        test::HandBuiltFunction f(texts);
        CodeMoveWalk walk(f.function, f.facts, f.values, f.context);
        std::vector<LOAD> common;
        std::vector<LOAD> next;
        walk.CollectLeadingLoads(0, common);
        walk.CollectLeadingLoads(secondStart, next);
        walk.IntersectLoads(0, common, std::move(next));
        EXPECT_EQ(Shown(common), c.loads) << c.what;
    }
}

struct PlaceCase {
    const char* what;
    const char* load;
    RegisterMask needed = 0;
    bool carryUsed = false;
    // The line the load goes in front of, or the one before it, is locked.
    bool placeLocked = false;
    bool beforeLocked = false;
    bool placed = true;
};

TEST(CodeMoveWalk, ASharedLoadIsPlacedOnlyWhereItChangesNothingElse) {
    const std::vector<PlaceCase> cases = {
        {"a register nothing reads", "LI R2,10"},
        {"a register whose old value is read later", "LI R2,10", RegisterBit(2), false, false, false, false},
        {"another register read later", "LI R2,10", RegisterBit(4)},
        // $LWBPADI changes the flags; a load does not.
        {"the frame base where the flags are read", "$LWBPADI R3,4", 0, true, false, false, false},
        {"the frame base where the flags are not read", "$LWBPADI R3,4"},
        {"a constant where the flags are read", "LI R2,10", 0, true},
        {"in front of a locked line", "LI R2,10", 0, false, true, false, false},
        {"behind a locked line", "LI R2,10", 0, false, false, true, false},
    };
    for (const PlaceCase& c : cases) {
        test::HandBuiltFunction f({"_f", "CMP R0,R1", "RJMP R4", c.load});
        f.function.lines[1].locked = c.beforeLocked;
        f.function.lines[2].locked = c.placeLocked;
        f.context.needed = c.needed;
        f.context.carryUsed = c.carryUsed;
        CodeMoveWalk walk(f.function, f.facts, f.values, f.context);
        std::vector<LOAD> loads;
        walk.CollectLeadingLoads(3, loads);
        ASSERT_EQ(loads.size(), 1u) << c.what;
        int place = 2;
        const bool placed = walk.PlaceLoad(place, loads.front());
        EXPECT_EQ(placed, c.placed) << c.what;
        // A placed load waits: the lines keep their places until the waiting loads go in.
        EXPECT_EQ(place, 2) << c.what;
        EXPECT_EQ(f.function.lines.size(), 4u) << c.what;
        walk.InsertWaiting();
        const std::string loadText = std::string(c.load);
        const Lines expected = placed ? Lines{"_f", "CMP R0,R1", loadText, "RJMP R4", loadText}
                                      : Lines{"_f", "CMP R0,R1", "RJMP R4", loadText};
        EXPECT_EQ(test::HandBuiltTexts(f.function), expected) << c.what;
    }
}

} // namespace
} // namespace qor
