// The Kyv core and the meaning check built on it must tell apart code that behaves differently,
// or "behaves the same" would pass any rewrite: each case is a function and a rewrite of it,
// alike or not, run from the same seeded states. Further cases pin the effects the core takes
// from the instruction descriptions (flags, pair word order, stacks, calls and their emulated
// forms) and the instructions it refuses.
#include "tests/optimiser/support/FunctionRun.h"
#include "tests/optimiser/support/MeaningCheck.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// One function "_f" of the given result type ("fI": R0, "fL": R0 and R1, "fV": none).
Lines Text(const Lines& body, const std::string& type = "fI", const Lines& after = {}) {
    Lines text = {"\t.area\ttext", "\t.dbfunc e f _f " + type, "_f"};
    for (const std::string& line : body)
        text.push_back(line.find(' ') == std::string::npos && !line.starts_with("XRET") && !line.starts_with("RET") &&
                               !line.starts_with("STC") && !line.starts_with("CLC")
                           ? line
                           : " " + line);
    text.emplace_back("\t.dbend");
    text.insert(text.end(), after.begin(), after.end());
    return text;
}

struct RewriteCase {
    const char* what;
    Lines before;
    Lines after;
    bool same;
    std::string type = "fI";
};

void ExpectRewrites(const std::vector<RewriteCase>& cases, const MeaningSettings& settings = {}) {
    for (const RewriteCase& c : cases) {
        const MeaningReport report = CompareMeaning(Text(c.before, c.type), Text(c.after, c.type), settings);
        EXPECT_EQ(report.notRunnable, Lines()) << c.what;
        EXPECT_EQ(report.differences.empty(), c.same) << c.what << ": " << Joined(report.differences);
    }
}

RunRecord RunBody(const Lines& body, uint64_t seed, const RunSettings& settings = {}, const std::string& type = "fI",
                  const Lines& after = {}) {
    const TextUnit unit = ReadTextUnit(Text(body, type, after));
    SymbolSpace space;
    return RunFunction(unit.functions.at(0), unit, space, settings, seed);
}

TEST(KyvCore, RewritesThatChangeTheEffectAreCaught) {
    const Lines loop = {"LI R2,3", "LI R0,0", "L1", "ADI R0,5", "DJNZ R2,L1", "XRET"};
    ExpectRewrites({
        {"an equal loop", loop, {"LI R0,0", "LI R2,3", "L9", "ADI R0,5", "DJNZ R2,L9", "XRET"}, true},
        {"a loop one round short", loop, {"LI R2,2", "LI R0,0", "L1", "ADI R0,5", "DJNZ R2,L1", "XRET"}, false},
        {"a static store dropped", {"LI R1,_x", "STX R4,DP0+R1", "XRET"}, {"XRET"}, false},
        {"a static written with the value it holds",
         {"LI R1,_x", "LX R2,DP0+R1", "STX R2,DP0+R1", "XRET"},
         {"XRET"},
         true},
        {"a local's store that a load reads back",
         {"STXS R4,BP-2", "LXS R0,BP-2", "XRET"},
         {"LXS R0,BP-2", "XRET"},
         false},
        {"a local's store nobody reads", {"STXS R4,BP-2", "XRET"}, {"XRET"}, true},
        {"SBI as ADI of the negation", {"SBI R0,3", "XRET"}, {"ADI R0,-3", "XRET"}, true},
        {"a compare that jumps the other way",
         {"CPI R0,4", "JZ L2", "LI R0,1", "L2", "XRET"},
         {"CPI R0,4", "JNZ L2", "LI R0,1", "L2", "XRET"},
         false},
        {"a pushed argument changed", {"XPUSHI 1", "XCALL _g", "XRET"}, {"XPUSHI 2", "XCALL _g", "XRET"}, false},
        {"PUSH/POP around a call",
         {"PUSH R4", "XCALL _g", "POP R4", "LW R0,R4", "XRET"},
         {"PUSH R4", "XCALL _g", "POP R0", "XRET"},
         true},
        // A stack call may change every register.
        {"a register kept across a call",
         {"PUSH R4", "XCALL _g", "POP R4", "LW R0,R4", "XRET"},
         {"LW R5,R4", "XCALL _g", "LW R0,R5", "XRET"},
         false},
        {"a static read again after a call",
         {"LI R1,_x", "LX R4,DP0+R1", "XCALL _g", "LX R0,DP0+R1", "XRET"},
         {"LI R1,_x", "LX R4,DP0+R1", "XCALL _g", "LW R0,R4", "XRET"},
         false},
        {"a store moved past a call",
         {"LI R1,_x", "STX R4,DP0+R1", "XCALL _g", "XRET"},
         {"XCALL _g", "LI R1,_x", "STX R4,DP0+R1", "XRET"},
         false},
        {"an indexed store moved",
         {"LI R1,_buf", "STX R0,DP0+R1+2", "XRET"},
         {"LI R1,_buf", "STX R0,DP0+R1+1", "XRET"},
         false},
        {"a register the caller does not get back", {"LI R3,1", "XRET"}, {"XRET"}, true},
        {"a port read twice", {"RDIO R4", "RDIO R0", "XRET"}, {"RDIO R0", "XRET"}, false},
        {"a loop that never ends", {"LI R0,1", "XRET"}, {"L1", "SJMP L1", "XRET"}, false},
        {"a data pointer left switched", {"PUSH DP0", "LIW DP0H,5", "POP DP0", "XRET"}, {"LIW DP0H,5", "XRET"}, false},
    });
}

