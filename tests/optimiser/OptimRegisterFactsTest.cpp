// The register facts of every opcode: which registers a line reads (all it names, and only the
// sources of a loaded value), which it changes and which it loads, one row per opcode, checked
// against the Kyv instruction forms; then the shared views the passes call by name.
#include "buildsys/BuildLog.h"
#include "common/RegisterNames.h"
#include "optimiser/COptim.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qor {
namespace {

// "R2R3" as the mask of R2 and R3; "*" for all eight; "-" for none.
RegisterMask Mask(std::string_view text) {
    // Has to come before the loop, which takes two characters at a time and would turn this single
    // character into an empty mask.
    if (text == "*")
        return AllRegisters;
    RegisterMask mask = 0;
    // Steps over register and digit pairs and uses just the digit: "R2R3" sets bit 2, then bit 3.
    // The bound leaves out an odd last character, so "-" gives 0. The digit is not checked, so a
    // row must use 0 to 7.
    for (size_t at = 0; at + 1 < text.size(); at += 2)
        mask |= RegisterBit(text[at + 1] - '0');
    return mask;
}

// Masks are compared as text so that a failure prints register names. Both sides of a comparison
// pass through here and come out in ascending order, so the order inside a table row does not
// matter.
std::string MaskText(RegisterMask mask) {
    if (mask == AllRegisters)
        return "*";
    std::string text;
    for (int reg = 0; reg < 8; ++reg)
        if (mask & RegisterBit(reg))
            text += "R" + std::to_string(reg);
    return text.empty() ? "-" : text;
}

// One opcode with example operands and its expected answers. LW R1,R2 names R1 and R2, has R2 as
// its source, changes R1 and loads 1.
struct Row {
    const char* mnemonic;
    const char* operand1;
    const char* operand2;
    // Includes registers the line uses without naming them, such as R7 for MUL and R0 for WRIO,
    // and also a register that is merely overwritten, such as R4 in LI R4,5.
    const char* reads;
    // Differs from the column before it just in rows that load a register: the destination drops
    // out unless it is also an input. DLX DR2,DP1+R2 keeps R2, because the old value is the index
    // of the address.
    const char* sources;
    // Covers side effects as well: LWI R4,R1++ changes R1 through the increment, and a plain XCALL
    // counts as changing all eight.
    const char* written;
    // The register that gets a whole new value, or -1 when the line modifies a register, writes a
    // byte half or loads nothing. A pair is given by its lower register, so DLX DR2 has 2.
    int loaded;
};

// Jumps keep their target in operand 3, as the loader leaves them.
// clang-format off
const Row Rows[] = {
    {"LI", "R4", "5", "R4", "-", "R4", 4},
    {"CPI", "R4", "5", "R4", "R4", "-", -1},
    {"ADI", "R1", "2", "R1", "R1", "R1", -1},
    {"ANI", "R1", "15", "R1", "R1", "R1", -1},
    {"ORI", "R1", "1", "R1", "R1", "R1", -1},
    {"SBI", "R2", "3", "R2", "R2", "R2", -1},
    {"TSTI", "R4", "1", "R4", "R4", "-", -1},
    {"XRI", "R4", "1", "R4", "R4", "R4", -1},
    {"LW", "R1", "R2", "R1R2", "R2", "R1", 1},
    {"CMP", "R1", "R2", "R1R2", "R1R2", "-", -1},
    {"ADD", "R1", "R2", "R1R2", "R1R2", "R1", -1},
    {"AND", "R1", "R2", "R1R2", "R1R2", "R1", -1},
    {"OR", "R1", "R2", "R1R2", "R1R2", "R1", -1},
    {"SUB", "R1", "R2", "R1R2", "R1R2", "R1", -1},
    {"STW", "R1", "R2", "R1R2", "R1", "R2", 2},
    {"LWI", "R4", "R1++", "R1R4", "R1", "R1R4", 4},
    {"LBI", "R4L", "R1", "R1R4", "R1R4", "R4", -1},
    {"STWI", "R4", "R1++", "R1R4", "R1R4", "R1", -1},
    {"STBI", "R4H", "R2", "R2R4", "R2R4", "-", -1},
    {"LIW", "R4", "1234", "R4", "-", "R4", 4},
    {"CLRW", "R5", "", "R5", "-", "R5", 5},
    {"LFW", "R5", "", "R5", "R5", "R5", -1},
    {"INCW", "R5", "", "R5", "R5", "R5", -1},
    {"DECW", "R5", "", "R5", "R5", "R5", -1},
    {"LBB", "R4L", "R5H", "R4R5", "R4R5", "R4", -1},
    {"ADB", "R4L", "R5H", "R4R5", "R4R5", "R4", -1},
    {"LWHB", "R4", "R5H", "R4R5", "R4R5", "R4", -1},
    {"LWBS", "R4", "R5H", "R4R5", "R4R5", "R4", -1},
    {"LX", "R4", "DP0+R3+2", "R3R4", "R3", "R4", 4},
    {"STX", "R4", "DP0+R3", "R3R4", "R3R4", "-", -1},
    {"$LX", "R4", "DP0+R2", "R2R4", "R2", "R4", 4},
    {"$STX", "R4", "_x", "R4", "R4", "-", -1},
    {"LXS", "R4", "BP+2", "R4", "-", "R4", 4},
    {"STXS", "R4", "BP+2", "R4", "R4", "-", -1},
    {"SJMP", "L1", "", "-", "-", "-", -1},
    {"JC", "L1", "", "-", "-", "-", -1},
    {"JNC", "L1", "", "-", "-", "-", -1},
    {"JAE", "L1", "", "-", "-", "-", -1},
    {"JB", "L1", "", "-", "-", "-", -1},
    {"JZ", "L1", "", "-", "-", "-", -1},
    {"JNZ", "L1", "", "-", "-", "-", -1},
    {"JS", "L1", "", "-", "-", "-", -1},
    {"JNS", "L1", "", "-", "-", "-", -1},
    {"JRZ", "R1", "L1", "R1", "R1", "-", -1},
    {"JRNZ", "R1", "L1", "R1", "R1", "-", -1},
    {"DJNZ", "R2", "L1", "R2", "R2", "R2", -1},
    // Subroutine calls, the ROM entry, RET and JZBUG: flow the optimiser cannot see through.
    {"SCALL", "_sub", "", "*", "*", "*", -1},
    {"JBZ", "R4H", "3", "R4", "R4", "-", -1},
    {"JBNZ", "R4H", "3", "R4", "R4", "-", -1},
    {"STL", "R4", "R1", "R1R4", "R1R4", "R4", -1},
    {"SHL", "R5", "3", "R5", "R5", "R5", -1},
    {"RL", "R5", "1", "R5", "R5", "R5", -1},
    {"RLC", "R5", "1", "R5", "R5", "R5", -1},
    {"SAR", "R5", "1", "R5", "R5", "R5", -1},
    {"SHR", "R5", "R2", "R2R5", "R2R5", "R5", -1},
    {"RR", "R5", "1", "R5", "R5", "R5", -1},
    {"RRC", "R5", "1", "R5", "R5", "R5", -1},
    {"NOT", "R4", "", "R4", "R4", "R4", -1},
    {"NEG", "R4", "", "R4", "R4", "R4", -1},
    {"ADC", "R4", "", "R4", "R4", "R4", -1},
    {"MUL", "R4", "", "R4R7", "R4R7", "R7", -1},
    {"PUSH", "R4", "", "R4", "R4", "-", -1},
    {"POP", "R4", "", "R4", "-", "R4", 4},
    {"RJMP", "R4", "", "R4", "R4", "-", -1},
    {"LJMP", "L1", "", "-", "-", "-", -1},
    {"RCALL", "R4", "", "*", "*", "*", -1},
    // The runtime compare helpers read R4 and R5.
    {"LCALL", "__SCMPLT", "", "R4R5", "R4R5", "-", -1},
    {"STC", "", "", "-", "-", "-", -1},
    {"CLC", "", "", "-", "-", "-", -1},
    {"RET", "", "", "*", "*", "*", -1},
    {"XPUSH", "R4", "", "R4", "R4", "-", -1},
    {"XPUSHI", "5", "", "-", "-", "-", -1},
    {"XPOP", "R4", "", "R4", "-", "R4", 4},
    {"XCALL", "_f", "", "-", "-", "*", -1},
    {"$XCALL", "_f$R7R2$R1R3", "", "R2R7", "R2R7", "R0R2R4R5R6R7", -1},
    // Return kind 1: the return value in R0.
    {"XRET", "", "", "R0", "R0", "-", -1},
    {"SXSP", "4", "", "-", "-", "-", -1},
    {"UMUL", "R4", "", "R4R7", "R4R7", "R7", -1},
    {"JZBUG", "L1", "", "*", "*", "*", -1},
    {"XRCALL", "R4", "", "R4", "R4", "*", -1},
    {"JE", "L1", "", "-", "-", "-", -1},
    {"JNE", "L1", "", "-", "-", "-", -1},
    {"JAS", "L1", "", "-", "-", "-", -1},
    {"JAES", "L1", "", "-", "-", "-", -1},
    {"JBS", "L1", "", "-", "-", "-", -1},
    {"JBES", "L1", "", "-", "-", "-", -1},
    {"TST", "R4", "R5", "R4R5", "R4R5", "-", -1},
    {"XOR", "R4", "R5", "R4R5", "R4R5", "R4", -1},
    // Word to double word: the pair from the operand on.
    {"CWD", "R3", "", "R3R4", "R3R4", "R3R4", -1},
    {"QPUSH", "R4", "", "R4R5R6R7", "R4R5R6R7", "-", -1},
    {"QPOP", "R0", "", "R0", "R0", "R0R1R2R3", -1},
    {"DCMP", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "-", -1},
    {"DADD", "DR2", "DR1", "R1R2R3", "R1R2R3", "R2R3", -1},
    {"DAND", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "R2R3", -1},
    {"DOR", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "R2R3", -1},
    {"DSUB", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "R2R3", -1},
    {"DTST", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "-", -1},
    {"DXOR", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "R2R3", -1},
    {"DMUL", "DR2", "DR1", "R1R2R3", "R1R2R3", "R2R3", -1},
    {"DNOT", "DR2", "", "R2R3", "R2R3", "R2R3", -1},
    {"DNEG", "DR2", "", "R2R3", "R2R3", "R2R3", -1},
    {"SWAP", "DR2", "", "R2R3", "R2R3", "R2R3", -1},
    {"DLA", "DR2", "0x12345", "R2R3", "-", "R2R3", 2},
    {"BSWAP", "DR2", "", "R2R3", "R2R3", "R2R3", -1},
    {"DLRU", "DR2", "R4", "R2R3R4", "R2R3R4", "R2R3", -1},
    {"DSHL", "DR2", "R2", "R2R3", "R2R3", "R2R3", -1},
    {"DSAR", "DR2", "R4", "R2R3R4", "R2R3R4", "R2R3", -1},
    {"DSHR", "DR2", "R4", "R2R3R4", "R2R3R4", "R2R3", -1},
    {"DWRIO", "DR2", "", "R0R2R3", "R0R2R3", "-", -1},
    {"DRDIO", "DR2", "", "R0R2R3", "R0", "R2R3", 2},
    {"SMUL", "R4", "R5", "R4R5R7", "R4R5R7", "R4R5R7", -1},
    {"BLXI", "R4L", "R2", "R2R4", "R2R4", "R4", -1},
    {"BSTXI", "R4L", "R2", "R2R4", "R2R4", "-", -1},
    {"LXI24", "R4", "R2", "R2R4", "R2R4", "R4", -1},
    {"STXI24", "R4", "R2", "R2R4", "R2R4", "-", -1},
    {"DLX", "DR2", "DP1+R2", "R2R3", "R2", "R2R3", 2},
    {"DSTX", "DR2", "DP1+R4", "R2R3R4", "R2R3R4", "-", -1},
    {"DLXS", "DR2", "BP+2", "R2R3", "-", "R2R3", 2},
    {"DSTXS", "DR2", "BP+2", "R2R3", "R2R3", "-", -1},
    {"DPUSH", "DR2", "", "R2R3", "R2R3", "-", -1},
    {"DPOP", "DR2", "", "R2R3", "R2R3", "R2R3", -1},
    {"DXPUSH", "DR2", "", "R2R3", "R2R3", "-", -1},
    {"DLR", "DR2", "DR4", "R2R3R4R5", "R2R3R4R5", "R2R3", -1},
    {"DLI", "DR2", "0x12345678", "R2R3", "R2R3", "R2R3", -1},
    {"DLIS", "DR2", "5", "R2R3", "-", "R2R3", 2},
    {"LXL", "R4", "_far", "R4", "-", "R4", 4},
    {"STXL", "R4", "_far", "R4", "R4", "-", -1},
    {"LXA", "R4", "DP0", "R4", "R4", "R4", -1},
    {"STXA", "R4", "DP0", "R4", "R4", "-", -1},
    {"LXI", "R4", "DR2", "R2R3R4", "R2R3R4", "R4", -1},
    {"DLXI", "DR2", "BP+2", "R2R3", "R2R3", "R2R3", -1},
    {"STXI", "R4", "DR2", "R2R3R4", "R2R3R4", "-", -1},
    {"DSTXI", "DR2", "BP+2", "R2R3", "R2R3", "-", -1},
    {"WRIO", "R4", "", "R0R4", "R0R4", "-", -1},
    {"RDIO", "R4", "", "R0R4", "R0", "R4", 4},
    {"ANDIO", "5", "", "R0", "R0", "-", -1},
    {"ORIO", "5", "", "R0", "R0", "-", -1},
    {"RDTR0", "R4", "", "R4", "-", "R4", 4},
    {"RDTR1", "R4", "", "R4", "-", "R4", 4},
    {"RDT0", "", "", "-", "-", "-", -1},
    {"RDT1", "", "", "-", "-", "-", -1},
    {"FFL", "R4", "R5", "R4R5", "R4R5", "R4", -1},
    {"FFR", "R4", "R5", "R4R5", "R4R5", "R4", -1},
    {"DFFL", "R4", "DR2", "R2R3R4", "R2R3R4", "R4", -1},
    {"DFFR", "R4", "DR2", "R2R3R4", "R2R3R4", "R4", -1},
    {"$LWBPSBI", "R3", "2", "R3", "-", "R3", 3},
    {"$LWBPADI", "R3", "2", "R3", "-", "R3", 3},
    {"$IMUL", "R4", "10", "R4R7", "R4R7", "R7", -1},
    {"ERROR", "", "", "-", "-", "-", -1},
    {"ROM", "3", "", "*", "*", "*", -1},
};
// clang-format on

class OptimRegisterFacts : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the lines one test adds are not there in
    // the next.
    OptimRegisterFacts() {
        optim.functions.push_back(std::make_unique<Function>());
        // The list owns the function and this is a plain pointer to it. The function lives on the
        // heap, so the pointer stays valid even if the list grows.
        optim.current = optim.functions.back().get();
        // What a return reads depends on this: with 1 the XRET row expects R0, and with 0 left in
        // place that row could not be checked.
        optim.current->returnKind = 1;
    }
    // The line as the loader leaves it, appended to the function; its index.
    int Add(int opcode, const std::string& operand1, const std::string& operand2 = {}) {
        Line line;
        line.opcode = opcode;
        line.operand1 = operand1;
        line.operand2 = operand2;
        // JRZ, JRNZ and DJNZ test a register in operand 1 and have their target in operand 2; the
        // other jumps have the target in operand 1. JRZ R1,L1 thus gets L1 as operand 3.
        if (IsJumpOpcode(opcode))
            line.operand3 = opcode == OpJRZ || opcode == OpJRNZ || opcode == OpDJNZ ? operand2 : operand1;
        // Keeps the text in step with the fields, in the form " LW R1,R2", with the comma left out
        // when there is no second operand.
        line.text =
            " " + std::string(OpcodeMnemonic(opcode)) + " " + operand1 + (operand2.empty() ? "" : ",") + operand2;
        // The vector may move its lines when it grows, so a reference to a line must not be used
        // after a further Add. That is why callers get an index.
        optim.current->lines.push_back(line);
        return static_cast<int>(optim.current->lines.size()) - 1;
    }

