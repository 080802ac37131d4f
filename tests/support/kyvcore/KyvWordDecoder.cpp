// The machine-word front end of the Kyv core.
//
// Layout of the first word, by its top bits: 0000-BFFF the register and internal-RAM forms with
// an 8-bit field (the operation in bits 11-15, the register in bits 8-10); C000-DFFF the
// data-pointer accesses (LX, STX), whose bits 4-6 are never 100, and beside them the one-register
// and no-operand instructions, whose bits 4-6 are 100; E000-EFFF the conditional short jumps
// and the bit tests; F000-FFFF the shifts and, on Cxxx chips, the 32-bit pair instructions and
// the extended group F8F6, whose second word says what it is.
#include "tests/support/kyvcore/KyvWordDecoder.h"

#include <array>

namespace qor::kyv {

namespace {

// Writes the low 16 bits as four digits, filled from the right with leading zeros kept: 1AH gives
// "001A". Higher address bits do not appear in the text.
std::string Hex4(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int k = 3; k >= 0; --k, value >>= 4)
        text[static_cast<size_t>(k)] = digits[value & 15];
    return text;
}

// The mask keeps three bits, so callers may pass a shifted word without clearing the bits above
// the field. The operand's value stays 0; the pointer forms set value and postIncrement on the
// returned operand afterwards.
Operand Reg(uint32_t n) {
    return {OperandKind::Register, 0, static_cast<uint8_t>(n & 7)};
}

// Byte registers by their field code: R4L R4H R5L R5H R6L R6H R7L R7H.
Operand Byte(uint32_t code) {
    // Two codes share a register, and the odd one is its high half. Code 5 gives 4 + 5/2 = 6 with
    // the high flag set, which is R6H.
    return {OperandKind::ByteRegister, 0, static_cast<uint8_t>(4 + (code & 7) / 2), 0, (code & 1) != 0};
}

// DR0-DR3 are R1:R0 to R7:R6; DR4-DR7 the internal-RAM words 18H to 1FH.
uint8_t PairAddress(uint32_t n) {
    // Masking here lets Indexed and the DADC and DSBB rows pass a whole second word shifted right
    // by 8, with other fields still above the pair number. Pair 2 gives address 4, pair 5 gives
    // 18H + 2 = 1AH.
    n &= 7;
    return static_cast<uint8_t>(n < 4 ? n * 2 : 0x18 + (n - 4) * 2);
}

Operand Pair(uint32_t n) {
    return {OperandKind::Pair, 0, PairAddress(n)};
}

// Takes 64 bits so that a value put together from two words can be passed without a sign problem,
// then keeps the low 32. FFFFFFFFH is stored as -1.
Operand Imm(int64_t value) {
    return {OperandKind::Immediate, static_cast<int32_t>(value)};
}

Operand Iram(uint32_t address) {
    return {OperandKind::Iram, static_cast<int32_t>(address)};
}

// The offset is signed: the word FFFEH becomes -2.
Operand Frame(uint16_t offset) {
    return {OperandKind::Frame, static_cast<int16_t>(offset)};
}

// The register-pair operand of the indexed accesses, from their second word: pointer pair in
// bits 8-10, offset register in bits 11-13, auto-increment in bit 14, displacement 0-255.
Operand Indexed(uint16_t word) {
    // Bit 15 is not read, and bit 14 becomes the increment flag, so callers that use bit 14 to
    // select an instruction must clear it first. The word 4A10H gives pair 2 (address 4), offset
    // register R1, increment on and displacement 10H.
    Operand operand{OperandKind::Indexed, word & 0xFF, PairAddress(word >> 8)};
    operand.index = static_cast<uint8_t>(word >> 11 & 7);
    operand.postIncrement = (word & 0x4000) != 0;
    return operand;
}

// The order is the encoding: bits 4-6 of an F-range word index this table, for the counts in the
// word and for the counts in a register alike.
constexpr std::array<Op, 8> Shifts = {Op::STL, Op::SHL, Op::RL, Op::RLC, Op::SAR, Op::SHR, Op::RR, Op::RRC};

// Decodes one instruction and is then thrown away. Decode picks a method by the top bits, that
// method narrows the word down by its smaller fields, and the path ends in Set, which fills the
// result, or in a refusal that fills the reason. It holds references to the caller's result and
// text, so it must not outlive the call that made it.
class Reader {
public:
    Reader(uint32_t chipClass, uint32_t address, const uint16_t* words, size_t available, Instruction& out,
           std::string& why)
        : class_(chipClass), address_(address), words_(words), available_(available), out_(out), why_(why) {}

