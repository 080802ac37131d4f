// The execution of one Kyv instruction.
//
// Effects, as the descriptions of the instructions and of the code that relies on them give them:
// - Moves (LI, LW, STW, LIW, CLRW, LX, STX, LXS, STXS, POP, XPOP and the 32-bit loads) leave the
//   flags alone: compiled code turns them into one another and reorders them around the jumps.
// - Additions and subtractions set all four flags. The carry of a subtraction or compare is set
//   when nothing is borrowed (JC and JAE share one instruction word, as do JNC and JB). SBI adds
//   the negated immediate (on Cxxx chips it is encoded as ADI of the negation), so its carry is
//   that of the addition; for an immediate of 0 the chip classes disagree and the carry is open.
// - The logic instructions (ANI, ORI, XRI, AND, OR, XOR, TSTI, TST) set the zero and sign flags
//   from their result and keep the carry; their overflow is open.
// - The signed jumps JAS, JAES, JBS, JBES order by sign and overflow, as after a compare.
// - MUL and UMUL leave the low word of R7 times the operand in R7; the shifts, rotations, NOT,
//   INCW, DECW, CWD, SXSP and the 32-bit arithmetic other than DCMP and DTST leave every flag open
//   (in the complete model they have the effects KyvMachineFlags.cpp gives).
// - The 32-bit register pair DRn holds its low word in the lower register (DR1 is R3:R2); the pair
//   loads and stores (DLX, DLXS, DLXI, DSTX, ...) move the low word at the lower address, as
//   constants (DD), far pointers and the runtime's "little-endian" routines keep them; SWAP
//   exchanges a pair's two words.
// - DJNZ decrements and leaves the flags alone.
// - The timers, where the world has them: RDTR0 and RDTR1 load timer 0's or 1's count into a word
//   register; RDT0 and RDT1 clear the zero flag when the timer has run out and set it when not (as
//   the C library's __rdt0 and __rdt1 read it), leaving the other flags alone.
//
// Refused, because no description gives their effect (whole instructions: EffectIsOpen, KyvOps.h):
// LFW, STL, the byte forms of internal-RAM and external-memory access (LBI, STBI, LX and STX of a
// byte register, BLXI, BSTXI), LWHB, SMUL,
// DMUL, DADC, DSBB, BSWAP, DPUSH, DPOP, DXPUSH, QPUSH, QPOP, CALL, ROM, the timers and the FIFO
// (in a world without timers, and RDFIFO), FFL, FFR, DFFL, DFFR, DRDIO, DWRIO, the DSP and QOR
// transfers (RDQOR, WRQOR, RDSP, WDSP), the interrupt and flag instructions (DI, EI, IRET, RETS,
// CPC, LDP1HS, LF, STF), PUSHS, POPS, LWIS, STWIS, TSET, TDEC, LXI24, STXI24, the internal-RAM
// pair loads and stores (DLRL, DLRI, DLRU, DLRS, DST, DSTI, DSTL, DSTH), the auto-increment of the
// indexed pair accesses, RDIOL and WRIOL with both a port register and a port number, a shift
// count of 16 or more taken from a register, a Cxxx frame of 8192 words or more, and a data word
// (DW) reached as code.
#include "tests/support/kyvcore/KyvMachine.h"

