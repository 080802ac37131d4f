// The flag effects the descriptions of the instructions leave open. In the described model they
// stay open, so a program that reads them is refused; in the complete model, the simulated
// target's, they are those of a common 16-bit core, read as the compare and jump instructions
// already read them:
// - INCW, DECW, the 32-bit additions and subtractions (DADD, DSUB, DADI, DSBI, DINC, DDEC, DNEG):
//   all four flags as ADD and SUB set them (INCW adds 1, DECW subtracts 1, the carry of a
//   subtraction set when nothing is borrowed); SBI of 0 borrows nothing: carry set.
// - NOT, DNOT and the 32-bit logic (DAND, DOR, DXOR): zero and sign from the result, carry kept,
//   overflow cleared, as for every logic instruction.
// - The shifts and rotations: zero and sign from the result, overflow cleared, the carry the last
//   bit shifted out (RLC and RRC: the bit rotated through it); a count of 0 keeps the carry.
// - MUL and UMUL: zero and sign from the low word left in R7; carry and overflow set when the
//   product does not fit a word (signed for MUL, unsigned for UMUL).
// - Moves (CWD, SXSP), calls and returns leave every flag as it was.
#include "tests/support/kyvcore/KyvMachine.h"

namespace qor::kyv {

void Machine::ArithmeticFlags(bool subtract, uint32_t x, uint32_t y, uint32_t bits) {
    if (!CompleteFlags())
        OpenFlags();
    else if (subtract)
        SetSubtractFlags(x, y, bits);
    else
        SetAddFlags(x, y, bits);
}

void Machine::LogicFlags(uint32_t result, uint32_t bits) {
    if (!CompleteFlags()) {
        OpenFlags();
        return;
    }
    SetResultFlags(result, 1u << (bits - 1));
    LogicOverflow();
}

void Machine::LogicOverflow() {
    flags.overflow = CompleteFlags() ? FlagState::Clear : FlagState::Open;
}

void Machine::ShiftFlags(uint32_t result, uint32_t bits, int carryOut) {
    if (!CompleteFlags()) {
        OpenFlags();
        return;
    }
    SetResultFlags(result, 1u << (bits - 1));
    flags.overflow = FlagState::Clear;
    if (carryOut >= 0)
        flags.carry = carryOut != 0 ? FlagState::Set : FlagState::Clear;
}

void Machine::MultiplyFlags(bool isSigned, uint16_t r7, uint16_t operand) {
    if (!CompleteFlags()) {
        OpenFlags();
        return;
    }
    const uint32_t product = static_cast<uint32_t>(r7) * operand;
    bool fits = product <= 0xFFFF;
    if (isSigned) {
        const int32_t wide = static_cast<int32_t>(static_cast<int16_t>(r7)) * static_cast<int16_t>(operand);
        fits = wide >= -32768 && wide <= 32767;
    }
    SetResultFlags(product & 0xFFFF, 0x8000);
    flags.carry = fits ? FlagState::Clear : FlagState::Set;
    flags.overflow = flags.carry;
}

void Machine::FlagsUntouched() {
    if (!CompleteFlags())
        OpenFlags();
}

} // namespace qor::kyv