    bool Decode() {
        // Clears whatever an earlier decode left in the caller's object. Set writes only the
        // operation, size and operands, so after a refusal the caller sees a default instruction
        // and not a stale one.
        out_ = Instruction{};
        const uint16_t w = words_[0];
        // The ranges are tested from the bottom up, so each test needs only its upper bound, and
        // the order of these lines matters.
        if (w < 0xC000)
            return Register8(w);
        // As a data-pointer access, 100 in bits 4-6 would mean an increment with index field 0.
        // That pattern carries the other instructions instead, so it has to be split off before
        // the access is decoded.
        if (w < 0xE000)
            return (w & 0x70) == 0x40 ? Single(w) : DataPointerAccess(w);
        if (w < 0xF000)
            return BitsAndConditions(w);
        return (w & 0x0800) == 0 ? ShiftImmediate(w) : Shift8(w);
    }

private:
    bool Cxxx() const { return (class_ & chip::Cxxx) != 0; }
    // The classes of the records for every class but Cxxx (the generic target has none of them).
    bool NotCxxx() const { return (class_ & ~chip::Cxxx & 0x3F) != 0; }
    // The 19 bits are just what the long calls can name: three bits from the first word above the
    // 16 of the second, at most 7FFFFH.
    uint32_t CodeMask() const { return Cxxx() ? 0x7FFFF : 0xFFFF; }
    // Targets wrap inside the code space instead of going negative. A jump at 0000 with offset
    // byte FEH gives 0 + 1 - 2 = -1, which becomes FFFFH under the 16-bit mask and 7FFFFH on Cxxx
    // chips.
    Operand Code(int64_t target) const {
        return {OperandKind::CodeAddress, static_cast<int32_t>(static_cast<uint32_t>(target) & CodeMask())};
    }
    // SJMP, the conditional jumps, DJNZ, JRZ, JRNZ, SCALL: relative to the next word.
    Operand Near(uint16_t w) const { return Code(int64_t{address_} + 1 + static_cast<int8_t>(w & 0xFF)); }
    // JMP, CALL and the Cxxx conditional jumps: relative to the word after the second.
    Operand Far(uint16_t offset) const { return Code(int64_t{address_} + 2 + static_cast<int16_t>(offset)); }

    // Each successful decode ends here, so this one size check guards all the instructions of more
    // than one word. It runs before the result is written. Together with Word, which returns 0
    // past the end, it lets callers build operands from words that may not exist.
    bool Set(Op op, uint8_t size, Operand a = {}, Operand b = {}, Operand c = {}) {
        if (available_ < size) {
            why_ = "the instruction " + std::string(InfoOf(op).mnemonic) + " at " + Hex4(address_) + " needs " +
                   std::to_string(size) + " words, the code ends before";
            return false;
        }
        out_.op = op;
        out_.size = size;
        out_.operands = {a, b, c};
        return true;
    }

    // The second (and third) word; 0 when the code ends before (Set then refuses the size).
    uint16_t Word(size_t k) const { return k < available_ ? words_[k] : 0; }

    // The message names the first word only, even where a field of the second word led to the
    // refusal.
    bool None() {
        why_ = "the word " + Hex4(words_[0]) + " at " + Hex4(address_) + " is no instruction of this chip class";
        return false;
    }

