// The register table of the opcodes and the per-line register questions built on it.
//
// The rows were checked against the Kyv instruction forms: 32-bit instructions name their pair as
// DRn, so every pair operand counts both registers; byte halves (R4L) change only part of a
// register, so a line writing one loads nothing and still reads the register; instructions whose
// effect on the registers is not settled (SMUL, the ROM entry, the subroutine calls) count as
// touching more rather than less, because a pass that believes a register untouched may delete
// or reuse a value that the line changed.
#include "optimiser/RegisterFacts.h"

#include "optimiser/OptimModel.h"
#include "optimiser/RegisterValueTable.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace qor {

namespace {

using UseTable = std::array<OpcodeRegisterUse, HighestOpcode + 1>;

// Each row sets one field and leaves the others alone, so an opcode may stand in several lists and
// gathers its facts from all of them. OpDRDIO, for example, gets its load form, the pair flag, its
// write form, its pair kind and the port rule from five different rows.
template <typename Set>
constexpr void ForEach(UseTable& table, std::initializer_list<Opcode> opcodes, Set set) {
    for (Opcode opcode : opcodes)
        set(table[opcode]);
}

// An opcode that no row names keeps the defaults of a value-initialised entry. For the fields with
// several values (load, write, pairKind, flow) no opcode is listed under two of them, so the order
// of the rows does not matter. Keep it so when adding one, because a later row would silently
// replace the earlier value.
constexpr UseTable BuildUseTable() {
    UseTable t{};
    ForEach(t, {OpLI, OpLW, OpLIW, OpLXL}, [](auto& u) { u.load = LoadForm::Operand2; });
    ForEach(t, {OpLX, OpPseudoLX, OpLXS}, [](auto& u) { u.load = LoadForm::Memory; });
    // These fill a register with something the value table cannot express, so LoadedRegister hands
    // out a fresh unknown as their source.
    ForEach(t, {OpLWI, OpRDIO, OpRDTR0, OpRDTR1, OpPOP, OpXPOP, OpDRDIO, OpDLA, OpDLX, OpDLXS, OpDLIS},
            [](auto& u) { u.load = LoadForm::Unknown; });
    // LoadedRegister names only the first register of such a load. This flag is what makes
    // WrittenMaskOf add the second: a load into R4 then marks R4 and R5.
    ForEach(t, {OpDRDIO, OpDLA, OpDLX, OpDLXS, OpDLIS}, [](auto& u) { u.loadsPair = true; });
    t[OpSTW].load = LoadForm::Store;
    t[OpCLRW].load = LoadForm::Zero;
    t[OpPseudoLWBPADI].load = LoadForm::FrameAddress;
    t[OpPseudoLWBPSBI].load = LoadForm::FrameAddress;

    ForEach(t,
            {OpADI, OpORI, OpANI, OpSBI, OpXRI, OpADD, OpAND, OpOR, OpSUB, OpLBI, OpLWI, OpINCW, OpDECW, OpLBB, OpADB,
             OpLWHB, OpLWBS, OpDJNZ, OpSTL, OpSHL, OpRL, OpRLC, OpSAR, OpSHR, OpRR, OpRRC, OpNOT, OpNEG, OpADC, OpPOP,
             OpXPOP, OpXOR, OpRDIO, OpRDTR0, OpRDTR1,
             // Checked against the instruction forms: these load operand 1 as well.
             OpLFW, OpLXA, OpLXI, OpLXI24, OpBLXI, OpFFL, OpFFR, OpDFFL, OpDFFR},
            [](auto& u) { u.write = WriteForm::Operand1; });
    ForEach(t,
            {OpDADD, OpDAND, OpDOR, OpDSUB, OpDXOR, OpDNOT, OpDNEG, OpDMUL, OpDSHL, OpDSAR, OpDSHR, OpDRDIO,
             // Checked against the instruction forms: these change their pair as well.
             OpSWAP, OpBSWAP, OpDLRU, OpDLR, OpDLI, OpDLIS, OpDLX, OpDLXS, OpDLA, OpDPOP, OpDLXI, OpCWD},
            [](auto& u) { u.write = WriteForm::Pair1; });
    ForEach(t, {OpMUL, OpUMUL, OpPseudoIMUL}, [](auto& u) { u.write = WriteForm::R7; });
    t[OpQPOP].write = WriteForm::Quad1;
    t[OpSMUL].write = WriteForm::Operands12R7;
    // No row gives OpCMP a write form, so its operands do not enter the written mask. The flag
    // matters only to WrittenRegisters, which reports both operand registers for it.
    t[OpCMP].countsAsWriting = true;

    ForEach(t, {OpDCMP, OpDADD, OpDAND, OpDOR, OpDSUB, OpDTST, OpDXOR, OpDMUL, OpDLR}, [](auto& u) { u.pairKind = 2; });
    ForEach(t,
            {OpDNOT, OpDNEG, OpSWAP, OpDLA, OpBSWAP, OpDLRU, OpDSHL, OpDSAR, OpDSHR, OpDWRIO, OpDRDIO,
             // Checked against the instruction forms: their operand 1 is a pair too.
             OpDLX, OpDSTX, OpDLXS, OpDSTXS, OpDPUSH, OpDPOP, OpDXPUSH, OpDLI, OpDLIS, OpDLXI, OpDSTXI, OpCWD},
            [](auto& u) { u.pairKind = 1; });
    ForEach(t, {OpLXI, OpSTXI, OpDFFL, OpDFFR}, [](auto& u) { u.readsPair2 = true; });
    t[OpQPUSH].readsQuad1 = true;
    ForEach(t, {OpMUL, OpUMUL, OpPseudoIMUL, OpSMUL}, [](auto& u) { u.readsR7 = true; });
    // With an empty operand 2 the port number is taken from R0, so such a line reads R0 although
    // its text does not name it.
    ForEach(t, {OpRDIO, OpWRIO, OpDRDIO, OpDWRIO}, [](auto& u) { u.portInR0 = true; });
    ForEach(t, {OpANDIO, OpORIO}, [](auto& u) { u.readsR0 = true; });

    ForEach(t, {OpCLRW, OpLFW, OpINCW, OpDECW, OpLIW}, [](auto& u) { u.writesMemoryOperand1 = true; });
    ForEach(t,
            {OpSTX, OpPseudoSTX, OpSTXS, OpSTWI, OpSTBI, OpSTXI, OpSTXA, OpSTXL, OpBSTXI, OpSTXI24, OpDSTX, OpDSTXS,
             OpDSTXI, OpXPUSH, OpXPUSHI, OpDXPUSH},
            [](auto& u) { u.storesMemory = true; });
    ForEach(t, {OpQPUSH, OpQPOP, OpDPUSH, OpDPOP}, [](auto& u) { u.touchesStack = true; });

    ForEach(t,
            {OpJC, OpJNC, OpJAE, OpJB, OpJZ, OpJNZ, OpJS, OpJNS, OpJE, OpJNE, OpJAS, OpJAES, OpJBS, OpJBES, OpJZBUG,
             OpRLC, OpRRC, OpADC},
            [](auto& u) { u.readsFlags = true; });
    ForEach(t, {OpCPI, OpADI, OpSBI, OpCMP,   OpADD, OpSUB, OpADB,   OpSTL,         OpSHL,  OpRL,   OpSAR,       OpSHR,
                OpRR,  OpNEG, OpMUL, OpLCALL, OpSTC, OpCLC, OpXCALL, OpPseudoXCALL, OpXRET, OpUMUL, OpPseudoIMUL},
            [](auto& u) { u.setsFlags = true; });

    t[OpXRET].flow = FlowForm::Return;
    // Nothing is worked out for these beyond the worst case: both the read mask and the written
    // mask become all registers, whatever the operands say.
    ForEach(t, {OpSCALL, OpRCALL, OpROM, OpRET, OpJZBUG}, [](auto& u) { u.flow = FlowForm::Opaque; });
    return t;
}

int RegisterOf(std::string_view text) {
    return OperandRegister(text);
}

// Closes the gap when only the second register exists, so a single register always ends up in r1.
// With a = -1 and b = 3 the result is r1 = 3, r2 = -1.
void Pack(int a, int b, int& r1, int& r2) {
    r1 = a >= 0 ? a : b;
    r2 = a >= 0 ? b : -1;
}

int Count(int r1, int r2) {
    return (r1 >= 0 ? 1 : 0) + (r2 >= 0 ? 1 : 0);
}

// The count registers from first on, up to R7.
RegisterMask Run(int first, int count) {
    // Run(4, 2) is 3 shifted left by 4, the bits of R4 and R5. A first of -1, meaning no register,
    // gives an empty mask, so callers may pass an operand's register unchecked.
    return first >= 0 && first <= 7 ? static_cast<RegisterMask>(((1u << count) - 1u) << first) : RegisterMask{0};
}

// RegisterFacts::LoadedRegister without the source.
int LoadedOf(const Line& line, const OpcodeRegisterUse& use) {
    if (use.load == LoadForm::None)
        return -1;
    // The store form moves operand 1 into operand 2, so the destination is looked for on the other
    // side than in all other load forms. A byte half as destination gives -1 in both cases, since
    // the rest of the register keeps its old content.
    if (use.load == LoadForm::Store)
        return IsByteRegister(line.operand2) ? -1 : RegisterOf(line.operand2);
    return IsByteRegister(line.operand1) ? -1 : RegisterOf(line.operand1);
}

// The registers a line names for ReadRegisters, each worked out once.
struct ReadOperands {
    int first = -1;
    int second = -1;
    int index2 = -1;
};

ReadOperands ReadOperandsOf(const Line& line) {
    return {RegisterOf(line.operand1), RegisterOf(line.operand2), IndexRegister(line.operand2)};
}

// ReadRegisters once the loaded register is known.
int ReadPair(const Line& line, const OpcodeRegisterUse& use, const ReadOperands& operands, int loaded, bool sourceOnly,
             int& r1, int& r2) {
    // Gives at most two registers and their count. With sourceOnly set and a loaded register
    // known, only what the loaded value depends on is reported; otherwise the registers the
    // operands name are reported, the destination among them. The registers implied by pairs are
    // left to ReadMaskOf.
    r1 = r2 = -1;
    const int opcode = line.opcode;
    if (opcode == OpNone)
        return 0;
    const int index2 = operands.index2;
    if (sourceOnly && loaded >= 0) {
        switch (opcode) {
        case OpLW:
        case OpLWI:
            // The index register wins because an operand such as "R2++" is an address form; the
            // plain register of operand 2 serves when there is none.
            r1 = opcode == OpLWI && index2 >= 0 ? index2 : operands.second;
            break;
        case OpSTW:
            r1 = operands.first;
            break;
        case OpRDIO:
        case OpDRDIO:
            r1 = line.operand2.empty() ? 0 : operands.second;
            break;
        default:
            // Every addressed load reads its index register.
            r1 = index2;
            break;
        }
        return Count(r1, r2);
    }
    if (opcode == OpMUL || opcode == OpUMUL || opcode == OpPseudoIMUL) {
        // The multiplications take their second factor from R7, which the line does not name.
        Pack(operands.first, 7, r1, r2);
    } else if (use.portInR0) {
        Pack(operands.first, line.operand2.empty() ? 0 : operands.second, r1, r2);
    } else if (use.readsR0) {
        r1 = 0;
    } else {
        // An indexed operand 2 contributes its index register, any other the register it names
        // itself. Operand 1 is counted even where it is only the destination, which is why
        // sourceOnly exists.
        Pack(operands.first, index2 >= 0 ? index2 : operands.second, r1, r2);
    }
    return Count(r1, r2);
}

struct HelperRow {
    std::string_view name;
    RegisterMask reads;
};

// The compare helpers read R4 and R5 and, through RoutineRegisters, count as writing no register.
// A name added here is therefore a promise that the routine leaves all registers as they were.
constexpr HelperRow HelperTable[] = {
    {"__SCMPLT", RegisterBit(4) | RegisterBit(5)},
    {"__SCMPLE", RegisterBit(4) | RegisterBit(5)},
    {"__SCMPGT", RegisterBit(4) | RegisterBit(5)},
    {"__SCMPGE", RegisterBit(4) | RegisterBit(5)},
};

// ReadRegisterMask of the line alone: the registers a return hands back are the caller's to add.
RegisterMask ReadMaskOf(const Line& line, const OpcodeRegisterUse& use, const ReadOperands& operands, int loaded,
                        bool sourceOnly, int& r1, int& r2) {
    // Done before the early return below, so r1 and r2 are filled in even for a line whose mask is
    // simply all registers.
    ReadPair(line, use, operands, loaded, sourceOnly, r1, r2);
    if (line.unknownInstruction || use.flow == FlowForm::Opaque)
        return AllRegisters;
    RegisterMask mask = RegisterBit(r1) | RegisterBit(r2);
    const bool loadSource = sourceOnly && loaded >= 0;
    if (!loadSource) {
        const int first = operands.first;
        // An index register inside operand 2 is a single register and must not be widened to a
        // pair, so the second operand is dropped here. The index itself is already in the mask
        // through r2, or r1 when operand 1 names no register.
        const int second = operands.index2 >= 0 ? -1 : operands.second;
        if (use.pairKind >= 1 && first >= 0)
            mask |= Run(first, 2);
        // For OpDADD with R4 and R6 the two runs give R4, R5, R6 and R7; for OpDNOT with R4 only
        // R4 and R5 are added.
        if ((use.pairKind == 2 || use.readsPair2) && second >= 0)
            mask |= Run(second, 2);
        if (use.readsQuad1 && first >= 0)
            mask |= Run(first, 4);
        if (use.readsR7)
            mask |= RegisterBit(7);
        if (use.portInR0 && line.operand2.empty())
            mask |= RegisterBit(0);
        // The pair rule of the shared view: the register after each register read.
        if (use.pairKind >= 1)
            mask |= RegisterBit(r1 >= 0 ? r1 + 1 : -1);
        if (use.pairKind == 2)
            mask |= RegisterBit(r2 >= 0 ? r2 + 1 : -1);
    }
    if (use.readsR0)
        mask |= RegisterBit(0);
    if (line.opcode == OpPseudoXCALL) {
        RegisterMask parameters = 0;
        RegisterMask preserved = 0;
        CalleeRegisterSets(line.operand1, parameters, preserved);
        mask |= parameters;
    }
    // A routine that is neither in the helper table nor carries register sets in its name counts
    // as reading everything.
    if (line.opcode == OpLCALL) {
        RegisterMask reads = 0;
        RegisterMask writes = 0;
        RoutineRegisters(line.operand1, reads, writes);
        mask |= reads;
    }
    return mask;
}

// The mask is the complete answer to what a line changes: the loaded register or pair, byte
// halves, a post-incremented pointer, the opcode's write form and the effect of calls.
// WrittenRegisters names two registers at most, so use the mask where a missed write would matter.
RegisterMask WrittenMaskOf(const Line& line, const OpcodeRegisterUse& use, int first) {
    if (line.unknownInstruction || use.flow == FlowForm::Opaque || line.opcode == OpXCALL || line.opcode == OpXRCALL)
        return AllRegisters;
    RegisterMask mask = 0;
    const bool byteFirst = IsByteRegister(line.operand1);
    int loaded = -1;
    if (use.load == LoadForm::Store)
        loaded = IsByteRegister(line.operand2) ? -1 : RegisterOf(line.operand2);
    else if (use.load != LoadForm::None)
        loaded = byteFirst ? -1 : first;
    if (loaded >= 0)
        mask |= Run(loaded, use.loadsPair ? 2 : 1);
    // A load into a byte half loads nothing by the rule of LoadedOf, yet it changes part of the
    // register, so the register still counts as written. The store form is left out because its
    // operand 1 is the source.
    if (use.load != LoadForm::None && use.load != LoadForm::Store && byteFirst)
        mask |= RegisterBit(first);
    // An operand such as "R1++" moves the pointer on, so the line changes R1 besides its
    // destination.
    mask |= RegisterBit(PostIncrementRegister(line.operand2));
    switch (use.write) {
    case WriteForm::None:
        break;
    case WriteForm::Operand1:
        mask |= RegisterBit(first);
        break;
    case WriteForm::Pair1:
        mask |= Run(first, 2);
        break;
    case WriteForm::R7:
        mask |= RegisterBit(7);
        break;
    case WriteForm::Quad1:
        mask |= Run(first, 4);
        break;
    case WriteForm::Operands12R7:
        mask |= RegisterBit(first) | RegisterBit(RegisterOf(line.operand2)) | RegisterBit(7);
        break;
    }
    if (line.opcode == OpPseudoXCALL) {
        RegisterMask parameters = 0;
        RegisterMask preserved = 0;
        CalleeRegisterSets(line.operand1, parameters, preserved);
        // Everything the name does not list as preserved counts as written. A name without
        // register sets leaves preserved empty and so marks all registers.
        mask |= static_cast<RegisterMask>(~preserved);
    }
    if (line.opcode == OpLCALL) {
        RegisterMask reads = 0;
        RegisterMask writes = 0;
        RoutineRegisters(line.operand1, reads, writes);
        mask |= writes;
    }
    return mask;
}

// A use the register analysis does not see: a byte half of the register in either operand, or,
// for the opcodes whose operand texts hold registers, any "Rn" inside the text.
RegisterMask PartMaskOf(const Line& line) {
    if (line.opcode == OpNone)
        return 0;
    // Matches only when the half is the whole operand: "R4L" gives the bit of R4, while a half
    // inside a longer text is left to the named scan below, for the opcodes that use it.
    const auto halfOf = [](const std::string& operand) {
        return operand.size() == 3 && operand[0] == 'R' && operand[1] >= '0' && operand[1] <= '7' &&
                       (operand[2] == 'L' || operand[2] == 'H')
                   ? RegisterBit(operand[1] - '0')
                   : RegisterMask{0};
    };
    // Collects all the registers a text mentions, so "R1+R2" gives the bits of both.
    const auto named = [](const std::string& operand) {
        RegisterMask mask = 0;
        for (size_t at = 0; at + 1 < operand.size(); ++at)
            if (operand[at] == 'R' && operand[at + 1] >= '0' && operand[at + 1] <= '7')
                mask |= RegisterBit(operand[at + 1] - '0');
        return mask;
    };
    RegisterMask mask = halfOf(line.operand1) | halfOf(line.operand2);
    switch (line.opcode) {
    case OpSTWI:
    case OpSTBI:
        mask |= named(line.operand1);
        break;
    case OpLBB:
    case OpADB:
        mask |= named(line.operand1) | named(line.operand2);
        break;
    case OpLWHB:
    case OpLWBS:
        mask |= named(line.operand2);
        break;
    default:
        break;
    }
    return mask;
}

// Works out everything LineFacts keeps in one go, from the line alone. What depends on the
// function, such as the registers a return hands back, must stay out of it, because the result is
// kept with the line.
LineFacts WorkOutFacts(const Line& line) {
    LineFacts facts;
    // Set before the early return, so that an empty line is remembered as answered too.
    facts.known = true;
    // Labels and emptied lines, a good part of every function, name nothing.
    if (line.opcode == OpNone && !line.unknownInstruction && line.operand1.empty() && line.operand2.empty())
        return facts;
    const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
    const ReadOperands operands = ReadOperandsOf(line);
    const int loaded = LoadedOf(line, use);
    facts.loaded = static_cast<int8_t>(loaded);
    int r1 = -1;
    int r2 = -1;
    facts.readMask = ReadMaskOf(line, use, operands, loaded, false, r1, r2);
    facts.read1 = static_cast<int8_t>(r1);
    facts.read2 = static_cast<int8_t>(r2);
    // Only a load reads less for its source than in all.
    if (loaded >= 0) {
        // This call overwrites r1 and r2, so read1 and read2 have to be stored before it. For OpLW
        // with R4 and R6 the full mask holds R4 and R6, the source mask only R6.
        facts.sourceReadMask = ReadMaskOf(line, use, operands, loaded, true, r1, r2);
        facts.sourceRead1 = static_cast<int8_t>(r1);
        facts.sourceRead2 = static_cast<int8_t>(r2);
    } else {
        facts.sourceReadMask = facts.readMask;
        facts.sourceRead1 = facts.read1;
        facts.sourceRead2 = facts.read2;
    }
    facts.writtenMask = WrittenMaskOf(line, use, operands.first);
    facts.partMask = PartMaskOf(line);
    return facts;
}

} // namespace

