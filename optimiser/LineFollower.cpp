// The register following's rule of one opcode applied to a line: the shared rules of offering a
// register that holds the line's value and of removing a redundant line, and the step that the
// line's opcode takes.
#include "optimiser/LineFollower.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Liveness.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterValueTable.h"

namespace qor {

namespace {

// Stores name the stored register in operand 1: a byte half there changes no register.
bool IsStore(int opcode) {
    return opcode == OpSTX || opcode == OpPseudoSTX || opcode == OpSTXS || opcode == OpSTBI || opcode == OpSTWI;
}

// The rule groups that mode 1 leaves to the written-register fallback.
bool IsModeZeroOnly(int opcode) {
    switch (opcode) {
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR:
    case OpINCW:
    case OpDECW:
    case OpSTL:
    case OpRL:
    case OpRLC:
    case OpSAR:
    case OpRR:
    case OpRRC:
    case OpNOT:
    case OpNEG:
    case OpADC:
        return true;
    default:
        return false;
    }
}

// Lines whose flags a following jump may test; turned into LW or removed, their flags are gone.
bool ChangesFlags(int opcode) {
    switch (opcode) {
    case OpADI:
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpADD:
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR:
    case OpINCW:
    case OpDECW:
    case OpPseudoLWBPADI:
    case OpPseudoLWBPSBI:
        return true;
    default:
        return false;
    }
}

} // namespace

LineFollower::LineFollower(RegisterFollowing& optim, int index, int* suggested, RegisterMask& handled)
    : o_(optim), index_(index), line_(optim.function_->lines[static_cast<size_t>(index)]), opcode_(line_.opcode),
      d_(OperandRegister(line_.operand1)), table_(optim.values_.registers), suggested_(suggested), handled_(handled) {
    // With a suggested pointer the flag question is answered here, before a rule runs; without one
    // it waits until a rule asks.
    if (suggested_)
        FlagsNeeded();
}

// The first answer is kept, a negative flagsNeeded_ meaning not asked yet, so later calls repeat
// it even if lines have changed since. Liveness is asked only for the opcodes of ChangesFlags,
// from the next line on.
bool LineFollower::FlagsNeeded() const {
    if (flagsNeeded_ < 0)
        flagsNeeded_ = ChangesFlags(opcode_) && o_.liveness_.IsCarryUsed(index_ + 1) ? 1 : 0;
    return flagsNeeded_ != 0;
}

int LineFollower::Follow(int mode) {
    // Left before a rule runs, so table_ and handled_ stay untouched: ANI in mode 1 returns -1
    // here, while ADI goes on.
    if (mode == 1 && IsModeZeroOnly(opcode_))
        return -1;
    // A byte half changes part of its register: what the register holds is no longer known.
    if (IsByteRegister(line_.operand1) && !IsStore(opcode_))
        return -1;
    switch (opcode_) {
    case OpLI:
        return FollowLoadImmediate();
    case OpCPI:
        return FollowCompareImmediate();
    case OpADI:
        return FollowAddImmediate(mode);
    case OpANI:
    case OpORI:
    case OpSBI:
        return FollowLogicImmediate();
    case OpADD:
        return FollowAdd();
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR:
        return FollowRegisterOperation();
    case OpLW:
        return FollowCopy();
    case OpSTW:
        return FollowStoreWord();
    case OpCLRW:
        return FollowClear();
    case OpINCW:
    case OpDECW:
        return FollowStep();
    case OpLX:
    case OpPseudoLX:
    case OpLXS:
        return FollowMemoryLoad();
    case OpSTX:
    case OpPseudoSTX:
    case OpSTXS:
        return FollowMemoryStore();
    case OpMUL:
    case OpUMUL:
        return FollowProduct();
    case OpPseudoIMUL:
        return FollowImmediateProduct();
    case OpPUSH:
        return FollowPush();
    case OpPOP:
        return FollowPop();
    case OpLIW:
        return FollowLoadIndirect();
    case OpPseudoXCALL:
        return FollowRegisterCall();
    case OpLCALL:
        return FollowRoutineCall();
    case OpPseudoLWBPADI:
    case OpPseudoLWBPSBI:
        return FollowFrameAddress();
    default:
        return -1;
    }
}

// -1 withdraws the offer. A plain copy in the line's place would lose its flags, so needed flags
// forbid it while *suggested_ is OpLW or no pointer was given; another suggested opcode is taken
// to set them itself.
int LineFollower::Offer(int reg) const {
    const bool keepsFlags = suggested_ && *suggested_ != OpLW;
    return line_.isProtected || (!keepsFlags && FlagsNeeded()) ? -1 : reg;
}

// 8 reports a line that can go. Unlike in Offer, a suggested opcode makes no difference here: a
// removed line sets no flags.
int LineFollower::Remove() const {
    return line_.isProtected || FlagsNeeded() ? -1 : 8;
}

// The ':' closes the value's text, so "5" is kept as "5:". reg indexes the table unchecked and
// must not be negative.
void LineFollower::Store(int reg, std::string_view value) {
    std::string& entry = table_[static_cast<size_t>(reg)];
    RegisterValueTable::SetText(entry, value);
    entry.push_back(':');
}

void LineFollower::Copy(int from, int to) {
    table_[static_cast<size_t>(to)] = table_[static_cast<size_t>(from)];
}

int LineFollower::TakeValue(std::string_view value) {
    handled_ = RegisterBit(d_);
    // The search comes before the table changes, or it could find the value just stored for d_.
    // The table is updated even when Offer refuses, because the line then stays and still leaves
    // the value in d_.
    if (const int r = o_.values_.FindRegisterWithValue(value); r >= 0) {
        Copy(r, d_);
        return Offer(r);
    }
    Store(d_, value);
    return -1;
}

int LineFollower::ImmediateRule(std::string_view value, int registerForm) {
    handled_ = RegisterBit(d_);
    int32_t immediate = 0;
    // Given a suggested pointer, an immediate of 0 to 255 keeps its line: the table is updated,
    // but -1 is returned even if a register holds the result. The unsigned compare sends negatives
    // on, -1 becoming 4294967295, just like 256.
    if (suggested_ && EvalNumber(line_.operand2, immediate) && static_cast<uint32_t>(immediate) <= 255) {
        if (const int r = o_.values_.FindRegisterWithValue(value); r >= 0)
            Copy(r, d_);
        else
            Store(d_, value);
        return -1;
    }
    if (const int r = o_.values_.FindRegisterWithValue(value); r >= 0) {
        Copy(r, d_);
        return Offer(r);
    }
    // No register holds the result, but one may hold the operand: with "300" in R4, a line with
    // operand 300 can take registerForm and read R4. *suggested_ is set before Offer, which reads
    // it to decide about the flags.
    if (suggested_) {
        if (const int r2 = o_.values_.FindRegisterWithValue(line_.operand2); r2 >= 0) {
            *suggested_ = registerForm;
            Store(d_, value);
            return Offer(r2);
        }
    }
    Store(d_, value);
    return -1;
}

} // namespace qor