    bool Register8(uint16_t w) {
        const uint32_t r = w >> 8 & 7;
        const uint32_t low = w & 0xFF;
        // Decode sends only words below C000H here, so the five top bits run from 0 to 23 and the
        // default case is 23 alone. The word 0105H has operation 0, register 1 and low byte 5: LI
        // R1,5.
        switch (w >> 11) {
        case 0:
            return Set(Op::LI, 1, Reg(r), Imm(low));
        case 1:
            return Set(Op::CPI, 1, Reg(r), Imm(low));
        case 2:
            return Set(Op::ADI, 1, Reg(r), Imm(low));
        case 3:
            return Set(Op::ANI, 1, Reg(r), Imm(low));
        case 4:
            return Set(Op::ORI, 1, Reg(r), Imm(low));
        case 5:
            return Set(Op::SBI, 1, Reg(r), Imm(low));
        case 6:
            return Set(Op::TSTI, 1, Reg(r), Imm(low));
        case 7:
            return Set(Op::STW, 1, Reg(r), Iram(low));
        // Cases 8 to 12 and 14 repeat cases 0 to 4 and 6 for byte registers, with the same three
        // bits now read as a byte code. Case 13 breaks the pattern and is a jump on a word
        // register.
        case 8:
            return Set(Op::LI, 1, Byte(r), Imm(low));
        case 9:
            return Set(Op::CPI, 1, Byte(r), Imm(low));
        case 10:
            return Set(Op::ADI, 1, Byte(r), Imm(low));
        case 11:
            return Set(Op::ANI, 1, Byte(r), Imm(low));
        case 12:
            return Set(Op::ORI, 1, Byte(r), Imm(low));
        case 13:
            return Set(Op::DJNZ, 1, Reg(r), Near(w));
        case 14:
            return Set(Op::TSTI, 1, Byte(r), Imm(low));
        case 15:
            // These instructions name no register, so the register field selects among them and
            // the low byte is the address or the jump offset.
            switch (r) {
            case 0:
                return Set(Op::SJMP, 1, Near(w));
            case 1:
                return Set(Op::LIW, 2, Iram(low), Imm(Word(1)));
            case 2:
                return Set(Op::CLRW, 1, Iram(low));
            case 3:
                return Set(Op::LFW, 1, Iram(low));
            case 4:
                return Set(Op::INCW, 1, Iram(low));
            case 5:
                return Set(Op::DECW, 1, Iram(low));
            case 6:
                return Set(Op::XPUSH, 1, Iram(low));
            default:
                return Set(Op::XPOP, 1, Iram(low));
            }
        case 16:
            return Set(Op::LW, 1, Reg(r), Iram(low));
        case 17:
            return Set(Op::CMP, 1, Reg(r), Iram(low));
        case 18:
            return Set(Op::ADD, 1, Reg(r), Iram(low));
        case 19:
            return Set(Op::AND, 1, Reg(r), Iram(low));
        case 20:
            return Set(Op::OR, 1, Reg(r), Iram(low));
        case 21:
            return Set(Op::SUB, 1, Reg(r), Iram(low));
        case 22:
            return Set(Op::JRZ, 1, Reg(r), Near(w));
        default:
            return Set(Op::JRNZ, 1, Reg(r), Near(w));
        }
    }

    // LX and STX: store in bit 11, DP1 in bit 12, the word form in bit 7, the index register in
    // bits 4-5, its increment in bit 6, the displacement in bits 0-3.
    bool DataPointerAccess(uint16_t w) {
        // The increment flag can only be set here with an index of 1 to 3, because Decode has
        // already sent index 0 with increment to Single. The word C9A3H reads as STX of R1 through
        // DP0 with index 2 and displacement 3.
        const uint32_t r = w >> 8 & 7;
        Operand pointer{OperandKind::DataPointer, w & 0xF, static_cast<uint8_t>(w >> 12 & 1)};
        pointer.index = static_cast<uint8_t>(w >> 4 & 3);
        pointer.postIncrement = (w & 0x40) != 0;
        return Set((w & 0x0800) != 0 ? Op::STX : Op::LX, 1, (w & 0x80) != 0 ? Reg(r) : Byte(r), pointer);
    }