// Built by the compiler: every pass asks it of nearly every line.
constexpr UseTable UseTableOfOpcodes = BuildUseTable();

// For callers that need the full register: "R4" gives 4, whereas "R4L" and "R4H" give -1.
int WholeRegisterOperand(std::string_view text) {
    return IsByteRegister(text) ? -1 : ParseRegisterName(text);
}

// The first "+R" decides: with a digit from 0 to 7 behind it that register is the answer,
// otherwise -1, and the "++" form is not tried any more. Without a "+R", a text ending in "++"
// gives the register in front, so "R2++" gives 2. A bare "++" gives -1.
int IndexRegister(std::string_view operand) {
    // Asked of nearly every operand by the register facts: a plain scan of the short text, and
    // the digit right after the "+R".
    for (size_t at = 0; at + 1 < operand.size(); ++at)
        if (operand[at] == '+' && operand[at + 1] == 'R') {
            const size_t digit = at + 2;
            return digit < operand.size() && operand[digit] >= '0' && operand[digit] <= '7' ? operand[digit] - '0' : -1;
        }
    if (operand.size() > 2 && operand.ends_with("++"))
        return ParseRegisterName(operand.substr(0, operand.size() - 2));
    return -1;
}

// The sets are written into the callee's name behind two "$" signs, as two-character register
// names. "F$R1R2$R3" means parameters R1 and R2 and preserved R3. With fewer than two signs it
// returns false and leaves both masks empty, which callers must not confuse with a routine known
// to read nothing.
bool CalleeRegisterSets(std::string_view callee, RegisterMask& parameters, RegisterMask& preserved) {
    parameters = preserved = 0;
    const size_t first = callee.find('$');
    const size_t second = first == std::string_view::npos ? std::string_view::npos : callee.find('$', first + 1);
    if (second == std::string_view::npos)
        return false;
    const auto mark = [](std::string_view set) {
        RegisterMask mask = 0;
        // Steps by whole names, so a single character left at the end is ignored.
        for (size_t at = 0; at + 2 <= set.size(); at += 2)
            mask |= RegisterBit(ParseRegisterName(set.substr(at, 2)));
        return mask;
    };
    parameters = mark(callee.substr(first + 1, second - first - 1));
    preserved = mark(callee.substr(second + 1));
    return true;
}

