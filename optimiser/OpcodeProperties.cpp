// The property table: jump flag and size (or the rule that gives the size) per opcode. DJNZ
// counts as a jump: it loops back to its label, and flow analysis must see that edge.
#include "optimiser/OpcodeProperties.h"

#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/RegisterUse.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace qor {

namespace {

// Holds what the optimiser knows about each opcode by number: whether it jumps and how many words
// it takes. BuildTable fills the table at compile time, JumpOpcodeFlags is derived from it, and
// InstructionSize reads it through PropertyOf, working out from the operands the sizes that are
// not fixed. IsShiftOrRotate and TakesOperands use their own switches instead, so a new opcode may
// need an entry in both places.
enum class SizeRule { Fixed, Immediate, Return, Port };

// An opcode that no row names keeps known at false, which tells it apart from one whose size of 0
// only means that a rule computes it.
struct OpcodeProperty {
    bool known = false;
    int jump = 0;
    int size = 0;
    SizeRule rule = SizeRule::Fixed;
};

using PropertyTable = std::array<OpcodeProperty, HighestOpcode + 1>;

// Each listed opcode gets its whole entry replaced, so if an opcode stood in two rows the later
// one would win.
constexpr void SetRows(PropertyTable& table, int jump, int size, SizeRule rule, std::initializer_list<Opcode> opcodes) {
    for (Opcode opcode : opcodes)
        table[opcode] = {true, jump, size, rule};
}

constexpr PropertyTable BuildTable() {
    PropertyTable t{};
    const SizeRule fixed = SizeRule::Fixed;
    SetRows(t, 1, 1, fixed,
            {OpSJMP, OpJC, OpJNC, OpJAE, OpJB, OpJZ, OpJNZ, OpJS, OpJNS, OpJRZ, OpJRNZ, OpJBZ, OpJBNZ, OpDJNZ});
    SetRows(t, 1, 2, fixed, {OpLJMP, OpJE, OpJNE, OpJAS, OpJAES, OpJBS, OpJBES});
    SetRows(t, 0, 1, fixed,
            {OpLW,        OpCMP,   OpADD,    OpAND,   OpOR,   OpSUB,    OpSTW,   OpLWI,  OpLBI,  OpSTWI, OpSTBI,
             OpCLRW,      OpLFW,   OpINCW,   OpDECW,  OpLBB,  OpADB,    OpLWHB,  OpLWBS, OpLX,   OpSTX,  OpPseudoLX,
             OpPseudoSTX, OpSCALL, OpSTL,    OpSHL,   OpRL,   OpRLC,    OpSAR,   OpSHR,  OpRR,   OpRRC,  OpNOT,
             OpNEG,       OpADC,   OpMUL,    OpPUSH,  OpPOP,  OpRJMP,   OpRCALL, OpSTC,  OpCLC,  OpRET,  OpXPUSH,
             OpXPOP,      OpUMUL,  OpXRCALL, OpTST,   OpXOR,  OpDCMP,   OpDADD,  OpDAND, OpDOR,  OpDSUB, OpDTST,
             OpDXOR,      OpDNOT,  OpDNEG,   OpSWAP,  OpDMUL, OpSMUL,   OpDSHL,  OpDSAR, OpDSHR, OpDLRU, OpQPUSH,
             OpQPOP,      OpDLX,   OpDSTX,   OpDPUSH, OpDPOP, OpDXPUSH, OpDLR,   OpCWD,  OpLXI,  OpSTXI, OpRDTR0,
             OpRDTR1,     OpRDT0,  OpRDT1,   OpFFL,   OpFFR,  OpBLXI,   OpBSTXI, OpROM});
    SetRows(t, 0, 2, fixed,
            {OpLIW,   OpLXS,    OpSTXS,          OpLCALL,         OpXPUSHI,    OpXCALL, OpPseudoXCALL, OpSXSP,
             OpDLXS,  OpDSTXS,  OpDLIS,          OpLXL,           OpSTXL,      OpLXA,   OpSTXA,        OpDLXI,
             OpDSTXI, OpDLA,    OpANDIO,         OpORIO,          OpDRDIO,     OpDWRIO, OpDFFL,        OpDFFR,
             OpLXI24, OpSTXI24, OpPseudoLWBPSBI, OpPseudoLWBPADI, OpPseudoIMUL});
    SetRows(t, 0, 3, fixed, {OpDLI});
    // The 0 in these last three rows is a placeholder: InstructionSize returns the size field only
    // for the Fixed rule.
    SetRows(t, 0, 0, SizeRule::Immediate, {OpLI, OpCPI, OpADI, OpANI, OpORI, OpSBI, OpTSTI, OpXRI});
    SetRows(t, 0, 0, SizeRule::Return, {OpXRET});
    SetRows(t, 0, 0, SizeRule::Port, {OpRDIO, OpWRIO});
    return t;
}

// Built by the compiler: asked for nearly every line by every walk.
constexpr PropertyTable Properties = BuildTable();

// The range is checked before the table is indexed, so zero, negative and too large numbers give
// null, as do gaps in the numbering.
const OpcodeProperty* PropertyOf(int opcode) {
    if (opcode <= 0 || opcode > HighestOpcode || !Properties[opcode].known)
        return nullptr;
    return &Properties[opcode];
}

} // namespace