    // C000-DFFF with bits 4-6 = 100.
    bool Single(uint16_t w) {
        const uint32_t r = w >> 8 & 7;
        const uint32_t s = w & 7;
        const bool word = (w & 0x80) != 0;
        if ((w & 8) == 0) {
            // LBI, LWI, STBI, STWI: the pointer register in bits 0-2, its increment in bit 11.
            Operand pointer = Reg(s);
            pointer.postIncrement = (w & 0x0800) != 0;
            const bool store = (w & 0x1000) != 0;
            // Bit 12 chooses store or load and bit 7 word or byte. The word D941H is STBI of R4H
            // through R1 with increment.
            const Op op = store ? (word ? Op::STWI : Op::STBI) : (word ? Op::LWI : Op::LBI);
            return Set(op, 1, word ? Reg(r) : Byte(r), pointer);
        }
        // Bit 3 is set from here on. With bit 11 set too, only bits 12 and 7 are still open, so
        // the mask leaves four values and the default case is D880H.
        if ((w & 0x0800) != 0) {
            switch (w & 0xF880) {
            case 0xC800:
                return Set(Op::LBB, 1, Byte(r), Byte(s));
            case 0xC880:
                return Set(Op::LWHB, 1, Reg(r), Byte(s));
            case 0xD800:
                return Set(Op::ADB, 1, Byte(r), Byte(s));
            default:
                return Set(Op::LWBS, 1, Reg(r), Byte(s));
            }
        }
        if ((w & 0xF000) == 0xC000)
            return SingleC0(w, r);
        return word ? SingleD0C8(r, s) : LongImmediate(r, s);
    }

    bool SingleC0(uint16_t w, uint32_t r) {
        // Bits 4-6 are 100 and bit 3 is set on arrival, so only 48H-4FH and C8H-CFH can occur, and
        // the default case stands for 4EH alone.
        switch (w & 0xFF) {
        case 0x48:
            return Set(Op::NOT, 1, Byte(r));
        case 0xC8:
            return Set(Op::NOT, 1, Reg(r));
        case 0x4A:
            return Set(Op::NEG, 1, Byte(r));
        case 0xCA:
            return Set(Op::NEG, 1, Reg(r));
        case 0xCC:
            return Set(Op::ADC, 1, Reg(r));
        case 0xCE:
            return Set(Op::MUL, 1, Reg(r));
        case 0x49:
            return Set(Op::RJMP, 1, Reg(r));
        case 0x4B:
            return Set(Op::RCALL, 1, Reg(r));
        case 0x4D:
            return Set(Op::PUSH, 1, Reg(r));
        case 0x4F:
            return Set(Op::POP, 1, Reg(r));
        case 0xC9:
            return Set(Op::RDIO, 1, Reg(r));
        case 0xCB:
            return Set(Op::WRIO, 1, Reg(r));
        case 0xCD:
            return Set(Op::RDTR0, 1, Reg(r));
        case 0xCF:
            return Set(Op::RDTR1, 1, Reg(r));
        case 0x4C:
            switch (r) {
            case 0:
                return Set(Op::SXSP, 2, Imm(Word(1)));
            case 1:
                return Set(Op::XPUSHI, 2, Imm(Word(1)));
            case 2:
                return NotCxxx() ? Set(Op::XCALL, 2, Code(Word(1))) : None();
            case 3:
                return None();
            // The field is 4 to 7 here: its bit 1 separates push from pop and its bit 0 picks the
            // register. Field 5 is QPUSH R4, field 6 is QPOP R0.
            default:
                // QPUSH and QPOP of R0 or R4.
                return Cxxx() ? Set(r < 6 ? Op::QPUSH : Op::QPOP, 1, Reg((r & 1) * 4)) : None();
            }
        default: { // 0x4E: the Cxxx control group
            if (!Cxxx())
                return None();
            static constexpr std::array<Op, 8> Control = {Op::DI,  Op::EI,   Op::IRET, Op::LDP1HS,
                                                          Op::JMP, Op::CALL, Op::RETS, Op::CPC};
            // JMP and CALL are the only two of this group with a second word, a signed offset.
            if (r == 4 || r == 5)
                return Set(Control[r], 2, Far(Word(1)));
            return Set(Control[r], 1);
        }
        }
    }

    // D048-D74F: the long immediates (LIL ... TSTIL, XRI) and, on Cxxx chips, DSHR by one.
    bool LongImmediate(uint32_t r, uint32_t s) {
        static constexpr std::array<Op, 8> Long = {Op::LI,  Op::CPI, Op::ADI,  Op::ANI,
                                                   Op::ORI, Op::SBI, Op::TSTI, Op::XRI};
        // On Cxxx chips this code is not the long SBI, so it must be caught before the table is
        // used. The word D14DH is DSHR of pair 1 by one there, in one word; elsewhere it is SBI on
        // R1 with its immediate in the next word.
        if (s == 5 && Cxxx())
            return Set(Op::DSHR, 1, Pair(r), Imm(1));
        return Set(Long[s], 2, Reg(r), Imm(Word(1)));
    }