// Asks the helper table first, then the sets in the name, and otherwise assumes that the routine
// reads and writes everything.
void RoutineRegisters(std::string_view callee, RegisterMask& reads, RegisterMask& writes) {
    for (const HelperRow& row : HelperTable)
        if (row.name == callee) {
            reads = row.reads;
            writes = 0;
            return;
        }
    RegisterMask preserved = 0;
    if (CalleeRegisterSets(callee, reads, preserved)) {
        writes = static_cast<RegisterMask>(~preserved);
        return;
    }
    // Both must be assigned: the failed CalleeRegisterSets call has just cleared reads.
    reads = writes = AllRegisters;
}

// Only a "++" behind at least one character counts, so "++R1" gives -1 and "R1++" gives 1.
int PostIncrementRegister(std::string_view operand) {
    // Asked of every line the following walks: most operands hold no "+" at all.
    for (size_t at = 0; at + 1 < operand.size(); ++at)
        if (operand[at] == '+' && operand[at + 1] == '+')
            return at == 0 ? -1 : IndexRegister(operand);
    return -1;
}

// Without a source pointer this is a plain lookup. With one it may act on the value table: an
// unknown load draws a new unknown at each question, so asking twice about one line gives two
// different texts. If the line loads no register, source is left as it was.
int RegisterFacts::LoadedRegister(int index, std::string* source) {
    Line& line = LineAt(index);
    const int reg = FactsOf(line).loaded;
    if (reg < 0 || !source)
        return reg;
    const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
    switch (use.load) {
    case LoadForm::Store:
        *source = line.operand1;
        break;
    case LoadForm::Zero:
        *source = "0";
        break;
    case LoadForm::Unknown:
        *source = values_.NewUnknownValue(false);
        break;
    case LoadForm::FrameAddress:
        // Builds the address text with an explicit sign: an offset of "4" becomes "*BP+4" and "-2"
        // becomes "*BP-2".
        source->assign("*BP");
        if (!line.operand2.starts_with('-'))
            source->push_back('+');
        source->append(line.operand2);
        break;
    case LoadForm::Memory:
        // Written in place: the walks ask this of every load they meet.
        values_.EvalMemoryAddress(line.operand2, *source);
        break;
    default:
        *source = line.operand2;
        break;
    }
    return reg;
}