namespace qor::kyv {

namespace {

// Sizes of internal RAM in words, the larger one for the Cxxx class. The constructor picks one,
// and the bounds checks below compare against iram_.size() rather than these constants, so a check
// follows the chip class without asking for it.
constexpr uint32_t CxxxIramWords = 1024;
constexpr uint32_t IramWords = 256;

// Gives a known state, Set or Clear. FlagState::Open marks a flag whose value no one may read, so
// a flag set through here can be tested by the jumps.
FlagState FlagOf(bool value) {
    return value ? FlagState::Set : FlagState::Clear;
}

// A refusal is simply a non-empty string. An empty string means the instruction was carried out,
// which is how Execute and Run tell the two apart.
std::string Refused(const char* what) {
    return std::string(what);
}

std::string Mnemonic(Op op) {
    return std::string(InfoOf(op).mnemonic);
}

// Byte halves have a kind of their own and do not pass here, which is what sends LX, NEG or SHL on
// a byte register to their refusals.
bool IsWordRegister(const Operand& operand) {
    return operand.kind == OperandKind::Register;
}

} // namespace

// Internal RAM starts as all zeros, registers and stack pointers included, since they are read
// through the same words. A program or test has to set SP and XSPL before anything is pushed: with
// SP at 0 the first Push wraps to 0xFFFF and fails.
Machine::Machine(bool cxxx, MachineWorldIf& world, FlagModel model)
    : cxxx_(cxxx), model_(model), world_(world), iram_(cxxx ? CxxxIramWords : IramWords, 0) {}

// An address past the end is dropped without an error, and the world is not told. Callers that
// must report such an address, such as WriteWord and STWI, check the range first. The world hears
// of a write after the word is stored, so it sees the new value if it looks back.
void Machine::SetIram(uint32_t address, uint16_t value) {
    if (address >= iram_.size())
        return;
    iram_[address] = value;
    world_.IramWritten(address, value);
}

// Reads a word of external memory. When the world reads through, it is asked every time and xdata_
// is not used. Otherwise the first answer for an unwritten word is stored, so that later reads of
// the address give the same value even if the world would answer differently the second time.
uint16_t Machine::Xdata(uint32_t address) {
    if (world_.ReadsThrough())
        return world_.UnwrittenXdata(address);
    const auto at = xdata_.find(address);
    if (at != xdata_.end())
        return at->second;
    const uint16_t value = world_.UnwrittenXdata(address);
    xdata_[address] = value;
    return value;
}

// The mirror of Xdata: a copy is kept only when reads are served from xdata_, while the world is
// told of the write in both cases.
void Machine::SetXdata(uint32_t address, uint16_t value) {
    if (!world_.ReadsThrough())
        xdata_[address] = value;
    world_.XdataWritten(address, value);
}

// Drops the stored words whose address the predicate accepts, whether they came from a write or
// from an earlier read. The next Xdata of such an address asks the world again.
void Machine::ForgetXdata(const std::function<bool(uint32_t address)>& changed) {
    std::erase_if(xdata_, [&](const auto& word) { return changed(word.first); });
}

// The external stack grows downward and XSPL points at the last word pushed, so the pointer moves
// before the word is stored. With XSPL at 0x0100 the word lands at offset 0x00FF. The 16-bit cast
// makes the pointer wrap; unlike Push there is no limit to run into.
void Machine::XPush(uint16_t value) {
    const uint16_t top = static_cast<uint16_t>(Iram(XSPL) - 1);
    SetIram(XSPL, top);
    SetXdata(StackAddress(top), value);
}

// Reads at XSPL first and moves the pointer up afterwards, the reverse order of XPush. The word
// itself stays in external memory.
uint16_t Machine::XPop() {
    const uint16_t top = Iram(XSPL);
    const uint16_t value = Xdata(StackAddress(top));
    SetIram(XSPL, static_cast<uint16_t>(top + 1));
    return value;
}

// Pushes on the stack in internal RAM, which also grows downward with SP at the last word pushed.
// The new top has to lie inside internal RAM and above the word XSPH, so that a deep stack cannot
// overwrite the pointer words there. An SP of 0 becomes 0xFFFF and is caught by the size test. On
// failure nothing is changed.
bool Machine::Push(uint16_t value) {
    const uint16_t top = static_cast<uint16_t>(Iram(SP) - 1);
    if (top >= iram_.size() || top < XSPH + 1)
        return false;
    SetIram(SP, top);
    SetIram(top, value);
    return true;
}

// Takes the word SP points at, then moves SP up. SP may end up equal to the size of internal RAM,
// which is the empty stack; a further Pop then fails and leaves value and SP as they were.
bool Machine::Pop(uint16_t& value) {
    const uint16_t top = Iram(SP);
    if (top >= iram_.size())
        return false;
    value = Iram(top);
    SetIram(SP, static_cast<uint16_t>(top + 1));
    return true;
}

// Builds a two-word frame on the external stack: the return address above, a link to the caller's
// frame below, with BP left pointing at the link. LXS and STXS therefore find the words pushed
// before the call from BP+2 upward. ReturnThroughXStack undoes exactly this layout, so the two
// must change together.
std::string Machine::CallThroughXStack(uint32_t target, uint32_t returnAddress) {
    // Saved before BP is replaced, because the link word below is made from it.
    const uint16_t callerFrame = Iram(BP);
    XPush(static_cast<uint16_t>(returnAddress));
    if (cxxx_) {
        // The offset the link word is about to get, and so the new BP. The link stores the
        // distance from here to the caller's frame instead of the caller's BP, which leaves three
        // bits free for the return address.
        const uint16_t frame = static_cast<uint16_t>(Iram(XSPL) - 1);
        const uint32_t size = static_cast<uint16_t>(callerFrame - frame);
        if (size >= 0x2000)
            return Refused("a Cxxx frame of 8192 words or more");
        // Bits 13-15 take bits 16-18 of the return address and the low 13 bits take the distance.
        // For BP 0x0100, XSPL 0x00F0 and return address 0x12345: 0x2345 goes to 0x00EF, the new
        // frame is 0x00EE, the distance is 0x12, and the link word is 0x2012.
        XPush(static_cast<uint16_t>(((returnAddress >> 16) & 7) << 13 | size));
    } else {
        XPush(callerFrame);
    }
    // Done after both pushes, so BP addresses the link word that ReturnThroughXStack reads first.
    SetIram(BP, Iram(XSPL));
    lastCall = CallKind::XStack;
    pc = target;
    return {};
}

// Works from BP, not from XSPL, so locals still on the stack are dropped without being popped. The
// words argument is the number of further words to remove above the frame, such as parameters the
// caller pushed.
std::string Machine::ReturnThroughXStack(uint16_t words) {
    const uint16_t frame = Iram(BP);
    const uint16_t link = Xdata(StackAddress(frame));
    uint32_t returnAddress = Xdata(StackAddress(static_cast<uint16_t>(frame + 1)));
    uint16_t callerFrame = link;
    if (cxxx_) {
        // Takes the link word apart again. With frame 0x00EE and link 0x2012, the top three bits
        // give 1, making the return address 0x12345, and the low 13 bits give 0x12, making the
        // caller's BP 0x0100.
        returnAddress |= static_cast<uint32_t>(link >> 13) << 16;
        callerFrame = static_cast<uint16_t>(frame + (link & 0x1FFF));
    }
    // The 2 steps over the link and the return address. In the example XSPL becomes 0x00F0 plus
    // words, the value it had before the call when words is 0.
    SetIram(XSPL, static_cast<uint16_t>(frame + 2 + words));
    SetIram(BP, callerFrame);
    pc = returnAddress;
    return {};
}

// Keeps just the low 16 bits of the return address in one word of internal RAM and touches neither
// BP nor XSPL. The push comes before pc and lastCall change, so a full stack leaves both as they
// were.
std::string Machine::CallThroughIramStack(uint32_t target, uint32_t returnAddress) {
    if (!Push(static_cast<uint16_t>(returnAddress)))
        return Refused("the IRAM stack leaves internal RAM");
    lastCall = CallKind::IramStack;
    pc = target;
    return {};
}

// The popped word becomes the whole pc, so the upper bits of the address are zero after the
// return.
std::string Machine::ReturnThroughIramStack() {
    uint16_t returnAddress = 0;
    if (!Pop(returnAddress))
        return Refused("the IRAM stack leaves internal RAM");
    pc = returnAddress;
    return {};
}

// Fetches a word operand for the instructions that accept several forms. On failure it sets why
// and leaves value alone; callers pass why straight on as their refusal. Pointer, frame, pair and
// byte forms are turned down here and are handled by the instructions that take them.
bool Machine::ReadWord(const Operand& operand, uint16_t& value, std::string& why) {
    switch (operand.kind) {
    case OperandKind::Register:
        value = Reg(operand.number);
        return true;
    case OperandKind::Immediate:
    case OperandKind::CodeAddress:
        // Keeps the low 16 bits, so a negative immediate becomes its two's complement word: -1
        // reads as 0xFFFF.
        value = static_cast<uint16_t>(operand.value);
        return true;
    case OperandKind::Iram:
        // The cast makes a negative address a very large one, so one comparison covers both ends
        // of the range.
        if (static_cast<uint32_t>(operand.value) >= iram_.size()) {
            why = "an internal-RAM address outside internal RAM";
            return false;
        }
        value = Iram(static_cast<uint32_t>(operand.value));
        return true;
    default:
        why = "an operand of a form the instruction does not take";
        return false;
    }
}

// The counterpart of ReadWord. Immediates and code addresses are readable but no destination, so
// they fall to the refusal here.
bool Machine::WriteWord(const Operand& operand, uint16_t value, std::string& why) {
    switch (operand.kind) {
    case OperandKind::Register:
        SetReg(operand.number, value);
        return true;
    case OperandKind::Iram:
        if (static_cast<uint32_t>(operand.value) >= iram_.size()) {
            why = "an internal-RAM address outside internal RAM";
            return false;
        }
        SetIram(static_cast<uint32_t>(operand.value), value);
        return true;
    default:
        why = "an operand of a form the instruction does not take";
        return false;
    }
}

// The argument is the internal-RAM address of the low word, as Operand::number holds it, not the
// number in the name DRn. For DR1 it is 2: with R2 = 0x5678 and R3 = 0x1234 the result is
// 0x12345678.
uint32_t Machine::PairValue(uint8_t pair) const {
    return static_cast<uint32_t>(Iram(pair)) | static_cast<uint32_t>(Iram(pair + 1u)) << 16;
}

// Splits the value in the same order as PairValue joins it. Both registers are overwritten, so an
// address or operand that may come from the pair has to be computed before the call.
void Machine::SetPair(uint8_t pair, uint32_t value) {
    SetIram(pair, static_cast<uint16_t>(value));
    SetIram(pair + 1u, static_cast<uint16_t>(value >> 16));
}

// DP0 or DP1 plus the index register and the displacement: an offset in the pointer's page.
uint32_t Machine::DataAddress(const Operand& pointer, int32_t extra) {
    const uint32_t low = pointer.number == 0 ? DP0L : DP1L;
    uint32_t offset = Iram(low) + static_cast<uint32_t>(pointer.value + extra);
    if (pointer.index != 0)
        offset += Reg(pointer.index);
    return static_cast<uint32_t>(Iram(low + 1)) << 16 | (offset & 0xFFFF);
}

// Sets zero and sign and leaves carry and overflow to the caller. The operand width is given by
// its sign bit, from which the mask follows: 0x80 gives 0xFF, 0x8000 gives 0xFFFF, and 0x80000000
// doubles to 0 in 32 bits, so that subtracting 1 gives the full 0xFFFFFFFF. Bits above the width
// are ignored.
void Machine::SetResultFlags(uint32_t result, uint32_t signBit) {
    const uint32_t mask = signBit * 2 - 1;
    flags.zero = FlagOf((result & mask) == 0);
    flags.sign = FlagOf((result & signBit) != 0);
}

// Sets all four flags for an addition of 8, 16 or 32 bits. The sum is formed in 64 bits so that a
// carry out of bit 31 can still be seen.
void Machine::SetAddFlags(uint32_t first, uint32_t second, uint32_t bits) {
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const uint32_t signBit = 1u << (bits - 1);
    const uint64_t sum = (first & mask) + (second & mask);
    SetResultFlags(static_cast<uint32_t>(sum), signBit);
    // A sum beyond the mask has carried out of the top bit: 0xFFFF + 1 in 16 bits is 0x10000,
    // which sets carry and, after masking, zero.
    flags.carry = FlagOf(sum > mask);
    // Signed overflow means the operands agree in sign and the sum does not. 0x7FFF + 1 = 0x8000
    // sets overflow and sign but no carry.
    flags.overflow = FlagOf(((~(first ^ second) & (first ^ static_cast<uint32_t>(sum))) & signBit) != 0);
}

// Sets all four flags for first minus second, for subtractions, compares and NEG alike. The
// operands are cut to the width first, since the carry below compares them as unsigned numbers and
// stray upper bits would falsify it.
void Machine::SetSubtractFlags(uint32_t first, uint32_t second, uint32_t bits) {
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const uint32_t signBit = 1u << (bits - 1);
    first = static_cast<uint32_t>(first & mask);
    second = static_cast<uint32_t>(second & mask);
    const uint32_t difference = first - second;
    SetResultFlags(difference, signBit);
    // Set means no borrow, the opposite of processors whose carry is the borrow. In 16 bits 5 - 3
    // sets it, 3 - 5 clears it, and equal operands set it.
    flags.carry = FlagOf(first >= second);
    // Overflow needs operands of different sign and a difference whose sign is not that of the
    // first. 0x8000 - 1 = 0x7FFF sets overflow with sign clear, which Signed then reads as
    // "below".
    flags.overflow = FlagOf((((first ^ second) & (first ^ difference)) & signBit) != 0);
}

void Machine::OpenFlags() {
    flags = Flags{};
}

// Changes pc after Execute has already moved it past the instruction, so a jump not taken needs no
// action at all. The target is used as it stands, without adding anything to the current address.
std::string Machine::Jump(const Operand& target) {
    if (target.kind != OperandKind::CodeAddress)
        return Refused("a jump target that is no code address");
    pc = static_cast<uint32_t>(target.value);
    return {};
}

// Takes the jump when the flag has the wanted state. An open flag is a refusal even if both ways
// would lead to the same place, because the program then depends on something no description
// gives. The name goes into the message only.
std::string Machine::Conditional(FlagState flag, bool whenSet, const Operand& target, const char* name) {
    if (flag == FlagState::Open)
        return std::string("reads the ") + name + " flag, which the instruction that last changed it leaves open";
    if ((flag == FlagState::Set) == whenSet)
        return Jump(target);
    return {};
}

// Decides the signed jumps after a compare of first with second. Sign differing from overflow
// means first is below second: comparing 0xFFFF with 1 gives 0xFFFE, sign set and overflow clear,
// so -1 counts as below 1.
std::string Machine::Signed(const Operand& target, Op op) {
    if (flags.sign == FlagState::Open || flags.overflow == FlagState::Open)
        return "reads the sign and overflow flags, which the instruction that last changed them leaves open";
    const bool below = flags.sign != flags.overflow;
    const bool equal = flags.zero == FlagState::Set;
    // JBES and JAS alone separate the equal case, so JBS and JAES still run when the zero flag is
    // open.
    if ((op == Op::JBES || op == Op::JAS) && flags.zero == FlagState::Open)
        return "reads the zero flag, which the instruction that last changed it leaves open";
    bool taken = false;
    switch (op) {
    case Op::JBS:
        taken = below;
        break;
    case Op::JAES:
        taken = !below;
        break;
    case Op::JBES:
        taken = below || equal;
        break;
    // JAS, the remaining one of the four: strictly above, so equal operands do not jump.
    default:
        taken = !below && !equal;
        break;
    }
    return taken ? Jump(target) : std::string();
}

// Runs the instruction at pc and returns an empty string, or the reason for refusing it with the
// mnemonic in front. An instruction of the other chip class is refused before anything changes.
std::string Machine::Execute(const Instruction& instruction) {
    if (!AvailableOn(instruction.op, cxxx_))
        return Mnemonic(instruction.op) + " is not an instruction of this chip class";
    const uint32_t address = pc;
    // pc is moved on before the instruction runs, so that Run finds the address of the following
    // instruction there: the return address of a call, and the place to continue when no jump is
    // taken.
    pc = address + instruction.size;
    std::string why = Run(instruction);
    if (!why.empty()) {
        // A refusal puts pc back on the refused instruction, so the caller can tell where
        // execution stopped. Nothing but pc is restored here.
        pc = address;
        why = Mnemonic(instruction.op) + ": " + why;
    }
    return why;
}

// Carries out one instruction whose size is already added to pc. Every case returns by itself,
// with an empty string for success; what reaches the end of the switch is refused.
std::string Machine::Run(const Instruction& instruction) {
    const Op op = instruction.op;
    const Operand& a = instruction.operands[0];
    const Operand& b = instruction.operands[1];
    const Operand& c = instruction.operands[2];
    std::string why;
    uint16_t first = 0;
    uint16_t second = 0;
    // Kept for the calls, which hand it on as their return address.
    const uint32_t next = pc;
    // Tested before any operand is read, so these instructions are turned away without a trace in
    // registers, memory or world.
    if (EffectIsOpen(op))
        return Refused("its effect is not given");

    switch (op) {
    // ---- Moves ----------------------------------------------------------------------------
    case Op::LI:
        if (a.kind == OperandKind::ByteRegister) {
            const uint16_t word = Reg(a.number);
            const uint16_t byte = static_cast<uint16_t>(b.value & 0xFF);
            // The other half of the register is kept. Loading 0x12 into the high half of a
            // register holding 0xABCD gives 0x12CD, into the low half 0xAB12.
            SetReg(a.number, a.high ? static_cast<uint16_t>((word & 0x00FF) | byte << 8)
                                    : static_cast<uint16_t>((word & 0xFF00) | byte));
            return {};
        }
        if (!IsWordRegister(a) || b.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        SetReg(a.number, static_cast<uint16_t>(b.value));
        return {};
    case Op::LIW:
        return WriteWord(a, static_cast<uint16_t>(b.value), why) ? std::string() : why;
    case Op::LW:
        // The source is read in full before the destination is written, and a failed read skips
        // the write, so why names the first operand that does not fit.
        if (!ReadWord(b, first, why) || !WriteWord(a, first, why))
            return why;
        return {};
    case Op::STW:
        if (!ReadWord(a, first, why) || !WriteWord(b, first, why))
            return why;
        return {};
    case Op::CLRW:
        return WriteWord(a, 0, why) ? std::string() : why;
    case Op::INCW:
    case Op::DECW:
        if (!ReadWord(a, first, why) || !WriteWord(a, static_cast<uint16_t>(first + (op == Op::INCW ? 1 : -1)), why))
            return why;
        // Works from the old value in first, not from the word just written. The same helper
        // serves both directions; its first argument selects subtraction.
        ArithmeticFlags(op == Op::DECW, first, 1, 16);
        return {};
    case Op::LWI:
    case Op::STWI: {
        if (!IsWordRegister(a) || !IsWordRegister(b))
            return Refused("an operand of a form the instruction does not take");
        const uint32_t at = Reg(b.number);
        // The address comes from a register and can be any 16-bit number, so it is checked here.
        // Without this an STWI outside internal RAM would be dropped silently by SetIram.
        if (at >= iram_.size())
            return Refused("an internal-RAM address outside internal RAM");
        if (op == Op::LWI)
            SetReg(a.number, Iram(at));
        else
            SetIram(at, Reg(a.number));
        if (b.postIncrement)
            SetReg(b.number, static_cast<uint16_t>(Reg(b.number) + 1));
        return {};
    }
    case Op::LBB:
    case Op::LWBS: {
        if (b.kind != OperandKind::ByteRegister)
            return Refused("an operand of a form the instruction does not take");
        // The byte is taken out before the destination register is read, so moving one half of a
        // register to its other half works.
        const uint16_t byte = static_cast<uint16_t>(b.high ? Reg(b.number) >> 8 : Reg(b.number) & 0xFF);
        if (op == Op::LWBS) {
            if (!IsWordRegister(a))
                return Refused("an operand of a form the instruction does not take");
            // The step through int8_t extends the sign: 0x7F becomes 0x007F, 0x80 becomes 0xFF80.
            SetReg(a.number, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(byte))));
            return {};
        }
        if (a.kind != OperandKind::ByteRegister)
            return Refused("an operand of a form the instruction does not take");
        const uint16_t word = Reg(a.number);
        SetReg(a.number, a.high ? static_cast<uint16_t>((word & 0x00FF) | byte << 8)
                                : static_cast<uint16_t>((word & 0xFF00) | byte));
        return {};
    }

    // ---- Arithmetic and logic on words (and the immediates on bytes) ------------------------
    case Op::ADI:
    case Op::SBI:
    case Op::CPI:
    case Op::ANI:
    case Op::ORI:
    case Op::XRI:
    case Op::TSTI:
    case Op::ADD:
    case Op::SUB:
    case Op::CMP:
    case Op::AND:
    case Op::OR:
    case Op::XOR:
    case Op::TST:
    // One path for words and bytes: the first operand's kind fixes the width, both operands are
    // brought to that width as x and y, and the result is put back into the whole word or the
    // chosen half.
    case Op::ADB: {
        const bool byte = a.kind == OperandKind::ByteRegister;
        if (!byte && !IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        const uint32_t bits = byte ? 8 : 16;
        const uint32_t mask = byte ? 0xFF : 0xFFFF;
        const uint16_t word = Reg(a.number);
        const uint32_t x = byte ? (a.high ? word >> 8 : word & 0xFF) : word;
        uint32_t y = 0;
        if (b.kind == OperandKind::ByteRegister) {
            y = b.high ? Reg(b.number) >> 8 : Reg(b.number) & 0xFF;
        } else {
            if (!ReadWord(b, second, why))
                return why;
            // A byte instruction with a word-sized second operand uses its low 8 bits. An
            // immediate of -1 becomes 0xFF for a byte and 0xFFFF for a word.
            y = second & mask;
        }
        // ADB needs a byte half on both sides; the other instructions here also take a word or an
        // immediate as the second operand.
        if (op == Op::ADB && (!byte || b.kind != OperandKind::ByteRegister))
            return Refused("an operand of a form the instruction does not take");
        // Starts as x so that the compares and tests, which assign no new result, write the
        // register back unchanged at the end.
        uint32_t result = x;
        switch (op) {
        case Op::ADI:
        case Op::ADD:
        case Op::ADB:
            result = x + y;
            SetAddFlags(x, y, bits);
            break;
        case Op::SBI:
            // Adds the two's complement of the immediate. 5 - 1 is 5 + 0xFFFF = 0x10004, so the
            // result is 4 with carry set; 5 - 6 is 5 + 0xFFFA = 0xFFFF with carry clear. For a
            // nonzero immediate the carry thus matches that of SUB.
            result = x + ((0u - y) & mask);
            SetAddFlags(x, (0u - y) & mask, bits);
            // The negation of 0 is 0, and adding it never carries, whereas SUB of 0 sets the
            // carry. The computed carry is therefore replaced: set in the complete flag model,
            // open in the other.
            if (y == 0)
                flags.carry = CompleteFlags() ? FlagState::Set : FlagState::Open;
            break;
        case Op::SUB:
        case Op::CMP:
        case Op::CPI:
            result = op == Op::SUB ? x - y : x;
            SetSubtractFlags(x, y, bits);
            break;
        case Op::ANI:
        case Op::AND:
            result = x & y;
            // Carry is not written in the logic cases, so a carry from an earlier addition or
            // compare survives them and can still be read by ADC or a jump.
            SetResultFlags(result, 1u << (bits - 1));
            LogicOverflow();
            break;
        case Op::ORI:
        case Op::OR:
            result = x | y;
            SetResultFlags(result, 1u << (bits - 1));
            LogicOverflow();
            break;
        case Op::XRI:
        case Op::XOR:
            result = x ^ y;
            SetResultFlags(result, 1u << (bits - 1));
            LogicOverflow();
            break;
        default: // TSTI, TST
            SetResultFlags(x & y, 1u << (bits - 1));
            LogicOverflow();
            break;
        }
        // x + y and x - y may have bits above the width. For a byte these have to go before the
        // result is joined with the other half, or they would spill into it.
        result &= mask;
        if (byte)
            SetReg(a.number, a.high ? static_cast<uint16_t>((word & 0x00FF) | result << 8)
                                    : static_cast<uint16_t>((word & 0xFF00) | result));
        else
            SetReg(a.number, static_cast<uint16_t>(result));
        return {};
    }
    case Op::ADC:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        if (flags.carry == FlagState::Open)
            return "reads the carry flag, which the instruction that last changed it leaves open";
        first = Reg(a.number);
        // The incoming carry becomes the second operand before SetAddFlags overwrites the flag.
        // ADC has no other addend: 0xFFFF with carry set gives 0 and sets carry again, which
        // passes it on to the next higher word.
        second = flags.carry == FlagState::Set ? 1 : 0;
        SetAddFlags(first, second, 16);
        SetReg(a.number, static_cast<uint16_t>(first + second));
        return {};
    case Op::NEG:
    case Op::NOT:
        if (!IsWordRegister(a))
            return Refused("the byte form, whose effect is not given");
        first = Reg(a.number);
        if (op == Op::NEG) {
            // NEG is 0 - first, so its flags are those of that subtraction: carry is set only for
            // 0, and overflow only for 0x8000, which is its own negation.
            SetSubtractFlags(0, first, 16);
            SetReg(a.number, static_cast<uint16_t>(0u - first));
        } else {
            SetReg(a.number, static_cast<uint16_t>(~first));
            LogicFlags(static_cast<uint16_t>(~first), 16);
        }
        return {};
    case Op::MUL:
    case Op::UMUL:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        first = Reg(7);
        second = Reg(a.number);
        // The low 16 bits of a product are the same for signed and unsigned factors, so MUL and
        // UMUL share this line; the flag helper alone needs to know which it was. Both factors are
        // read beforehand because the operand may be R7 itself.
        SetReg(7, static_cast<uint16_t>(static_cast<uint32_t>(first) * second));
        MultiplyFlags(op == Op::MUL, first, second);
        return {};

    // ---- Shifts and rotations -------------------------------------------------------------
    case Op::SHL:
    case Op::SHR:
    case Op::SAR:
    case Op::RL:
    case Op::RR:
    case Op::RLC:
    case Op::RRC: {
        if (!IsWordRegister(a))
            return Refused("the byte form, whose effect is not given");
        uint32_t count = 0;
        if (b.kind == OperandKind::Immediate) {
            // A count written in the instruction is reduced to 4 bits, so 16 acts as 0. A count
            // from a register is not reduced but refused from 16 up.
            count = static_cast<uint32_t>(b.value) & 15;
        } else if (b.kind == OperandKind::Register || b.kind == OperandKind::ByteRegister) {
            count =
                b.kind == OperandKind::Register ? Reg(b.number) : (b.high ? Reg(b.number) >> 8 : Reg(b.number) & 0xFF);
            if (count >= 16)
                return Refused("a shift count of 16 or more, whose effect is not given");
        } else {
            return Refused("an operand of a form the instruction does not take");
        }
        uint32_t value = Reg(a.number);
        if (op == Op::RLC || op == Op::RRC) {
            // Refused even for a count of 0, since the carry is an input of these two instructions
            // and also their result.
            if (flags.carry == FlagState::Open)
                return "reads the carry flag, which the instruction that last changed it leaves open";
            uint32_t carry = flags.carry == FlagState::Set ? 1 : 0;
            // Rotates 17 bits, the word and the carry, one step at a time. RLC by 1 of 0x8001 with
            // carry clear gives 0x0002 and carry set; a second step brings that carry in at bit 0
            // and gives 0x0005 with carry clear.
            for (uint32_t k = 0; k < count; ++k) {
                if (op == Op::RLC) {
                    const uint32_t out = value >> 15 & 1;
                    value = (value << 1 | carry) & 0xFFFF;
                    carry = out;
                } else {
                    const uint32_t out = value & 1;
                    value = value >> 1 | carry << 15;
                    carry = out;
                }
            }
            ShiftFlags(value, 16, carry != 0 ? 1 : 0);
            // The carry a rotation goes through is given in either model.
            flags.carry = FlagOf(carry != 0);
        } else {
            // The last bit shifted out, or rotated round; none for a count of 0.
            int out = -1;
            // For a left shift or rotation by count the last bit to leave is bit 16 - count, for a
            // right one bit count - 1. SHL by 4 of 0x1000 reports bit 12, which is 1. It is taken
            // from the value before the shift below changes it, and stays -1 when nothing moves.
            if (count > 0 && (op == Op::SHL || op == Op::RL))
                out = static_cast<int>(value >> (16 - count) & 1);
            else if (count > 0)
                out = static_cast<int>(value >> (count - 1) & 1);
            switch (op) {
            case Op::SHL:
                value = (value << count) & 0xFFFF;
                break;
            case Op::SHR:
                value >>= count;
                break;
            case Op::SAR:
                // The step through int16_t makes the shift bring in copies of the sign bit: 0x8000
                // shifted by 3 gives 0xF000, where SHR gives 0x1000.
                value = static_cast<uint16_t>(static_cast<int16_t>(value) >> count);
                break;
            case Op::RL:
                // The opposite shift is masked with 15, so a count of 0 combines the value with
                // itself and leaves it unchanged instead of shifting by 16. RL by 4 of 0x1234
                // gives 0x2341.
                value = (value << count | value >> ((16 - count) & 15)) & 0xFFFF;
                break;
            default:
                value = (value >> count | value << ((16 - count) & 15)) & 0xFFFF;
                break;
            }
            ShiftFlags(value, 16, out);
        }
        SetReg(a.number, static_cast<uint16_t>(value));
        return {};
    }

    // ---- Flags ----------------------------------------------------------------------------
    case Op::STC:
        flags.carry = FlagState::Set;
        return {};
    case Op::CLC:
        flags.carry = FlagState::Clear;
        return {};

    // ---- Jumps ----------------------------------------------------------------------------
    case Op::SJMP:
    case Op::LJMP:
    case Op::JMP:
        return Jump(a);
    case Op::JC:
    case Op::JAE:
        return Conditional(flags.carry, true, a, "carry");
    case Op::JNC:
    case Op::JB:
        return Conditional(flags.carry, false, a, "carry");
    case Op::JZ:
    case Op::JE:
        return Conditional(flags.zero, true, a, "zero");
    case Op::JNZ:
    case Op::JNE:
        return Conditional(flags.zero, false, a, "zero");
    case Op::JS:
        return Conditional(flags.sign, true, a, "sign");
    case Op::JNS:
        return Conditional(flags.sign, false, a, "sign");
    case Op::JOV:
        return Conditional(flags.overflow, true, a, "overflow");
    case Op::JNOV:
        return Conditional(flags.overflow, false, a, "overflow");
    case Op::JAS:
    case Op::JAES:
    case Op::JBS:
    case Op::JBES:
        return Signed(a, op);
    case Op::JRZ:
    case Op::JRNZ:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        // Both sides are truth values: JRZ jumps when the register is zero, JRNZ when it is not.
        // The register is tested directly, so open flags do not matter.
        if ((Reg(a.number) == 0) == (op == Op::JRZ))
            return Jump(b);
        return {};
    case Op::DJNZ: {
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        // The register is decremented before the test and wraps, so a loop entered with 0 goes on
        // to 0xFFFF and jumps, running 65536 times in all.
        const uint16_t left = static_cast<uint16_t>(Reg(a.number) - 1);
        SetReg(a.number, left);
        return left != 0 ? Jump(b) : std::string();
    }
    case Op::JBZ:
    case Op::JBNZ: {
        if (a.kind != OperandKind::ByteRegister || b.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        const uint16_t byte = static_cast<uint16_t>(a.high ? Reg(a.number) >> 8 : Reg(a.number) & 0xFF);
        // Picks one bit of the byte, numbered 0 to 7 within the half, so bit 0 of a high half is
        // bit 8 of the register. The jump target is the third operand here, not the second.
        const bool clear = (byte >> (b.value & 7) & 1) == 0;
        return clear == (op == Op::JBZ) ? Jump(c) : std::string();
    }
    case Op::RJMP:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        // The target is a single register, so pc ends up within the first 65536 words.
        pc = Reg(a.number);
        return {};

    // ---- Calls and returns ------------------------------------------------------------------
    case Op::XCALL:
    case Op::LXCALL:
        if (a.kind != OperandKind::CodeAddress)
            return Refused("a call target that is no code address");
        FlagsUntouched();
        return CallThroughXStack(static_cast<uint32_t>(a.value), next);
    case Op::XRCALL:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        FlagsUntouched();
        return CallThroughXStack(Reg(a.number), next);
    case Op::LCALL:
    case Op::LLCALL:
    case Op::SCALL:
        if (a.kind != OperandKind::CodeAddress)
            return Refused("a call target that is no code address");
        FlagsUntouched();
        return CallThroughIramStack(static_cast<uint32_t>(a.value), next);
    case Op::RCALL:
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        FlagsUntouched();
        return CallThroughIramStack(Reg(a.number), next);
    case Op::RET:
        return ReturnThroughIramStack();
    case Op::XRET:
        if (a.kind != OperandKind::None && a.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        FlagsUntouched();
        // Without an operand, value keeps its default of 0 and just the two-word frame is removed.
        // XRET 3 also drops three words above it.
        return ReturnThroughXStack(static_cast<uint16_t>(a.value));

    // ---- Stacks ---------------------------------------------------------------------------
    case Op::PUSH:
    case Op::POP:
        if (a.kind == OperandKind::DataPointer) {
            // Both words of the data pointer, low word first.
            const uint32_t low = a.number == 0 ? DP0L : DP1L;
            if (op == Op::PUSH) {
                // The low word goes first and so lies at the higher address, with the high word on
                // top of the stack.
                if (!Push(Iram(low)) || !Push(Iram(low + 1)))
                    return Refused("the IRAM stack leaves internal RAM");
                return {};
            }
            if (!Pop(first) || !Pop(second))
                return Refused("the IRAM stack leaves internal RAM");
            // The pops come back in reverse: the first word taken is the high one, the second the
            // low one. This has to stay the mirror of the PUSH above, or page and offset would
            // change places.
            SetIram(low + 1, first);
            SetIram(low, second);
            return {};
        }
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        if (op == Op::PUSH)
            return Push(Reg(a.number)) ? std::string() : Refused("the IRAM stack leaves internal RAM");
        if (!Pop(first))
            return Refused("the IRAM stack leaves internal RAM");
        SetReg(a.number, first);
        return {};
    case Op::XPUSH:
    case Op::XPUSHI:
        // The operand is read before the stack pointer moves (XPUSH XSPL pushes its old value).
        if (!ReadWord(a, first, why))
            return why;
        XPush(first);
        // Counts the pushes made by instructions; the words that calls put on the external stack
        // through XPush are not included.
        ++xPushes;
        return {};
    case Op::XPOP:
        // The pop is complete before WriteWord runs, since arguments are evaluated first. For XPOP
        // XSPL the popped word therefore replaces the already advanced pointer.
        return WriteWord(a, XPop(), why) ? std::string() : why;
    case Op::SXSP:
        if (a.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        // Subtracting makes room on the downward-growing stack: SXSP 4 takes XSPL from 0x0100 to
        // 0x00FC. A negative value gives words back. The new words are not cleared.
        SetIram(XSPL, static_cast<uint16_t>(Iram(XSPL) - a.value));
        FlagsUntouched();
        return {};

    // ---- External memory ------------------------------------------------------------------
    case Op::LX:
    case Op::STX: {
        if (!IsWordRegister(a))
            return Refused("the byte form, whose effect on a word of memory is not given");
        if (b.kind != OperandKind::DataPointer)
            return Refused("an operand of a form the instruction does not take");
        const uint32_t at = DataAddress(b, 0);
        if (op == Op::LX)
            SetReg(a.number, Xdata(at));
        else
            SetXdata(at, Reg(a.number));
        // The address was computed with the index register's old value, so the increment counts
        // for the next access. It is the index register that moves; the data pointer itself is not
        // changed.
        if (b.postIncrement)
            SetReg(b.index, static_cast<uint16_t>(Reg(b.index) + 1));
        return {};
    }
    case Op::LXA:
    case Op::STXA: {
        if (!IsWordRegister(a) || b.kind != OperandKind::DataPointer || c.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        // The displacement is a third operand here and is added to any the pointer operand already
        // carries, inside the page like the rest of the offset.
        const uint32_t at = DataAddress(b, c.value);
        if (op == Op::LXA)
            SetReg(a.number, Xdata(at));
        else
            SetXdata(at, Reg(a.number));
        return {};
    }
    case Op::LXS:
    case Op::STXS: {
        if (!IsWordRegister(a) || b.kind != OperandKind::Frame)
            return Refused("an operand of a form the instruction does not take");
        // The cast keeps the offset within 16 bits, so negative offsets reach the locals below the
        // frame: BP 0x00EE with offset -1 gives 0x00ED.
        const uint32_t at = StackAddress(static_cast<uint16_t>(Iram(BP) + b.value));
        if (op == Op::LXS)
            SetReg(a.number, Xdata(at));
        else
            SetXdata(at, Reg(a.number));
        return {};
    }
    case Op::DLX:
    case Op::DSTX:
    case Op::DLXS:
    case Op::DSTXS: {
        if (a.kind != OperandKind::Pair)
            return Refused("an operand of a form the instruction does not take");
        uint32_t at = 0;
        if (op == Op::DLX || op == Op::DSTX) {
            if (b.kind != OperandKind::DataPointer || b.postIncrement)
                return Refused("an operand of a form the instruction does not take");
            at = DataAddress(b, 0);
        } else {
            if (b.kind != OperandKind::Frame)
                return Refused("an operand of a form the instruction does not take");
            at = StackAddress(static_cast<uint16_t>(Iram(BP) + b.value));
        }
        // The second word stays in the same page: for a low word at 0x2FFFF the high word is at
        // 0x20000. The register-pair forms further down add 1 to the full address instead.
        const uint32_t high = (at & 0xFFFF0000u) | ((at + 1) & 0xFFFF);
        if (op == Op::DLX || op == Op::DLXS) {
            // Read in a statement of its own so that the world is asked for the low word before
            // the high one; within one expression the order would be open.
            const uint16_t low = Xdata(at);
            SetPair(a.number, low | static_cast<uint32_t>(Xdata(high)) << 16);
        } else {
            const uint32_t value = PairValue(a.number);
            SetXdata(at, static_cast<uint16_t>(value));
            SetXdata(high, static_cast<uint16_t>(value >> 16));
        }
        return {};
    }
    case Op::LXI:
    case Op::STXI:
    case Op::DLXI:
    case Op::DSTXI: {
        const bool pair = op == Op::DLXI || op == Op::DSTXI;
        if (a.kind == OperandKind::ByteRegister)
            return Refused("the byte form, whose effect on a word of memory is not given");
        if ((pair ? a.kind != OperandKind::Pair : !IsWordRegister(a)) || b.kind != OperandKind::Indexed)
            return Refused("an operand of a form the instruction does not take");
        if (b.postIncrement)
            return Refused("the auto-increment, whose step is not given");
        // A full 32-bit address with no page limit, so displacement and offset register may carry
        // into the upper half. It is computed before a loaded value is stored, so DLXI may load
        // the very pair that holds its address.
        uint32_t at = PairValue(b.number) + static_cast<uint32_t>(b.value);
        if (b.index != 0)
            at += Reg(b.index);
        if (op == Op::LXI) {
            SetReg(a.number, Xdata(at));
        } else if (op == Op::STXI) {
            SetXdata(at, Reg(a.number));
        } else if (op == Op::DLXI) {
            const uint16_t low = Xdata(at);
            SetPair(a.number, low | static_cast<uint32_t>(Xdata(at + 1)) << 16);
        } else {
            const uint32_t value = PairValue(a.number);
            SetXdata(at, static_cast<uint16_t>(value));
            SetXdata(at + 1, static_cast<uint16_t>(value >> 16));
        }
        return {};
    }

    // ---- 32-bit register pairs ------------------------------------------------------------
    case Op::DLR:
    case Op::DXOR:
    case Op::DAND:
    case Op::DOR:
    case Op::DADD:
    case Op::DSUB:
    case Op::DCMP:
    case Op::DTST: {
        if (a.kind != OperandKind::Pair || b.kind != OperandKind::Pair || c.kind != OperandKind::None)
            return Refused("an operand of a form the instruction does not take");
        const uint32_t x = PairValue(a.number);
        const uint32_t y = PairValue(b.number);
        // x and y are copies, so writing the first pair is harmless when both operands name the
        // same one. DLR leaves the flags untouched, and DCMP and DTST leave the pair untouched.
        switch (op) {
        case Op::DLR:
            SetPair(a.number, y);
            break;
        case Op::DCMP:
            SetSubtractFlags(x, y, 32);
            break;
        case Op::DTST:
            SetResultFlags(x & y, 0x80000000u);
            LogicOverflow();
            break;
        case Op::DADD:
        case Op::DSUB:
            SetPair(a.number, op == Op::DADD ? x + y : x - y);
            ArithmeticFlags(op == Op::DSUB, x, y, 32);
            break;
        default:
            SetPair(a.number, op == Op::DXOR ? x ^ y : op == Op::DAND ? x & y : x | y);
            // Reads the stored result back from the pair, so the flags come from the result and
            // not from x or y.
            LogicFlags(PairValue(a.number), 32);
            break;
        }
        return {};
    }
    case Op::DLI:
    case Op::DLIS:
    case Op::DLA:
        if (a.kind != OperandKind::Pair || b.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        // The three loads differ in how the constant is widened: DLIS extends the sign of 16 bits,
        // so 0x8000 becomes 0xFFFF8000; DLA keeps 19 bits; DLI takes all 32.
        SetPair(a.number, op == Op::DLIS  ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(b.value)))
                          : op == Op::DLA ? static_cast<uint32_t>(b.value) & 0x7FFFF
                                          : static_cast<uint32_t>(b.value));
        return {};
    case Op::DADI:
    case Op::DSBI: {
        if (a.kind != OperandKind::Pair || b.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        const uint32_t x = PairValue(a.number);
        // The immediate counts as an unsigned number of 15 bits, so the largest step is 32767 and
        // bit 15 is ignored.
        const uint32_t y = static_cast<uint32_t>(b.value & 0x7FFF);
        SetPair(a.number, op == Op::DADI ? x + y : x - y);
        ArithmeticFlags(op == Op::DSBI, x, y, 32);
        return {};
    }
    case Op::DNEG:
    case Op::DNOT:
    case Op::DINC:
    case Op::DDEC:
    case Op::SWAP: {
        if (a.kind != OperandKind::Pair)
            return Refused("an operand of a form the instruction does not take");
        const uint32_t x = PairValue(a.number);
        // SWAP leaves before the flag code below, so it keeps the flags as they are, like a move.
        // 0x12345678 becomes 0x56781234.
        if (op == Op::SWAP) {
            SetPair(a.number, x >> 16 | x << 16);
            return {};
        }
        SetPair(a.number, op == Op::DNEG ? 0u - x : op == Op::DNOT ? ~x : op == Op::DINC ? x + 1 : x - 1);
        if (op == Op::DNOT)
            LogicFlags(~x, 32);
        else
            ArithmeticFlags(op != Op::DINC, op == Op::DNEG ? 0 : x, op == Op::DNEG ? x : 1, 32);
        return {};
    }
    case Op::DSHL:
    case Op::DSHR:
    case Op::DSAR: {
        if (a.kind != OperandKind::Pair)
            return Refused("an operand of a form the instruction does not take");
        uint32_t count = 0;
        // A constant count is accepted in a single case, DSHR by 1. Other counts have to come from
        // a register.
        if (b.kind == OperandKind::Immediate && b.value == 1 && op == Op::DSHR)
            count = 1;
        else if (b.kind == OperandKind::Register)
            count = Reg(b.number);
        else
            return Refused("an operand of a form the instruction does not take");
        // Shifting a 32-bit value by 32 or more is undefined in C++, so this test also guards the
        // shifts below.
        if (count >= 32)
            return Refused("a shift count of 32 or more, whose effect is not given");
        const uint32_t x = PairValue(a.number);
        SetPair(a.number, op == Op::DSHL   ? x << count
                          : op == Op::DSHR ? x >> count
                                           : static_cast<uint32_t>(static_cast<int32_t>(x) >> count));
        ShiftFlags(PairValue(a.number), 32,
                   count == 0 ? -1 : static_cast<int>(op == Op::DSHL ? x >> (32 - count) & 1 : x >> (count - 1) & 1));
        return {};
    }
    case Op::CWD: {
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        const uint16_t value = Reg(a.number);
        // Clearing bit 0 gives the lower register of the pair the operand belongs to, so R4 and R5
        // both fill R5:R4. The value was read before, since naming the odd register means it is
        // overwritten with the sign word: 0x8001 in R5 gives R4 = 0x8001 and R5 = 0xFFFF.
        const int low = a.number & ~1;
        SetReg(low, value);
        SetReg(low + 1, (value & 0x8000) != 0 ? 0xFFFF : 0);
        FlagsUntouched();
        return {};
    }

    // ---- Timers ---------------------------------------------------------------------------
    case Op::RDTR0:
    case Op::RDTR1:
    case Op::RDT0:
    case Op::RDT1: {
        const bool count = op == Op::RDTR0 || op == Op::RDTR1;
        if (count && !IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        uint16_t value = 0;
        bool runOut = false;
        // Timer 0 or 1 is chosen by the instruction. The world fills in both the count and the
        // run-out state, and each instruction uses one of them; false means it has no timers.
        if (!world_.ReadTimer(op == Op::RDTR0 || op == Op::RDT0 ? 0 : 1, value, runOut))
            return Refused("the timers, which this world does not have");
        if (count)
            SetReg(a.number, value);
        else
            flags.zero = FlagOf(!runOut);
        return {};
    }

    // ---- Ports ----------------------------------------------------------------------------
    case Op::RDIO:
    case Op::WRIO: {
        if (!IsWordRegister(a))
            return Refused("an operand of a form the instruction does not take");
        if (c.kind != OperandKind::None)
            return Refused("a port from a register and a number together, whose sum is not given");
        // Without a second operand the port number comes from R0. Otherwise ReadWord replaces it
        // with the value of a register, an immediate or a word of internal RAM.
        uint16_t port = Reg(0);
        if (b.kind != OperandKind::None && !ReadWord(b, port, why))
            return why;
        if (op == Op::RDIO)
            SetReg(a.number, world_.ReadPort(port));
        else
            world_.WritePort(port, Reg(a.number));
        return {};
    }
    case Op::ORIO:
    case Op::ANDIO: {
        if (a.kind != OperandKind::Immediate)
            return Refused("an operand of a form the instruction does not take");
        const uint16_t port = Reg(0);
        // One read of the port followed by one write, with the port number taken from R0. The
        // world sees both accesses, and no register or flag changes. With 0x00F0 in the port, ORIO
        // 0x000F writes 0x00FF and ANDIO 0x0030 writes 0x0030.
        const uint16_t value = world_.ReadPort(port);
        world_.WritePort(port, static_cast<uint16_t>(op == Op::ORIO ? value | a.value : value & a.value));
        return {};
    }

    // DW is also the op of a default-built Instruction, so one that a front end never filled in
    // ends in a refusal and not in some accidental effect.
    case Op::DW:
        return Refused("a data word reached as code");
    default:
        break;
    }
    return Refused("its effect is not given");
}

} // namespace qor::kyv