    // D0C8-D7CF: a row per register field.
    bool SingleD0C8(uint32_t r, uint32_t s) {
        // PUSH and POP of a data pointer: bit 0 names DP1.
        const Operand pointer{OperandKind::DataPointer, 0, static_cast<uint8_t>(s & 1)};
        switch (r) {
        case 0:
            switch (s) {
            case 0:
            case 1:
                return Set(Op::PUSH, 1, pointer);
            case 2:
            case 3:
                return Set(Op::POP, 1, pointer);
            case 4:
                return Set(Op::ORIO, 2, Imm(Word(1)));
            case 5:
                return Set(Op::ANDIO, 2, Imm(Word(1)));
            case 6:
                return Set(Op::LJMP, 2, Code(Word(1)));
            case 7:
                return NotCxxx() ? Set(Op::LCALL, 2, Code(Word(1))) : None();
            default:
                return None();
            }
        case 1: {
            const bool a4 = (class_ & (chip::A42x | chip::A43x)) != 0;
            const bool others = (class_ & (chip::B6xx | chip::B630 | chip::B7x0 | chip::Cxxx)) != 0;
            static constexpr std::array<Op, 6> Plain = {Op::STC, Op::CLC, Op::RET, Op::RDFIFO, Op::RDT0, Op::RDT1};
            // The first six codes mean the same on every class. Codes 6 and 7 depend on the chip,
            // and a class in neither group is refused.
            if (s < 6)
                return Set(Plain[s], 1);
            if (a4)
                return Set(s == 6 ? Op::RDQOR : Op::WRQOR, 1);
            if (others)
                return Set(s == 6 ? Op::RDSP : Op::WDSP, 1);
            return None();
        }
        case 2:
            return Set(Op::LXS, 2, Reg(s), Frame(Word(1)));
        case 3:
            return Set(Op::STXS, 2, Reg(s), Frame(Word(1)));
        case 4:
            return Set(Op::UMUL, 1, Reg(s));
        // Codes 1 to 6 carry the operand in the word itself, code 0 has none and code 7 takes it
        // from a second word. D5CBH is XRET with 3, in one word.
        case 5:
            if (s == 7)
                return Set(Op::XRET, 2, Imm(Word(1)));
            return s == 0 ? Set(Op::XRET, 1) : Set(Op::XRET, 1, Imm(s));
        case 6:
            // The low three bits of the first word are the top of the address: D6CAH followed by
            // 1234H calls 21234H.
            return Cxxx() ? Set(Op::LCALL, 2, Code(static_cast<uint32_t>(s) << 16 | Word(1))) : None();
        default:
            return Cxxx() ? Set(Op::XCALL, 2, Code(static_cast<uint32_t>(s) << 16 | Word(1))) : None();
        }
    }

    bool BitsAndConditions(uint16_t w) {
        const uint32_t r = w >> 8 & 7;
        // Bit 11 marks a bit test, with the bit number in bits 4-6. The jump distance is unsigned
        // and counts from two words on, so it only goes forward: at 0100H a distance of 3 leads to
        // 0105H.
        if ((w & 0x0800) != 0)
            return Set((w & 0x80) != 0 ? Op::JBNZ : Op::JBZ, 1, Byte(r), Imm(w >> 4 & 7),
                       Code(int64_t{address_} + 2 + (w & 0xF)));
        static constexpr std::array<Op, 6> Jumps = {Op::JC, Op::JNC, Op::JZ, Op::JNZ, Op::JS, Op::JNS};
        if (r < 6)
            return Set(Jumps[r], 1, Near(w));
        if (r == 6)
            return Set(Op::SCALL, 1, Near(w));
        return Set(Op::ROM, 1, Imm(w & 0xFF));
    }