    // The order of these members matters: they are built from top to bottom, the log from the
    // clock, the reports from the log and the flag, and the optimiser from the options and the
    // reports.
    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    OptimBuildLogReports reports{log, failed};
    OptimOptions options;
    COptim optim{options, false, reports, nullptr, {}};
};

TEST_F(OptimRegisterFacts, PerOpcodeTable) {
    std::set<int> covered;
    // All rows go into one function, so each line follows that of the row before. RJMP comes after
    // POP R4 and not after XPOP BP, so it counts as a plain jump and reads just R4; moving rows
    // can change such answers.
    for (const Row& row : Rows) {
        const int opcode = LookupOpcode(row.mnemonic);
        // An unknown mnemonic gives 0. The test stops there, since the answers for such a line
        // would mean nothing.
        ASSERT_NE(opcode, 0) << row.mnemonic;
        covered.insert(opcode);
        const int index = Add(opcode, row.operand1, row.operand2);
        SCOPED_TRACE(optim.current->lines[static_cast<size_t>(index)].text);
        // The flag selects the view: false asks for all registers the line reads or names, true
        // just for the sources.
        EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(index, false)), MaskText(Mask(row.reads)));
        EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(index, true)), MaskText(Mask(row.sources)));
        EXPECT_EQ(MaskText(optim.facts.WrittenRegisterMask(index)), MaskText(Mask(row.written)));
        EXPECT_EQ(optim.facts.LoadedRegister(index), row.loaded);
        // The shared single-register views agree with the masks.
        for (int reg = 0; reg < 8; ++reg) {
            EXPECT_EQ(optim.facts.ReadsRegister(index, reg, true), (Mask(row.sources) & RegisterBit(reg)) != 0) << reg;
            // With -1 in the row no register number matches, so the answer has to be false for all
            // eight.
            EXPECT_EQ(optim.facts.LoadsRegister(index, reg), reg == row.loaded) << reg;
        }
    }
    // Opcodes count from 1, as 0 means unknown. A new opcode fails here until it has a row, so its
    // facts cannot be left unstated.
    for (int opcode = 1; opcode <= HighestOpcode; ++opcode)
        EXPECT_TRUE(covered.contains(opcode)) << OpcodeMnemonic(opcode) << " has no row";
}