// False only for a memory load with a third operand or a "++" in its address. The forward walks of
// RegisterScrambler then ask LoadedRegister for the source themselves before following the line,
// since reading a source can change the value table.
bool RegisterFacts::FollowingEvaluatesSource(int index) const {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    if (RegisterUseOf(line.opcode).load != LoadForm::Memory)
        return true;
    return line.operand3.empty() && line.operand2.find("++") == std::string::npos;
}

// A loaded register is answered first, together with a post-incremented pointer, and the write
// form is not looked at any more. Of a pair or a group of four only the first two registers fit
// into the answer; the second is missing when the first is R7.
int RegisterFacts::WrittenRegisters(int index, int& r1, int& r2) {
    r1 = r2 = -1;
    const Line& line = function_->lines[static_cast<size_t>(index)];
    const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
    const int loaded = LoadedOf(line, use);
    if (loaded >= 0) {
        r1 = loaded;
        r2 = PostIncrementRegister(line.operand2);
        return Count(r1, r2);
    }
    const int reg = RegisterOf(line.operand1);
    if (use.countsAsWriting) {
        Pack(reg, RegisterOf(line.operand2), r1, r2);
    } else if (use.write == WriteForm::Operand1 || use.write == WriteForm::Operands12R7) {
        r1 = reg;
    } else if (use.write == WriteForm::Pair1 || use.write == WriteForm::Quad1) {
        if (reg >= 0) {
            r1 = reg;
            r2 = reg < 7 ? reg + 1 : -1;
        }
    } else if (use.write == WriteForm::R7) {
        r1 = 7;
    }
    return Count(r1, r2);
}