    // F000-F7FF: shifts by a count (bit 7: a word register, count 0-15; else a byte register,
    // count 0-7 and bit 3 clear); with bit 3 set and bit 7 clear the Cxxx register pairs.
    bool ShiftImmediate(uint16_t w) {
        const uint32_t r = w >> 8 & 7;
        const uint32_t s = w & 7;
        const Op shift = Shifts[w >> 4 & 7];
        // Bit 7 has to be tested before bit 3, because in a word shift bit 3 belongs to the count.
        // F39AH is SHL R3,10; with bit 7 clear, F31AH is DSAR of pair 3 by R2 on Cxxx chips.
        if ((w & 0x80) != 0)
            return Set(shift, 1, Reg(r), Imm(w & 0xF));
        if ((w & 8) == 0)
            return Set(shift, 1, Byte(r), Imm(s));
        if (!Cxxx())
            return None();
        switch (w >> 4 & 7) {
        case 0:
            return Set(Op::DSHR, 1, Pair(r), Reg(s));
        case 1:
            return Set(Op::DSAR, 1, Pair(r), Reg(s));
        case 2:
            return Set(Op::DSHL, 1, Pair(r), Reg(s));
        // The operands trade places in this row: the result register comes from bits 0-2 and the
        // source pair from bits 8-10.
        case 3:
            return Set(Op::DFFL, 1, Reg(s), Pair(r));
        case 4:
            return Set(Op::DLR, 1, Pair(r), Pair(s));
        case 5:
            return Set(Op::TST, 1, Reg(r), Reg(s));
        case 6:
            return Set(Op::XOR, 1, Reg(r), Reg(s));
        default:
            return Set(Op::SMUL, 1, Reg(r), Reg(s));
        }
    }

    // F800-FFFF: shifts by a register; on Cxxx chips also the pair arithmetic and the group
    // F880-F8F7.
    bool Shift8(uint16_t w) {
        const uint32_t r = w >> 8 & 7;
        const uint32_t s = w & 7;
        const bool word = (w & 0x80) != 0;
        const Op shift = Shifts[w >> 4 & 7];
        const Operand target = word ? Reg(r) : Byte(r);
        // Without the Cxxx pair instructions, a clear bit 3 means that the count is in a byte
        // register. Only odd codes, the high halves, are accepted: code 3 is R5H.
        if (!Cxxx()) {
            if ((w & 8) != 0)
                return Set(shift, 1, target, Reg(s));
            // The high byte of R4-R7.
            return NotCxxx() && (s & 1) != 0 ? Set(shift, 1, target, Byte(s)) : None();
        }
        if ((w & 8) != 0)
            return Set(shift, 1, target, Reg(s));
        if (!word) {
            static constexpr std::array<Op, 8> PairOps = {Op::DSUB, Op::DCMP, Op::DAND, Op::DTST,
                                                          Op::DADD, Op::DOR,  Op::DXOR, Op::DMUL};
            return Set(PairOps[w >> 4 & 7], 1, Pair(r), Pair(s));
        }
        return Group(w, r, s);
    }

    bool Group(uint16_t w, uint32_t r, uint32_t s) {
        // This is 0 when the code ends after the first word. The rows that choose by the second
        // word then reach a two-word form, which Set refuses; the one-word rows ignore it.
        const uint16_t second = Word(1);
        switch (w >> 4 & 7) {
        case 0: // F880: DLX and LXA
        case 1: // F890: DSTX and STXA
        {
            const bool store = (w & 0x10) != 0;
            Operand pointer{OperandKind::DataPointer, 0, static_cast<uint8_t>(s >> 2 & 1)};
            pointer.index = static_cast<uint8_t>(s & 3);
            // Only a nonzero index settles which instruction the word is. With index 0 even the
            // length is unclear, so the decoder refuses with its own reason instead of choosing
            // one reading.
            if (pointer.index != 0)
                return Set(store ? Op::DSTX : Op::DLX, 1, Pair(r), pointer);
            why_ = "the word " + Hex4(w) + " at " + Hex4(address_) + " is " +
                   (store ? "DSTX and STXA alike (one word or two)" : "DLX and LXA alike (one word or two)") +
                   ": what it does is open";
            return false;
        }
        case 2: {
            Operand pair{OperandKind::Indexed, 0, PairAddress(s)};
            return Set(Op::LXI, 1, Reg(r), pair);
        }
        case 3: {
            Operand pair{OperandKind::Indexed, 0, PairAddress(s)};
            return Set(Op::STXI, 1, Reg(r), pair);
        }
        case 4:
            return Group4(r, s, second);
        case 5:
            return Set(Op::DLA, 2, Pair(r), Imm(static_cast<int64_t>(s) << 16 | second));
        case 6:
            return Group6(r, s, second);
        default:
            return Group7(r, s, second);
        }
    }