TEST_F(OptimRegisterFacts, SharedViewsCountAsThePassesExpect) {
    // Start values that are no register, so a call that fails to fill them shows up in the checks.
    int r1 = -1;
    int r2 = -1;
    const int add = Add(OpADD, "R1", "R2");
    // The result is the number of registers found; they are stored from the first variable on, in
    // operand order.
    EXPECT_EQ(optim.facts.ReadRegisters(add, r1, r2, false), 2);
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);
    // With a count of 1 just the first variable is meaningful. The second may still hold the
    // result of an earlier call, so it is not checked.
    EXPECT_EQ(optim.facts.WrittenRegisters(add, r1, r2), 1);
    EXPECT_EQ(r1, 1);

    const int lw = Add(OpLW, "R1", "R2");
    // The destination is left out and the source moves up into the first variable, so the position
    // does not tell which operand a register came from.
    EXPECT_EQ(optim.facts.ReadRegisters(lw, r1, r2, true), 1);
    EXPECT_EQ(r1, 2);

    const int lx = Add(OpLX, "R4", "DP0+R3+2");
    EXPECT_EQ(optim.facts.ReadRegisters(lx, r1, r2, true), 1);
    EXPECT_EQ(r1, 3);
    std::string source;
    EXPECT_EQ(optim.facts.LoadedRegister(lx, &source), 4);
    // The text describes the loaded value without the names in the operand: DP0 and R3 are gone,
    // and the offset 2 is kept.
    EXPECT_EQ(source, "?1+2");

    const int frame = Add(OpLX, "R4", "BP-2+6");
    EXPECT_EQ(optim.facts.LoadedRegister(frame, &source), 4);
    // The two offsets are added up: -2 + 6 = 4. Frame operands written differently thus give the
    // same text for the same slot.
    EXPECT_EQ(source, "*BP+4");

    // The compare counts as writing both registers in the shared view, not in the mask.
    const int cmp = Add(OpCMP, "R1", "R2");
    EXPECT_EQ(optim.facts.WrittenRegisters(cmp, r1, r2), 2);
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);

    const int lwi = Add(OpLWI, "R4", "R1++");
    // The loaded register comes first and the incremented one second, so R1 lands in r2.
    EXPECT_EQ(optim.facts.WrittenRegisters(lwi, r1, r2), 2);
    EXPECT_EQ(r2, 1);

    // A byte half loads nothing as a whole, yet names the register.
    const int half = Add(OpLI, "R4L", "5");
    // R4L changes half of R4 and the other half survives, so a pass must not treat this line as
    // giving R4 a new value.
    EXPECT_EQ(optim.facts.LoadedRegister(half), -1);
    EXPECT_TRUE(optim.facts.NamesRegisterPart(half, 4));
    EXPECT_FALSE(optim.facts.NamesRegisterPart(half, 5));
    const int stbi = Add(OpSTBI, "R5H", "R1");
    // The half may be in either operand: R5H is the first one here, R6L in the line below the
    // second.
    EXPECT_TRUE(optim.facts.NamesRegisterPart(stbi, 5));
    const int lwhb = Add(OpLWHB, "R4", "R6L");
    EXPECT_TRUE(optim.facts.NamesRegisterPart(lwhb, 6));

    const int dadd = Add(OpDADD, "DR2", "DR4");
    // The number of pair operands: 2 for DADD DR2,DR4, 1 for DNOT DR2, and 0 for the plain ADD.
    EXPECT_EQ(optim.facts.PairKind(dadd), 2);
    // DR4 covers R4 and R5, so its upper half counts as used although the text names only DR4. R1
    // lies just below DR2 and must not match.
    EXPECT_TRUE(optim.facts.PairUsesRegister(dadd, 5));
    EXPECT_FALSE(optim.facts.PairUsesRegister(dadd, 1));
    EXPECT_EQ(optim.facts.PairKind(Add(OpDNOT, "DR2")), 1);
    EXPECT_EQ(optim.facts.PairKind(add), 0);
}

