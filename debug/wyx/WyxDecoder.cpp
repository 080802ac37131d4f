// The successor table of the Wyx instruction set, tried row by row; the first form that matches
// decides. Displacements are signed fields counted from the word after the instruction.
#include "debug/wyx/WyxDecoder.h"

#include "debug/wyx/WyxAccumulator.h"
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxWord.h"

namespace qor::wyx {
namespace {

// Works out one successor per call and changes nothing: NextWyxAddress builds a temporary Decoder,
// whose Next matches the word against opcode patterns and cuts the operand fields out with Bits
// and SignedBits. Operands come through X and R from the shadow, or through the context's callback
// from core memory. Relative branches end in Taken, absolute forms return their target directly,
// and a word matching no row continues at the next address. Conditions are judged before the
// instruction runs, so the shadow must belong to the current halt.
uint32_t Bits(uint32_t word, int low, int count) {
    return (word >> low) & ((1u << count) - 1);
}

int32_t SignedBits(uint32_t word, int low, int count) {
    return static_cast<int32_t>(SignExtend(Bits(word, low, count), count));
}

// Wraps within the 16-bit code space: pc 0x0010 with displacement -3 gives 0x000E. Displacement -1
// gives pc itself, which StepRound refuses as a jump to self.
uint32_t Branch(uint32_t pc, int32_t displacement) {
    return static_cast<uint32_t>(static_cast<int64_t>(pc) + 1 + displacement) & 0xFFFF;
}

class Decoder {
public:
    Decoder(uint32_t word, uint32_t pc, const WyxDecodeContext& context, bool over)
        : w_(word & WyxWordMask), pc_(pc), c_(context), over_(over) {}

    uint32_t Next() const {
        const uint32_t top = w_ >> 17;
        const uint32_t next = pc_ + 1;
        if ((w_ & 0xC00000) == 0x800000) {
            const uint32_t x = X(Bits(w_, 17, 3));
            // The immediate is widened to the register's 16 bits before comparing, so the field
            // 0x3FF becomes 0xFFFF and equals a register holding 0xFFFF.
            const uint32_t m = static_cast<uint32_t>(SignedBits(w_, 7, 10)) & 0xFFFF;
            return Taken(Compare(Bits(w_, 20, 2), x, m), SignedBits(w_, 0, 7));
        }
        if ((w_ & 0xE00000) == 0xC00000) {
            // The operand is the upper 16 bits of the 24-bit word, found at an 11-bit offset from
            // status A.
            const uint32_t v = (Memory(static_cast<uint32_t>(c_.registers.statusA) + Bits(w_, 0, 11)) >> 8) & 0xFFFF;
            const uint32_t m = static_cast<uint32_t>(SignedBits(w_, 16, 4)) & 0xFFFF;
            const bool equal = v == m;
            return Taken(Bits(w_, 20, 1) == 0 ? equal : !equal, SignedBits(w_, 11, 5));
        }
        if (top == 0x38) {
            const uint32_t a = X(Bits(w_, 14, 3)), b = X(Bits(w_, 11, 3));
            return Taken(XCondition(Bits(w_, 8, 3), a, b), SignedBits(w_, 0, 8));
        }
        if (top == 0x28 && Bits(w_, 12, 1) != 0) {
            const bool bit = ((X(Bits(w_, 14, 3)) >> Bits(w_, 8, 4)) & 1) != 0;
            return Taken(Bits(w_, 13, 1) != 0 ? bit : !bit, SignedBits(w_, 0, 8));
        }
        if (top == 0x18 && Bits(w_, 13, 1) == 0) {
            const uint32_t target = Bits(w_, 0, 11);
            const uint32_t x = X(Bits(w_, 14, 3));
            switch (Bits(w_, 11, 2)) {
            case 0:
                return over_ ? next : target;
            case 1:
                // The shadow holds the value before the instruction, so 1 falls through and any
                // other value, 0 included, goes to the target.
                return x == 1 ? next : target;
            case 2:
                return x == 0 ? target : next;
            default:
                return x != 0 ? target : next;
            }
        }
        if ((w_ & 0xFFF800) == 0x30A800)
            return Bits(w_, 0, 11);
        if (top == 0x10 && Bits(w_, 10, 1) == 0) {
            const int64_t a = R(Bits(w_, 14, 3)), b = R(Bits(w_, 11, 3));
            bool taken = false;
            switch (Bits(w_, 8, 2)) {
            case 0:
                taken = a == b;
                break;
            case 1:
                taken = a != b;
                break;
            case 2:
                taken = a > b;
                break;
            default:
                taken = a <= b;
                break;
            }
            return Taken(taken, SignedBits(w_, 0, 8));
        }
        if (top == 0x10 && (w_ & 0x7F8) == 0x5B0)
            return X(Bits(w_, 14, 3));
        if (top == 0x10 && (w_ & 0x7F0) == 0x4C0)
            return X(0);
        // Stepping over returns before the memory word is read, which spares an access to the
        // core. Otherwise a word 0x123400 leads to 0x1234.
        if ((w_ & 0xFFC000) == 0xF74000)
            return over_ ? next : (Memory(Bits(w_, 0, 11)) >> 8) & 0xFFFF;
        if ((w_ & 0xFFF800) == 0x306800)
            return (Memory(Bits(w_, 0, 11)) >> 8) & 0xFFFF;
        // This call takes its register from bits 11-13, while the jump below takes it from bits
        // 14-16.
        if ((w_ & 0xFE07FF) == 0x2005B8)
            return over_ ? next : X(Bits(w_, 11, 3));
        if ((w_ & 0xFE07FF) == 0x2005B9)
            return X(Bits(w_, 14, 3));
        return next;
    }

private:
    uint32_t X(uint32_t n) const { return c_.registers.x[n] & 0xFFFF; }