    // Pair displacement forms (TSET, TDEC, LXI24, STXI24): bit 14 with no offset register.
    static bool PairWithDisplacement(uint16_t second) { return (second & 0x7800) == 0x4000; }

    bool Group4(uint32_t r, uint32_t s, uint16_t second) {
        const bool high = (second & 0x8000) != 0;
        switch (s) {
        case 0:
            // The displacement patterns must be tested before the general forms, which would read
            // bit 14 as an increment. That is also why the bit is cleared for Indexed. A second
            // word of 4205H is TSET with pair 2 and displacement 5; C205H is TDEC, allowed only
            // with register field 0.
            if (high && PairWithDisplacement(second))
                return r == 0 ? Set(Op::TDEC, 2, Indexed(second & 0xBFFF)) : None();
            if (PairWithDisplacement(second))
                return Set(Op::TSET, 2, Reg(r), Indexed(second & 0xBFFF));
            return high ? Set(Op::DLXI, 2, Pair(r), Indexed(second & 0x7FFF))
                        : Set(Op::LXI, 2, Reg(r), Indexed(second));
        case 1:
            return high ? Set(Op::DSTXI, 2, Pair(r), Indexed(second & 0x7FFF))
                        : Set(Op::STXI, 2, Reg(r), Indexed(second));
        case 2:
            return Set(Op::DINC, 1, Pair(r));
        case 3:
            return Set(Op::DDEC, 1, Pair(r));
        case 4:
            return Set(Op::LF, 1, Reg(r));
        case 5:
            return Set(Op::STF, 1, Reg(r));
        case 6:
            return Set(Op::XRCALL, 1, Reg(r));
        default:
            return Set(Op::CWD, 1, Reg(r));
        }
    }

    bool Group6(uint32_t r, uint32_t s, uint16_t second) {
        static constexpr std::array<Op, 7> Pairs = {Op::DNEG,  Op::DNOT, Op::DLXS,  Op::DSTXS,
                                                    Op::DPUSH, Op::DPOP, Op::DXPUSH};
        // Only these two take a second word, the signed frame offset.
        if (s == 2 || s == 3)
            return Set(Pairs[s], 2, Pair(r), Frame(second));
        if (s < 7)
            return Set(Pairs[s], 1, Pair(r));
        static constexpr std::array<Op, 8> Conditions = {Op::JNOV, Op::JOV,  Op::JAS, Op::JAES,
                                                         Op::JBS,  Op::JBES, Op::JNE, Op::JE};
        // Here the register field picks the condition. The offset counts from the word after the
        // second: at 0100H an offset of FFFEH jumps back to 0100H itself.
        return Set(Conditions[r], 2, Far(second));
    }

    bool Group7(uint32_t r, uint32_t s, uint16_t second) {
        const bool high = (second & 0x8000) != 0;
        switch (s) {
        case 0:
            return Set(Op::DLIS, 2, Pair(r), Imm(second));
        case 1:
            // The only instruction of three words, with the low half first: 5678H then 1234H gives
            // 12345678H.
            return Set(Op::DLI, 3, Pair(r), Imm(static_cast<int64_t>(Word(2)) << 16 | second));
        case 2:
            // Bit 15 of the second word separates the two forms, so a DADI immediate reaches only
            // 7FFFH. The word 8300H means DADC with pair 3.
            return high ? Set(Op::DADC, 2, Pair(r), Pair(second >> 8)) : Set(Op::DADI, 2, Pair(r), Imm(second));
        case 3:
            return high ? Set(Op::DSBB, 2, Pair(r), Pair(second >> 8)) : Set(Op::DSBI, 2, Pair(r), Imm(second));
        case 4:
        case 5: {
            const bool store = s == 5;
            // Only the exact word 4000H is a push or pop. It must be caught first, since the last
            // line of this case would accept it as an indexed access with increment.
            if (second == 0x4000)
                return Set(store ? Op::POPS : Op::PUSHS, 2, Reg(r));
            if (high && PairWithDisplacement(second))
                return Set(store ? Op::STXI24 : Op::LXI24, 2, Pair(r), Indexed(second & 0xBFFF));
            if (high)
                return Set(store ? Op::BSTXI : Op::BLXI, 2, Byte(r), Indexed(second & 0x7FFF));
            return Set(store ? Op::STXI : Op::LXI, 2, Byte(r), Indexed(second));
        }
        case 6:
            return Extended(r, second);
        default:
            return Set(Op::SWAP, 1, Pair(r));
        }
    }