// Looks at the line before, so index must be at least 1. The comparison is with the exact text,
// leading blank included.
bool RegisterFacts::FollowsFramePop(int index) const {
    return function_->lines[static_cast<size_t>(index) - 1].text == " XPOP BP";
}

// A return kind of 0 gives no register, 1 gives R0, and 2 or more gives R0 and R1. Lines that are
// not returns give an empty mask.
RegisterMask RegisterFacts::ReturnedRegisters(int index) const {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    if (line.opcode != OpXRET && !IsRegisterReturn(index))
        return 0;
    RegisterMask mask = 0;
    if (function_->returnKind >= 1)
        mask |= RegisterBit(0);
    if (function_->returnKind >= 2)
        mask |= RegisterBit(1);
    return mask;
}

bool RegisterFacts::ReadsRegister(int index, int reg, bool sourceOnly) {
    return (ReadRegisterMask(index, sourceOnly) & RegisterBit(reg)) != 0;
}

// The test for a negative reg is needed because LoadedRegister answers -1 for a line that loads
// nothing, which would otherwise match a reg of -1.
bool RegisterFacts::LoadsRegister(int index, int reg) {
    return reg >= 0 && reg == LoadedRegister(index);
}

// Answers from the facts kept in the line and works them out on the first question. Whoever
// changes a line's opcode or operands has to reset facts.known, or the old masks stay in use.
// Debug builds recompute them at each question and abort on a difference.
const LineFacts& RegisterFacts::WorkOutFactsOf(Line& line) {
    if (!line.facts.known) {
        line.facts = WorkOutFacts(line);
        return line.facts;
    }
#ifndef NDEBUG
    // A kept answer that a fresh one contradicts means a step changed the line without forgetting
    // them: a wrong-code fault, stopped where it shows.
    if (!(line.facts == WorkOutFacts(line))) {
        std::fprintf(stderr, "register facts of \"%s\" are stale\n", line.text.c_str());
        std::abort();
    }
#endif
    return line.facts;
}