    // The compares take the low 32 bits as a signed number; the QORCxxx accumulators enter as
    // their saturated 24-bit word.
    int64_t R(uint32_t n) const {
        const int64_t value = c_.registers.r[n];
        if (c_.saturateAccumulators && n >= 6)
            return static_cast<int32_t>(SaturateWyxAccumulator(value));
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    }

    // Addresses wrap at 16 bits, so 0xFFF0 + 0x20 reads word 0x0010. Without a callback every word
    // reads as 0.
    uint32_t Memory(uint32_t address) const {
        return c_.readMemory ? c_.readMemory(static_cast<uint16_t>(address)) & WyxWordMask : 0;
    }

    // The fall-through is not masked here: pc 0xFFFF gives 0x10000, which StepRound cuts to 0.
    uint32_t Taken(bool taken, int32_t displacement) const { return taken ? Branch(pc_, displacement) : pc_ + 1; }

    // Unsigned, unlike the accumulator compares in Next: 0xFFFF is greater than 1.
    static bool Compare(uint32_t condition, uint32_t a, uint32_t b) {
        switch (condition) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a > b;
        default:
            return a <= b;
        }
    }

    static bool XCondition(uint32_t condition, uint32_t a, uint32_t b) {
        switch (condition) {
        case 4:
            return (a & b) == 0;
        case 5:
            return (a & b) != 0;
        case 6:
            // Tests the carry out of 16 bits: 0xFFFF + 1 reaches 0x10000. X has masked both
            // operands, so the 32-bit sum cannot overflow.
            return a + b >= 0x10000;
        case 7:
            return a + b < 0x10000;
        default:
            return Compare(condition, a, b);
        }
    }

    uint32_t w_;
    uint32_t pc_;
    const WyxDecodeContext& c_;
    bool over_;
};

} // namespace

uint32_t SaturateWyxAccumulator(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    const uint64_t top = v >> 47; // bits 47-63
    // In range means bits 47 and up merely repeat the sign: all clear, set up to bit 55 (0x1FF, a
    // 56-bit negative not extended), or set up to bit 63 (0x1FFFF). A value with only bit 47 set
    // gives 1 and saturates to 0x7FFFFF.
    if (top != 0 && top != 0x1FF && top != 0x1FFFF) {
        // Negative: bit 55 of a 56-bit value, or the sign of one already sign-extended.
        return ((v >> 55) & 1) != 0 || ((v >> 63) & 1) != 0 ? 0x800000 : 0x7FFFFF;
    }
    uint32_t word = static_cast<uint32_t>((v >> 24) & WyxWordMask);
    // Rounding 0x7FFFFF up would flip it to the most negative word. The mask lets 0xFFFFFF round
    // up to 0.
    if (((v >> 23) & 1) != 0 && word != 0x7FFFFF)
        word = (word + 1) & WyxWordMask;
    return word;
}

uint32_t NextWyxAddress(uint32_t word, uint32_t pc, const WyxDecodeContext& context, bool over) {
    return Decoder(word, pc, context, over).Next();
}

} // namespace qor::wyx