namespace {

// Entry 0 stays 0 because the loop starts at 1, matching PropertyOf, which rejects opcode 0 as
// well.
constexpr std::array<uint8_t, HighestOpcode + 1> BuildJumpFlags() {
    std::array<uint8_t, HighestOpcode + 1> flags{};
    for (size_t opcode = 1; opcode < flags.size(); ++opcode)
        flags[opcode] = Properties[opcode].known && Properties[opcode].jump ? 1 : 0;
    return flags;
}

} // namespace

constexpr std::array<uint8_t, HighestOpcode + 1> JumpOpcodeFlags = BuildJumpFlags();

// The size is in words; an opcode without a table entry counts as 0.
int InstructionSize(int opcode, std::string_view operand1, std::string_view operand2) {
    const OpcodeProperty* property = PropertyOf(opcode);
    if (!property)
        return 0;
    int32_t value = 0;
    switch (property->rule) {
    case SizeRule::Fixed:
        return property->size;
    case SizeRule::Immediate:
        // An operand that does not evaluate to a number, such as a symbol, gets the long form.
        if (!EvalNumber(operand2, value))
            return 2;
        // The unsigned cast sends negative values to the long form: 255 takes one word, 256 takes
        // two, and -1 becomes 4294967295 and takes two.
        return static_cast<uint32_t>(value) <= 255 ? 1 : 2;
    case SizeRule::Return:
        if (operand1.empty())
            return 1;
        // With an operand, 6 still fits in one word, while 7 or text that is no number takes two.
        return EvalNumber(operand1, value) && value < 7 ? 1 : 2;
    case SizeRule::Port:
        return operand2.empty() ? 1 : 2;
    }
    // Every rule returns inside the switch; one added without a case would end here with size 0.
    return 0;
}

bool IsShiftOrRotate(int opcode) {
    switch (opcode) {
    case OpSHL:
    case OpRL:
    case OpRLC:
    case OpSAR:
    case OpSHR:
    case OpRR:
    case OpRRC:
        return true;
    default:
        return false;
    }
}

// Decides whether the opcode can take these operands where byte registers are concerned. Opcodes
// with a byte form accept any operands; for the rest a byte register in either operand gives
// false. OpSBI and OpXRI share the immediate size rule but are not listed here, so they fall under
// the default.
bool TakesOperands(int opcode, std::string_view operand1, std::string_view operand2) {
    if (IsShiftOrRotate(opcode))
        return true;
    switch (opcode) {
    // The byte forms of the short immediates, of the indexed accesses (the Cxxx byte accesses
    // too), of the bit jumps, of NOT and NEG, and the moves of a byte from a byte register.
    case OpLI:
    case OpCPI:
    case OpADI:
    case OpANI:
    case OpORI:
    case OpTSTI:
    case OpLX:
    case OpSTX:
    case OpBLXI:
    case OpBSTXI:
    case OpJBZ:
    case OpJBNZ:
    case OpSTL:
    case OpLBI:
    case OpSTBI:
    case OpNOT:
    case OpNEG:
    case OpLBB:
    case OpADB:
    case OpLWHB:
    case OpLWBS:
        return true;
    default:
        return !IsByteRegister(operand1) && !IsByteRegister(operand2);
    }
}

} // namespace qor