// Covers both halves of a pair: OpDADD with R4 and R6 answers true for 4 to 7, OpSWAP with R4 only
// for 4 and 5. The second operand counts only where the opcode treats it as a pair.
bool RegisterFacts::PairUsesRegister(int index, int reg) {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
    if (use.pairKind == 0 || reg < 0)
        return false;
    const int first = RegisterOf(line.operand1);
    if (first >= 0 && (reg == first || reg == first + 1))
        return true;
    const int second = RegisterOf(line.operand2);
    return (use.pairKind == 2 || use.readsPair2) && second >= 0 && (reg == second || reg == second + 1);
}

int RegisterFacts::PairKind(int index) {
    return RegisterUseOf(function_->lines[static_cast<size_t>(index)].opcode).pairKind;
}

// Either array may be null when only the other set is wanted. For a line of another opcode the
// result is false and the arrays are left untouched; for a name without sets it is true and the
// arrays are filled with zeros.
bool RegisterFacts::CallRegisterSets(int index, std::array<int, 8>* parameters, std::array<int, 8>* preserved) {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    if (line.opcode != OpPseudoXCALL)
        return false;
    RegisterMask read = 0;
    RegisterMask kept = 0;
    CalleeRegisterSets(line.operand1, read, kept);
    for (int reg = 0; reg < 8; ++reg) {
        if (parameters)
            (*parameters)[static_cast<size_t>(reg)] = (read & RegisterBit(reg)) ? 1 : 0;
        if (preserved)
            (*preserved)[static_cast<size_t>(reg)] = (kept & RegisterBit(reg)) ? 1 : 0;
    }
    return true;
}