// The answers are kept with each line: an edit through the line edits gives the edited line's
// answers, and what a return reads follows the line before it and the function.
TEST_F(OptimRegisterFacts, KeptAnswersFollowTheLineEdits) {
    const int load = Add(OpLW, "R1", "R2");
    // Asking before the edit matters: it makes the optimiser keep an answer, which the edit then
    // has to replace.
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(load, true)), "R2");
    EXPECT_EQ(optim.facts.LoadedRegister(load), 1);
    Line& line = optim.current->lines[static_cast<size_t>(load)];
    // Goes from the fields to the line: the operand is changed first, then RebuildLine brings the
    // rest into agreement.
    line.operand2 = "R5";
    optim.edits.RebuildLine(line);
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(load, true)), "R5");
    // Goes the other way: the text is changed and ParseLine derives the fields. The opcode changes
    // from LW to LI as well, so both the loaded register and the written mask must follow.
    line.text = " LI R3,4";
    optim.edits.ParseLine(line);
    EXPECT_EQ(optim.facts.LoadedRegister(load), 3);
    EXPECT_EQ(MaskText(optim.facts.WrittenRegisterMask(load)), "R3");
    line.text = " STBI R6L,R1";
    optim.edits.ParseLine(line);
    EXPECT_TRUE(optim.facts.NamesRegisterPart(load, 6));
    // An emptied line stays in the function and keeps its index, but must answer that it reads
    // nothing and names no register half.
    optim.edits.EmptyLine(line);
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(load, false)), "-");
    EXPECT_FALSE(optim.facts.NamesRegisterPart(load, 6));

    const int pop = Add(OpXPOP, "BP");
    const int jump = Add(OpRJMP, "R4");
    // RJMP R4 straight after XPOP BP counts as a return, so it reads the return value in R0
    // besides its own R4.
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(jump, false)), "R0R4");
    // Changes the function and not the line. The answer must still move on to R0 and R1, so the
    // answer of a return cannot be kept for its line alone.
    optim.current->returnKind = 2;
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(jump, false)), "R0R1R4");
    // Taken after both lines were added, since adding a line may move the earlier ones.
    Line& before = optim.current->lines[static_cast<size_t>(pop)];
    before.text = " XPOP R5";
    optim.edits.ParseLine(before);
    // With XPOP R5 before it the jump is no longer a return and reads its own register alone. The
    // jump's line was not touched; the edit one line earlier is what changes the answer.
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(jump, false)), "R4");
}

