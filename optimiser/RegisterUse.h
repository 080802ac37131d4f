// What each Kyv opcode does to the registers R0-R7, as the optimiser's passes need it: which
// operand it loads, which registers it writes, whether its operands are register pairs, and the
// registers it touches without naming them. One table for every opcode number of Opcodes.h; the
// per-line questions (COptim::ReadRegisters and the like) combine it with the line's operands.
#pragma once
#include "common/RegisterNames.h"
#include "optimiser/Opcodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Bit n stands for register Rn.
using RegisterMask = uint8_t;
inline constexpr RegisterMask AllRegisters = 0xFF;

inline constexpr RegisterMask RegisterBit(int reg) {
    return reg >= 0 && reg <= 7 ? static_cast<RegisterMask>(1u << reg) : RegisterMask{0};
}

// Register contents R0-R7 as value texts: empty, or "value:" followed by aliases each ended by ";".
using RegisterTable = std::array<std::string, 8>;

// How a line hands a value to a register.
enum class LoadForm : uint8_t {
    None,
    // Operand 1 receives operand 2 (LI, LW, LIW, ...).
    Operand2,
    // Operand 1 receives the memory cell operand 2 addresses (LX, $LX, LXS).
    Memory,
    // Operand 1 receives a value nobody can name (LWI, RDIO, POP, ...).
    Unknown,
    // The register of operand 2 receives operand 1 (STW).
    Store,
    // Operand 1 receives 0 (CLRW).
    Zero,
    // Operand 1 receives BP plus operand 2 ($LWBPADI).
    FrameAddress,
};

// Which registers a line writes besides what it loads.
enum class WriteForm : uint8_t {
    None,
    Operand1,
    // Operand 1 names a pair: it and the register after it.
    Pair1,
    // The product register of the multiplications.
    R7,
    // The four registers from operand 1 (R0 or R4) on.
    Quad1,
    // Operand 1, operand 2 and R7 (SMUL: its result registers are not settled, so all count).
    Operands12R7,
};

// Flow that the liveness walk and the register following cannot see through.
enum class FlowForm : uint8_t {
    Straight,
    // Ends the function's flow or leaves it (XRET, the register return).
    Return,
    // Goes somewhere the optimiser cannot follow and may read or change any register.
    Opaque,
};

struct OpcodeRegisterUse {
    LoadForm load = LoadForm::None;
    // The loaded operand is a pair (DLX, DLA, ...): the register after it changes too.
    bool loadsPair = false;
    WriteForm write = WriteForm::None;
    // The written-register view the passes share counts the compare as writing its operands.
    bool countsAsWriting = false;
    // 2: both register operands are pairs, 1: operand 1 is one, 0: none.
    int pairKind = 0;
    // Operand 2 names a pair that the line reads (the pointer pair of LXI, the source of DLR).
    bool readsPair2 = false;
    // Reads the four registers from operand 1 on (QPUSH).
    bool readsQuad1 = false;
    // Reads R7 besides its operands (the multiplications).
    bool readsR7 = false;
    // Reads R0 as the port number when operand 2 is empty (RDIO, WRIO and their pair forms).
    bool portInR0 = false;
    // Reads R0 always (ANDIO, ORIO).
    bool readsR0 = false;
    // Changes memory through operand 1 when that names no register (CLRW _x, INCW _x).
    bool writesMemoryOperand1 = false;
    // Stores into memory (the value cells of the aliases may change).
    bool storesMemory = false;
    // Changes the hardware stack in a way the value stack does not follow.
    bool touchesStack = false;
    // Reads or sets the flags.
    bool readsFlags = false;
    bool setsFlags = false;
    FlowForm flow = FlowForm::Straight;
};

// The rows by opcode number; row 0 is the empty row.
extern const std::array<OpcodeRegisterUse, HighestOpcode + 1> UseTableOfOpcodes;

// The row of an opcode; opcodes without one (0 and numbers outside the table) give the empty row.
inline const OpcodeRegisterUse& RegisterUseOf(int opcode) {
    return UseTableOfOpcodes[opcode > 0 && opcode <= HighestOpcode ? static_cast<size_t>(opcode) : 0];
}

// A register operand: "R0"-"R7" (a byte half "R4L" gives its register) or the pair name
// "DR0"-"DR7" (its first register); -1 for anything else. Asked millions of times per file, so
// the common forms are answered here and only the rest goes to the register-name parser.
inline int OperandRegister(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '7'; };
    if (text.size() == 2 && text[0] == 'R' && digit(text[1]))
        return text[1] - '0';
    if (text.size() == 3 && text[0] == 'D' && text[1] == 'R' && digit(text[2]))
        return text[2] - '0';
    // Not a register name, nor one behind leading blanks.
    if (text.empty() || (static_cast<unsigned char>(text[0]) > 32 && text[0] != 'R' && text[0] != 'r'))
        return -1;
    return ParseRegisterName(text);
}

// True for "R4L" and the like: an operand that names only one byte of a register (the register
// letter in either case). Asked of most operands by every walk, so it reads the three characters
// in place.
inline bool IsByteRegister(std::string_view text) {
    return text.size() == 3 && (text[2] == 'L' || text[2] == 'H') && (text[0] == 'R' || text[0] == 'r') &&
           text[1] >= '0' && text[1] <= '7';
}

// A whole register "R0"-"R7"; -1 for a byte half, a pair name or anything else.
int WholeRegisterOperand(std::string_view text);

// The index register of an addressing operand "DP0+R3..." (the register after the first "+R"),
// or the register of a post-incremented "R1++"; -1 when the operand has neither.
int IndexRegister(std::string_view operand);

// The register sets in a callee name "name$parameters$preserved" (each a run of "R0".."R7");
// false, with both masks empty, when the name has fewer than two "$".
bool CalleeRegisterSets(std::string_view callee, RegisterMask& parameters, RegisterMask& preserved);

// What the routine an LCALL names does to the registers: the runtime comparison helpers read R4
// and R5 and change none; a name with register sets (a lowered $XCALL) reads its parameters and
// changes what it does not preserve; any other routine may read and change every register.
void RoutineRegisters(std::string_view callee, RegisterMask& reads, RegisterMask& writes);

// ORs into regs the registers the runtime routine reads (the comparison helpers'; none for any
// other name).
void HelperRegisters(const std::string& name, std::array<int, 8>& regs);

// R1-R3 form one class, R0 and R4-R7 the other.
bool SameRegisterClass(int a, int b);

// The register a post-incremented operand advances ("DP0+R3++" gives 3, "R1++" gives 1); -1
// when the operand has no "++".
int PostIncrementRegister(std::string_view operand);

} // namespace qor
