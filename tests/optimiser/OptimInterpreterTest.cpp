// The test bench's interpreter must tell apart code that behaves differently, or "behaves the
// same" would pass any rewrite: each case is a function and a rewrite of it, alike or not.
#include "tests/optimiser/support/KyvInterpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qor::test {
namespace {

TextFunction Function(std::vector<std::string> lines, int returnKind = 1) {
    TextFunction function;
    function.name = "_f";
    function.returnKind = returnKind;
    function.lines = std::move(lines);
    return function;
}

// A function and a rewrite of it, and whether the interpreter must find them alike.
struct RewriteCase {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool same;
};

void ExpectRewrites(const std::vector<RewriteCase>& cases, int returnKind, int runs) {
    for (const RewriteCase& c : cases) {
        const std::string difference = CompareRuns(Function(c.before, returnKind), Function(c.after, returnKind), runs);
        EXPECT_EQ(difference.empty(), c.same) << c.what << ": " << difference;
    }
}

TEST(OptimInterpreter, RewritesThatChangeTheEffectAreCaught) {
    const std::vector<std::string> loop = {"_f", " LI R2,3", " LI R0,0", "L1", " ADI R0,5", " DJNZ R2,L1", " XRET"};
    const std::vector<RewriteCase> cases = {
        {"an equal loop", loop, {"_f", " LI R0,0", " LI R2,3", "L9", " ADI R0,5", " DJNZ R2,L9", " XRET"}, true},
        {"a loop one round short",
         loop,
         {"_f", " LI R2,2", " LI R0,0", "L1", " ADI R0,5", " DJNZ R2,L1", " XRET"},
         false},
        {"a frame store dropped",
         {"_f", " LXS R1,BP-1", " STXS R1,BP-2", " XRET"},
         {"_f", " LXS R1,BP-1", " XRET"},
         false},
        {"a store of the value already there",
         {"_f", " LXS R1,BP-1", " XRET"},
         {"_f", " LXS R1,BP-1", " STXS R1,BP-1", " XRET"},
         false},
        {"SBI as ADI of the negation", {"_f", " SBI R0,3", " XRET"}, {"_f", " ADI R0,-3", " XRET"}, true},
        {"a compare that jumps the other way",
         {"_f", " CPI R0,4", " JZ L2", " LI R0,1", "L2", " XRET"},
         {"_f", " CPI R0,4", " JNZ L2", " LI R0,1", "L2", " XRET"},
         false},
        {"a pushed argument changed",
         {"_f", " XPUSHI 1", " XCALL _g", " XRET 1"},
         {"_f", " XPUSHI 2", " XCALL _g", " XRET 1"},
         false},
        {"PUSH/POP around a call kept",
         {"_f", " PUSH R4", " XCALL _g", " POP R4", " LW R0,R4", " XRET"},
         {"_f", " LW R5,R4", " XCALL _g", " LW R0,R5", " XRET"},
         true},
        {"an indexed store moved",
         {"_f", " LI R1,_buf", " STX R0,R1+2", " XRET"},
         {"_f", " LI R1,_buf", " STX R0,R1+1", " XRET"},
         false},
        {"a register the caller does not get back", {"_f", " LI R3,1", " XRET"}, {"_f", " XRET"}, true},
    };
    ExpectRewrites(cases, 1, 16);
}

// The flags the compare and negate rewrites rely on: the carry of a compare is set when nothing is
// borrowed (JC and JAE are one instruction), NEG's carry is that of 0 minus the register, ADC adds
// the carry, and the signed jumps order by sign and overflow.
TEST(OptimInterpreter, CarryAndSignedOrderAreTheChips) {
    const auto jumpAfter = [](const std::string& compare, const std::string& jump) {
        return std::vector<std::string>{
            "_f", " ANI R0,-32767", " ANI R1,-32767", " " + compare, " " + jump + " L2", " LI R0,7", "L2", " XRET"};
    };
    const std::vector<std::string> negate = {"_f", " ANI R0,1", " NOT R0", " NOT R1", " ADI R0,1", " ADC R1", " XRET"};
    const std::vector<RewriteCase> cases = {
        {"JC is JAE", jumpAfter("CMP R0,R1", "JC"), jumpAfter("CMP R0,R1", "JAE"), true},
        {"JNC is JB", jumpAfter("CMP R0,R1", "JNC"), jumpAfter("CMP R0,R1", "JB"), true},
        {"JC is not JB", jumpAfter("CMP R0,R1", "JC"), jumpAfter("CMP R0,R1", "JB"), false},
        {"JBS is below as signed", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R1,R0", "JAS"), true},
        {"JAES is its inverse", jumpAfter("CMP R0,R1", "JAES"), jumpAfter("CMP R1,R0", "JBES"), true},
        {"JBS is not JB", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R0,R1", "JB"), false},
        // -32768 - 1 overflows: its sign is clear, yet it is below.
        {"JBS is not JS", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R0,R1", "JS"), false},
        {"JBES adds the equal operands", jumpAfter("CMP R0,R1", "JBES"), jumpAfter("CMP R0,R1", "JBS"), false},
        {"a 32-bit negate through NEG", negate, {"_f", " ANI R0,1", " NOT R1", " NEG R0", " ADC R1", " XRET"}, true},
        {"a 32-bit negate without the carry", negate, {"_f", " ANI R0,1", " NOT R1", " NEG R0", " XRET"}, false},
    };
    ExpectRewrites(cases, 2, 24);
}

TEST(OptimInterpreter, OnlyKnownInstructionsRun) {
    EXPECT_EQ(FirstUnknownLine(Function({"_f", " LI R0,1", " XRET"})), "");
    EXPECT_EQ(FirstUnknownLine(Function({"_f", " DADD R0,R2", " XRET"})), " DADD R0,R2");
    const RunResult run = RunFunction(Function({"_f", " SJMP L_elsewhere", " XRET"}), 1);
    EXPECT_EQ(run.notRunnable, " SJMP L_elsewhere");
    const RunResult endless = RunFunction(Function({"_f", "L1", " SJMP L1", " XRET"}), 1);
    EXPECT_FALSE(endless.finished);
}

// A switch jumps through its word table: every case is reached, each through its own entry.
TEST(OptimInterpreter, SwitchesRunEachCaseThroughTheirTable) {
    const std::vector<TextFunction> functions =
        FunctionsOfText({"\t.area\ttext", "\t.dbfunc e f _f fI", "_f", "\tANI\tR1,1", "\tLI\tR4,Ltab", "\tADD\tR4,R1",
                         "\tLWI\tR4,R4", "\tRJMP\tR4", "L3\tLI\tR0,30", "\tSJMP\tL9", "L4\tLI\tR0,40", "L9\tXRET",
                         "\t.dbend", "\t.area\tconst", "Ltab\tDW\tL3", "\tDW\tL4"});
    ASSERT_EQ(functions.size(), 1u);
    std::set<uint16_t> results;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        const RunResult run = RunFunction(functions[0], seed);
        ASSERT_TRUE(run.finished) << run.notRunnable;
        results.insert(run.results.at(0));
    }
    EXPECT_EQ(results, (std::set<uint16_t>{30, 40}));

    // A table entry naming no label of the function stops the run.
    TextFunction stray = functions[0];
    stray.tables["Ltab"] = {"L3", "L_elsewhere"};
    bool stopped = false;
    for (uint64_t seed = 1; seed <= 16; ++seed)
        stopped |= RunFunction(stray, seed).notRunnable == " RJMP R4";
    EXPECT_TRUE(stopped);
}

// $LWBPADI is written as LW and ADI, so a non-zero offset sets the flags a jump tests.
TEST(OptimInterpreter, FrameAddressLoadsSetTheFlags) {
    const std::vector<std::string> compare = {"_f", " LI R0,4", " CPI R0,4", " JZ L2", " LI R0,1", "L2", " XRET"};
    const std::vector<std::string> moved = {"_f",     " LI R0,4", " CPI R0,4", " $LWBPADI R3,2",
                                            " JZ L2", " LI R0,1", "L2",        " XRET"};
    EXPECT_NE(CompareRuns(Function(compare), Function(moved), 16), "");
    const std::vector<std::string> zero = {"_f",     " LI R0,4", " CPI R0,4", " $LWBPADI R3,0",
                                           " JZ L2", " LI R0,1", "L2",        " XRET"};
    EXPECT_EQ(CompareRuns(Function(compare), Function(zero), 16), "");
}

TEST(OptimInterpreter, FunctionsAreCutFromDbfuncToXret) {
    const std::vector<TextFunction> functions =
        FunctionsOfText({"\t.area\ttext", "\t.dbfunc e f _f fV", "_f", "L1\tSJMP\tL1", "\tDW\tL1", "\tXRET", "\t.dbend",
                         "\tLI\tR0,1", "\t.dbfunc s g _g fl", "_g", "\tXRET"});
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].name, "_f");
    EXPECT_EQ(functions[0].returnKind, 0);
    EXPECT_EQ(functions[0].lines, (std::vector<std::string>{"_f", "L1", " SJMP L1", " XRET"}));
    EXPECT_EQ(functions[1].name, "_g");
    EXPECT_EQ(functions[1].returnKind, 2);
}

} // namespace
} // namespace qor::test