int RegisterFacts::CallReads(int index, int reg) {
    std::array<int, 8> parameters{};
    if (reg < 0 || reg > 7 || !CallRegisterSets(index, &parameters, nullptr))
        return 0;
    return parameters[static_cast<size_t>(reg)];
}

// Answers 1 for lines of other opcodes and for registers out of range, the opposite default to
// CallReads. A 1 therefore says nothing about an OpLCALL line, and callers have to look at the
// opcode first, as ByteHalvesUsed does.
int RegisterFacts::CallPreserves(int index, int reg) {
    std::array<int, 8> preserved{};
    if (reg < 0 || reg > 7 || !CallRegisterSets(index, nullptr, &preserved))
        return 1;
    return preserved[static_cast<size_t>(reg)];
}

// Only sets entries and clears none, so the caller provides an initialised array, and an unlisted
// name leaves it unchanged.
void HelperRegisters(const std::string& name, std::array<int, 8>& regs) {
    for (const HelperRow& row : HelperTable)
        if (row.name == name)
            for (int reg = 0; reg < 8; ++reg)
                if (row.reads & RegisterBit(reg))
                    regs[static_cast<size_t>(reg)] = 1;
}

// R1 to R3 form one class, R0 and R4 to R7 the other: 0 and 5 match, 3 and 4 do not. Numbers
// outside 0 to 7 belong to no class and match only themselves, so two values of -1 compare as
// equal.
bool SameRegisterClass(int a, int b) {
    if (a == b)
        return true;
    const auto classOf = [](int reg) { return reg >= 1 && reg <= 3 ? 1 : reg == 0 || (reg >= 4 && reg <= 7) ? 2 : 0; };
    return classOf(a) != 0 && classOf(a) == classOf(b);
}

} // namespace qor