    // F8F6: the second word's bits 11-13 and 14-15 name the instruction; bits 8-10 hold a
    // register, bits 0-7 an address, displacement or port.
    bool Extended(uint32_t r, uint16_t second) {
        const uint32_t q = second >> 8 & 7;
        const uint32_t low = second & 0xFF;
        const uint32_t h = second >> 14;
        switch (second >> 11 & 7) {
        case 0: {
            Operand pointer = Reg(q);
            // This displacement is signed, unlike the one Indexed reads: FEH is -2. It travels in
            // the value of the register operand.
            pointer.value = static_cast<int8_t>(low);
            pointer.postIncrement = (h & 1) != 0;
            return Set((h & 2) != 0 ? Op::STWIS : Op::LWIS, 2, Reg(r), pointer);
        }
        case 1:
            if (h == 0)
                return Set(Op::DLRL, 2, Pair(r), Iram(low), Reg(q));
            // A register field of 0 means that no register is added, so R0 cannot serve as the
            // pointer of DLRI. DST and DSTI below are told apart the same way.
            if (h == 2)
                return q == 0 ? Set(Op::DLRL, 2, Pair(r), Iram(low)) : Set(Op::DLRI, 2, Pair(r), Reg(q), Imm(low));
            return None();
        case 2: {
            static constexpr std::array<Op, 4> Ops = {Op::DLRU, Op::DSTL, Op::DLRS, Op::DSTH};
            // The odd rows of the table, DSTL and DSTH, take an internal-RAM address; the even
            // ones take a register.
            return Set(Ops[h], 2, Pair(r), (h & 1) != 0 ? Iram(low) : Reg(q));
        }
        case 3:
            switch (h) {
            case 0:
                return q == 0 ? Set(Op::DST, 2, Pair(r), Iram(low)) : Set(Op::DSTI, 2, Pair(r), Reg(q), Imm(low));
            case 1:
                return Set(Op::FFR, 2, Reg(r), Reg(q));
            case 2:
                return Set(Op::BSWAP, 2, Pair(r));
            default:
                return Set(Op::DFFR, 2, Reg(r), Pair(q));
            }
        case 4:
            return h == 0 ? Set(Op::FFL, 2, Reg(r), Reg(q)) : None();
        case 5: {
            // RDIOL and WRIOL: the port is a register (R1-R7), a number, or both.
            if (h == 1 || h == 3)
                return Set(h == 1 ? Op::DRDIO : Op::DWRIO, 2, Pair(r), Reg(q), Imm(low));
            // Only 0 and 2 are left for h, since the pair forms have returned above. Field 0 means
            // a plain port number, even 0, and a zero low byte beside a register leaves the
            // register alone as the port.
            const Op op = h == 0 ? Op::RDIO : Op::WRIO;
            if (q == 0)
                return Set(op, 2, Reg(r), Imm(low));
            return low == 0 ? Set(op, 2, Reg(r), Reg(q)) : Set(op, 2, Reg(r), Reg(q), Imm(low));
        }
        default:
            return None();
        }
    }

    uint32_t class_;
    // Counted in words, not bytes: the next word is at this address plus one.
    uint32_t address_;
    const uint16_t* words_;
    // Counts the words from the first one on, the first included.
    size_t available_;
    Instruction& out_;
    std::string& why_;
};

} // namespace

bool WordDecoder::Decode(uint32_t address, const uint16_t* words, size_t available, Instruction& out,
                         std::string& why) const {
    // Reader reads the first word without a check, so an empty range has to stop here. In that
    // case the caller's instruction is left untouched; on success the reason text is not changed.
    if (available == 0) {
        why = "no code word at " + Hex4(address);
        return false;
    }
    return Reader(class_, address, words, available, out, why).Decode();
}

} // namespace qor::kyv