#ifndef NDEBUG
// A step that changes a field and asks before rebuilding the line, without forgetting its
// answers, is stopped on the spot in a Debug build.
TEST_F(OptimRegisterFacts, AStaleAnswerStopsADebugBuild) {
    const int load = Add(OpLW, "R1", "R2");
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(load, false)), "R1R2");
    // Writes the field directly, without RebuildLine, so the kept answer still says R2 while the
    // line says R5.
    optim.current->lines[static_cast<size_t>(load)].operand2 = "R5";
    // The statement runs in a child process, which is expected to die with "stale" in its error
    // output. The test itself goes on with the line as it was.
    EXPECT_DEATH(optim.facts.ReadRegisterMask(load, false), "stale");
    // Dropping the kept answers is enough to ask again after a direct change; the next call works
    // from the fields and finds R5.
    optim.current->lines[static_cast<size_t>(load)].ForgetFacts();
    EXPECT_EQ(MaskText(optim.facts.ReadRegisterMask(load, false)), "R1R5");
}
#endif

TEST_F(OptimRegisterFacts, CalleeRegisterSets) {
    // The text after the first "$" lists the parameter registers and the text after the second the
    // preserved ones, in any order: R7 and R2, then R1 and R3.
    const int call = Add(OpPseudoXCALL, "___trace_entryC$R7R2$R1R3");
    std::array<int, 8> parameters{};
    std::array<int, 8> preserved{};
    ASSERT_TRUE(optim.facts.CallRegisterSets(call, &parameters, &preserved));
    // The arrays are indexed by register number, so R7R2 sets the entries 2 and 7.
    EXPECT_EQ(parameters, (std::array<int, 8>{0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(preserved, (std::array<int, 8>{0, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(optim.facts.CallReads(call, 7), 1);
    // R0 is in neither list. A register the name does not list as preserved counts as changed by
    // the call.
    EXPECT_EQ(optim.facts.CallPreserves(call, 0), 0);

    // Fewer than two "$": no parameters, nothing preserved. An odd last character is ignored.
    const int plain = Add(OpPseudoXCALL, "_f$R1");
    ASSERT_TRUE(optim.facts.CallRegisterSets(plain, &parameters, &preserved));
    // The array still holds R2 and R7 from the call above, so this also shows that the function
    // clears it before filling it.
    EXPECT_EQ(parameters, (std::array<int, 8>{}));
    const int odd = Add(OpPseudoXCALL, "_f$R4R$");
    ASSERT_TRUE(optim.facts.CallRegisterSets(odd, &parameters, &preserved));
    // Of "R4R" just the complete R4 counts, and the empty second list is accepted.
    EXPECT_EQ(parameters, (std::array<int, 8>{0, 0, 0, 0, 1, 0, 0, 0}));

    // Any other line reads none and preserves all.
    const int other = Add(OpXCALL, "_f");
    EXPECT_FALSE(optim.facts.CallRegisterSets(other, &parameters, &preserved));
    // These are the answers for a line without register lists, not a promise about the call: the
    // table has a plain XCALL changing all eight registers. Code that asks whether a register
    // survives has to look at the written mask too.
    EXPECT_EQ(optim.facts.CallReads(other, 0), 0);
    EXPECT_EQ(optim.facts.CallPreserves(other, 0), 1);

    // R0 is set beforehand to show that the helper's registers are added to the array and nothing
    // in it is cleared.
    std::array<int, 8> regs{1, 0, 0, 0, 0, 0, 0, 0};
    HelperRegisters("__SCMPGE", regs);
    EXPECT_EQ(regs, (std::array<int, 8>{1, 0, 0, 0, 1, 1, 0, 0}));
    // A name that is not a known helper leaves the array as it was, so the caller cannot tell from
    // it whether the name was recognised.
    HelperRegisters("__other", regs);
    EXPECT_EQ(regs, (std::array<int, 8>{1, 0, 0, 0, 1, 1, 0, 0}));
}

TEST_F(OptimRegisterFacts, RegisterClassesAndOperandNames) {
    // Register numbers are not simply split into halves: R0 goes with R7, while R3 and R4 are
    // neighbours in different classes.
    EXPECT_TRUE(SameRegisterClass(1, 3));
    EXPECT_TRUE(SameRegisterClass(0, 7));
    EXPECT_FALSE(SameRegisterClass(3, 4));
    // The lookups below give -1 for no register. That has to count as a mismatch, so a result can
    // be passed on without a check.
    EXPECT_FALSE(SameRegisterClass(-1, 2));
    // A pair gives its first register and a byte half the register it belongs to. DR8 has the
    // right form but a number out of range, so it gives -1.
    EXPECT_EQ(OperandRegister("DR5"), 5);
    EXPECT_EQ(OperandRegister("R4H"), 4);
    EXPECT_EQ(OperandRegister("DR8"), -1);
    // The index is the register after the "+", wherever further offsets follow; an operand that
    // starts with the register counts through its "++" ending.
    EXPECT_EQ(IndexRegister("DP0+R3+2"), 3);
    EXPECT_EQ(IndexRegister("R1++"), 1);
    EXPECT_EQ(IndexRegister("_x+2"), -1);
    // Both signs are present here, and the result is the register, not just the fact that it is
    // incremented.
    EXPECT_EQ(PostIncrementRegister("DP0+R3++"), 3);
    EXPECT_EQ(PostIncrementRegister("DP0+R3"), -1);
    // Short and cut-off texts: no register, and nothing read beyond the text.
    EXPECT_EQ(IndexRegister("DP0+R"), -1);
    EXPECT_EQ(IndexRegister("+"), -1);
    EXPECT_EQ(IndexRegister(""), -1);
    EXPECT_EQ(IndexRegister("DP1+R7"), 7);
    // The signs have to follow the register; in front of it they do not make a post-increment.
    EXPECT_EQ(PostIncrementRegister("++R1"), -1);
    EXPECT_EQ(PostIncrementRegister("+"), -1);
    EXPECT_EQ(PostIncrementRegister("R2++"), 2);
}

// The operand scans read the characters in place; the register-name parser, which skips leading
// blanks and takes either case, is the reference. Every text of up to four characters from an
// alphabet of register names, digits in and out of range, byte halves, blanks and "+".
TEST_F(OptimRegisterFacts, OperandScansAgreeWithTheRegisterNameParser) {
    // Twelve characters give 1 + 12 + 144 + 1728 + 20736 = 22621 texts. A further character or a
    // greater length multiplies that quickly.
    const std::string alphabet = "RrD0378+LHl ";
    std::vector<std::string> texts = {""};
    for (size_t length = 1; length <= 4; ++length) {
        // The size is taken before the loop because the loop appends to the same list. Without it
        // the new texts would be visited as well.
        const size_t from = texts.size();
        for (size_t at = 0; at < from; ++at)
            if (texts[at].size() == length - 1)
                for (char c : alphabet)
                    texts.push_back(texts[at] + c);
    }
    // Exactly three characters, with the half in upper case: the "l" in the alphabet is there to
    // show that "R3l" is refused, even though the parser takes either case for the register.
    const auto byteRegister = [](std::string_view text) {
        return text.size() == 3 && (text[2] == 'L' || text[2] == 'H') && ParseRegisterName(text) >= 0;
    };
    // The first "+R" decides alone: the two characters from its R on are parsed, and if they are
    // no register the result is -1 without trying the "++" ending.
    const auto indexRegister = [](std::string_view text) {
        const size_t plus = text.find("+R");
        if (plus != std::string_view::npos)
            return ParseRegisterName(text.substr(plus + 1, 2));
        // Reached when there is no "+R". The length check keeps a bare "++" from being parsed as
        // an empty name; "R3++" is cut to "R3" and gives 3.
        return text.size() > 2 && text.ends_with("++") ? ParseRegisterName(text.substr(0, text.size() - 2)) : -1;
    };
    // Builds on the index rule: a text without "++", or with it at the front, gives -1, and the
    // rest get their index register. "R3++" gives 3, "++R3" gives -1.
    const auto postIncrementRegister = [&](std::string_view text) {
        return text.find("++") == std::string_view::npos || text.starts_with("++") ? -1 : indexRegister(text);
    };
    for (const std::string& text : texts) {
        // The quotes make leading and trailing blanks visible when a text fails.
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(IsByteRegister(text), byteRegister(text));
        EXPECT_EQ(IndexRegister(text), indexRegister(text));
        EXPECT_EQ(PostIncrementRegister(text), postIncrementRegister(text));
    }
}

} // namespace
} // namespace qor