// The flags the compare and negate rewrites rely on: the carry of a compare is set when nothing
// is borrowed (JC and JAE are one instruction), NEG's carry is that of 0 minus the register, ADC
// adds the carry, and the signed jumps order by sign and overflow.
TEST(KyvCore, CarryAndSignedOrderAreTheChips) {
    const auto jumpAfter = [](const std::string& compare, const std::string& jump) {
        return Lines{"ANI R0,-32767", "ANI R1,-32767", compare, jump + " L2", "LI R0,7", "L2", "XRET"};
    };
    const Lines negate = {"ANI R0,1", "NOT R0", "NOT R1", "ADI R0,1", "ADC R1", "XRET"};
    MeaningSettings cxxx;
    cxxx.run.cxxx = true;
    cxxx.seeds = 24;
    ExpectRewrites(
        {
            {"JC is JAE", jumpAfter("CMP R0,R1", "JC"), jumpAfter("CMP R0,R1", "JAE"), true, "fL"},
            {"JNC is JB", jumpAfter("CMP R0,R1", "JNC"), jumpAfter("CMP R0,R1", "JB"), true, "fL"},
            {"JC is not JB", jumpAfter("CMP R0,R1", "JC"), jumpAfter("CMP R0,R1", "JB"), false, "fL"},
            {"JBS is below as signed", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R1,R0", "JAS"), true, "fL"},
            {"JAES is its inverse", jumpAfter("CMP R0,R1", "JAES"), jumpAfter("CMP R1,R0", "JBES"), true, "fL"},
            {"JBS is not JB", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R0,R1", "JB"), false, "fL"},
            // -32768 - 1 overflows: its sign is clear, yet it is below.
            {"JBS is not JS", jumpAfter("CMP R0,R1", "JBS"), jumpAfter("CMP R0,R1", "JS"), false, "fL"},
            {"JBES adds the equal operands", jumpAfter("CMP R0,R1", "JBES"), jumpAfter("CMP R0,R1", "JBS"), false,
             "fL"},
            {"a 32-bit negate through NEG", negate, {"ANI R0,1", "NOT R1", "NEG R0", "ADC R1", "XRET"}, true, "fL"},
            {"a 32-bit negate without the carry", negate, {"ANI R0,1", "NOT R1", "NEG R0", "XRET"}, false, "fL"},
            {"JZ is JE",
             {"CPI R0,4", "JZ L2", "LI R0,1", "L2", "XRET"},
             {"CPI R0,4", "JE L2", "LI R0,1", "L2", "XRET"},
             true},
        },
        cxxx);
}

// An instruction whose effect no description gives, and a flag an instruction leaves open, stop
// the run: the check can only compare what the chip is known to do.
TEST(KyvCore, OpenEffectsAreRefused) {
    const struct {
        Lines body;
        const char* refusal;
    } cases[] = {
        {{"SHL R0,1", "JC L1", "L1", "XRET"}, "JC: reads the carry flag"},
        {{"LI R0,1", "ADC R0", "XRET"}, "ADC: reads the carry flag"},
        {{"LFW 5", "XRET"}, "LFW: its effect is not given"},
        {{"LI R1,_x", "LX R4L,DP0+R1", "XRET"}, "LX: the byte form"},
        {{"LCALL __PTRFUNC", "XRET"}, "code whose effect is not given: __PTRFUNC"},
        {{"SJMP L_elsewhere", "XRET"}, "code whose effect is not given: L_elsewhere"},
        {{"JZBUG L1", "L1", "XRET"}, "an unknown instruction"},
        {{"DADD DR0,DR1", "XRET"}, "not an instruction of this chip class"},
        {{"LX R0,DP0+R4", "XRET"}, "no index register"},
    };
    for (const auto& c : cases) {
        const RunRecord run = RunBody(c.body, 1);
        EXPECT_NE(run.refused.find(c.refusal), std::string::npos) << Joined(c.body) << run.refused;
    }
    const RunRecord endless = RunBody({"L1", "SJMP L1", "XRET"}, 1);
    EXPECT_EQ(endless.refused, "");
    EXPECT_FALSE(endless.returned);
}

// The pair loads move the low word at the lower address into the lower register, as constants
// (DD) and far pointers keep them; SWAP exchanges the pair's words.
TEST(KyvCore, PairInstructionsKeepTheLowWordAtTheLowerAddress) {
    MeaningSettings cxxx;
    cxxx.run.cxxx = true;
    ExpectRewrites(
        {
            {"DLX",
             {"LI R2,_w", "LX R0,DP0+R2", "LX R1,DP0+R2+1", "XRET"},
             {"LI R2,_w", "DLX DR0,DP0+R2", "XRET"},
             true,
             "fL"},
            {"DLX and SWAP",
             {"LI R2,_w", "LX R0,DP0+R2+1", "LX R1,DP0+R2", "XRET"},
             {"LI R2,_w", "DLX DR0,DP0+R2", "SWAP DR0", "XRET"},
             true,
             "fL"},
            {"DLXS", {"LXS R0,BP-2", "LXS R1,BP-1", "XRET"}, {"DLXS DR0,BP-2", "XRET"}, true, "fL"},
            {"DLXS is not DLXS and SWAP",
             {"LXS R0,BP-2", "LXS R1,BP-1", "XRET"},
             {"DLXS DR0,BP-2", "SWAP DR0", "XRET"},
             false,
             "fL"},
            {"DSTXS",
             {"LI R1,_w", "DSTXS DR2,BP-2", "LXS R0,BP-2", "LX R1,DP0+R1", "XRET"},
             {"LI R1,_w", "STXS R4,BP-2", "LXS R0,BP-2", "LX R1,DP0+R1", "XRET"},
             true,
             "fL"},
            {"DLI", {"DLI DR0,305419896", "XRET"}, {"LI R0,22136", "LI R1,4660", "XRET"}, true, "fL"},
            {"DLIS", {"DLIS DR0,-2", "XRET"}, {"LI R0,-2", "LI R1,-1", "XRET"}, true, "fL"},
            {"CWD", {"CWD R1", "XRET"}, {"LW R0,R1", "SAR R1,15", "XRET"}, true, "fL"},
        },
        cxxx);
}

// Calls leave their frame as the unwinder reads it, and the chips without the extended stack
// instructions run them through the C run-time routines with the same effect.
TEST(KyvCore, EmulatedStackInstructionsDoWhatTheInstructionsDo) {
    MeaningSettings settings;
    settings.run.calleeWords = {{"_g", 2}};
    ExpectRewrites(
        {
            {"__XCALL",
             {"XPUSHI 1", "XPUSH R4", "XCALL _g", "XRET"},
             {"XPUSHI 1", "XPUSH R4", "LCALL __XCALL", "DW _g", "XRET"},
             true},
            {"__XRET", {"LI R0,3", "XRET 2"}, {"LI R0,3", "LI R7,2+1", "LJMP __XRET"}, true},
            {"XRET counts the words", {"LI R0,3", "XRET 2"}, {"LI R0,3", "XRET 1"}, false},
            {"__XPUSHRn and __XPOPRn",
             {"XPUSH R3", "XPOP R0", "XRET"},
             {"LCALL __XPUSHR3", "LCALL __XPOPR0", "XRET"},
             true},
            {"__XPUSHI0 and __XPUSHBP",
             {"XPUSHI 0", "XPUSH BP", "XPOP R0", "XPOP R1", "XRET"},
             {"LCALL __XPUSHI0", "LCALL __XPUSHBP", "XPOP R0", "XPOP R1", "XRET"},
             true,
             "fL"},
            {"__UMUL",
             {"LI R7,300", "UMUL R4", "LW R0,R7", "XRET"},
             {"LI R7,300", "PUSH R0", "LW R0,R4", "LCALL __UMUL", "POP R0", "LW R0,R7", "XRET"},
             true},
            {"SXSP",
             {"SXSP 3", "XPUSHI 9", "LXS R0,BP-4", "XRET"},
             {"LW R0,XSPL", "SBI R0,3", "STW R0,XSPL", "XPUSHI 9", "LXS R0,BP-4", "XRET"},
             true},
            {"SXSP 1",
             {"SXSP 1", "XPUSHI 9", "LXS R0,BP-2", "XRET"},
             {"DECW XSPL", "XPUSHI 9", "LXS R0,BP-2", "XRET"},
             true},
        },
        settings);
    // The arguments start at the frame's BP+2, the word pushed last first.
    const RunRecord run = RunBody({"XPUSHI 1", "XPUSHI 2", "XCALL _g", "XRET"}, 3, settings.run);
    ASSERT_TRUE(run.returned) << run.refused;
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_TRUE(run.events[0].starts_with("call _g(2,1)")) << run.events[0];
}

// A register-interface callee keeps the registers it preserves, whichever way it is called; its
// stack-called wrapper takes the same words.
TEST(KyvCore, RegisterInterfaceCallsMeetTheirStackForm) {
    MeaningSettings settings;
    settings.run.registerCallees = {{"_h", "_h$R0R1$R4R5R6R7"}};
    ExpectRewrites(
        {
            {"the stack form and the register form",
             {"LI R1,_x", "LI R0,5", "STX R0,DP0+R1", "XPUSHI 7", "XPUSH R0", "XCALL _h", "XRET"},
             {"LI R1,_x", "LI R0,5", "STX R0,DP0+R1", "LI R1,7", "LCALL _h$R0R1$R4R5R6R7", "XRET"},
             true},
            {"a parameter in the wrong register",
             {"XPUSHI 7", "XPUSHI 5", "XCALL _h", "XRET"},
             {"LI R1,5", "LI R0,7", "LCALL _h$R0R1$R4R5R6R7", "XRET"},
             false},
            {"a preserved register",
             {"LI R0,1", "LI R1,2", "LI R4,9", "LCALL _h$R0R1$R4R5R6R7", "LW R0,R4", "XRET"},
             {"LI R0,1", "LI R1,2", "LCALL _h$R0R1$R4R5R6R7", "LI R0,9", "XRET"},
             true},
        },
        settings);
}

// A switch jumps through its word table in the constants' page: every case is reached.
TEST(KyvCore, SwitchesRunEachCaseThroughTheirTable) {
    const Lines body = {"ANI R1,1", "LI R2,Ltab", "ADD R2,R1", "LX R2,DP1+R2", "RJMP R2", "L3",
                        "LI R0,30", "SJMP L9",    "L4",        "LI R0,40",     "L9",      "XRET"};
    const Lines table = {"\t.area\tconst", "Ltab\tDW\tL3", "\tDW\tL4"};
    std::set<uint16_t> results;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        const RunRecord run = RunBody(body, seed, {}, "fI", table);
        ASSERT_TRUE(run.returned) << run.refused;
        results.insert(run.results.at(0));
    }
    EXPECT_EQ(results, (std::set<uint16_t>{30, 40}));
}

// Statement sizes follow the instruction records: "$"-relative jumps land where the assembler
// puts them.
TEST(KyvCore, RelativeJumpsCountTheWordsOfTheStatements) {
    ExpectRewrites({
        {"over an LJMP",
         {"CPI R0,4", "JNZ L9", "LI R0,1", "L9", "XRET"},
         {"CPI R0,4", "JZ $+3", "LJMP L9", "LI R0,1", "L9", "XRET"},
         true},
        {"over a long LI",
         {"CPI R0,4", "JNZ $+3", "LI R0,300", "XRET"},
         {"CPI R0,4", "JNZ L1", "LI R0,300", "L1", "XRET"},
         true},
        {"a short LI is one word",
         {"CPI R0,4", "JNZ $+2", "LI R0,30", "XRET"},
         {"CPI R0,4", "JNZ L1", "LI R0,30", "L1", "XRET"},
         true},
    });
}

} // namespace
} // namespace qor::test
