// Executing one instruction on a halted Wyx core, the way its registers are written: the
// instruction goes into scratch word 6 with a break in word 7, its operands into words 4 and 5,
// and the word at the program counter becomes a jump to word 6. After the first break word 7
// becomes a jump back with a break at the program counter, so the core halts where it was. The
// five words are written back afterwards, whether the instruction came back or not.
#include "common/UnknownValue.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debug/wyx/WyxWord.h"

#include <algorithm>
#include <array>

namespace qor::wyx {
namespace {

// Instructions that load R0-R5 from word 4, and R6/R7 from words 4 and 5.
constexpr uint32_t LoadRFromWord4 = 4;
constexpr uint32_t LoadR6 = 0x8804, LoadR7 = 0x9804;
constexpr int64_t AccumulatorLimit = int64_t{1} << 47;

} // namespace

bool WyxCoreControl::ExecuteWyxInstruction(WyxCoreSlot& slot, uint32_t instruction, int64_t operand1,
                                           int64_t operand2) {
    if (slot.State() != WyxCoreSlot::AtBreak || target_ == nullptr || slot.registers.pc == UnknownValue)
        return false;
    RestorePendingWords();
    const uint8_t core = slot.Core();
    const uint16_t pc = static_cast<uint16_t>(slot.registers.pc);
    const uint16_t scratch[] = {FirstScratchWord, FirstScratchWord + 1, InstructionWord, ReturnWord};
    const uint32_t savedPc = ReadCoreWord(slot, pc);
    std::array<uint32_t, 4> saved{};
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i] = ReadCoreWord(slot, scratch[i]);
    // Words that could not be read cannot be put back: nothing is changed then.
    if (savedPc == UnknownValue ||
        std::any_of(saved.begin(), saved.end(), [](uint32_t w) { return w == UnknownValue; }))
        return false;

    bool ok = target_->WriteWyx(InstructionWord, Memory(slot), instruction & WyxWordMask);
    ok = ok && WyxWordArrived(target_->SetWyxBreak(ReturnWord, core));
    if (ok && operand1 >= 0)
        ok = target_->WriteWyx(FirstScratchWord, Memory(slot), static_cast<uint32_t>(operand1) & WyxWordMask);
    if (ok && operand2 >= 0)
        ok = target_->WriteWyx(FirstScratchWord + 1, Memory(slot), static_cast<uint32_t>(operand2) & WyxWordMask);
    ok = ok && target_->WriteWyx(pc, Memory(slot), JumpTo | InstructionWord);
    bool result = false;
    if (ok && StartCore(slot)) {
        const uint32_t first = target_->WaitWyxBreak(WaitMilliseconds, core);
        if (first <= 0xFFFF && (first & HaltedAtBreak) != 0) {
            target_->ReadWyxBreakData(Acknowledge, core);
            if (target_->WriteWyx(ReturnWord, Memory(slot), JumpTo | pc) &&
                WyxWordArrived(target_->SetWyxBreak(pc, core)) && StartCore(slot)) {
                const uint32_t second = target_->WaitWyxBreak(WaitMilliseconds, core);
                result = second <= 0xFFFF && (second & HaltedAtBreak) != 0;
            }
        }
    }
    target_->ReadWyxBreakData(Acknowledge, core);
    WriteBack(slot, pc, savedPc);
    for (size_t i = 0; i < saved.size(); ++i)
        WriteBack(slot, scratch[i], saved[i]);
    return result;
}

bool WyxCoreControl::ExecuteWyxInstructionKeepBase(WyxCoreSlot& slot, uint32_t instruction, int64_t operand1,
                                                   int64_t operand2) {
    if (slot.State() != WyxCoreSlot::AtBreak)
        return false;
    const uint32_t base = slot.registers.statusA;
    bool ok = false;
    if (operand1 < 0 || base == 0 || base == UnknownValue) {
        ok = ExecuteWyxInstruction(slot, instruction, operand1, operand2);
    } else {
        ok = ExecuteWyxInstruction(slot, SetBase, -1, -1) &&
             ExecuteWyxInstruction(slot, instruction, operand1, operand2) &&
             ExecuteWyxInstruction(slot, SetBase | base, -1, -1);
    }
    if (ok)
        ReadHaltedCore(slot);
    return ok;
}

bool WyxCoreControl::SetWyxXRegister(WyxCoreSlot& slot, int n, uint32_t value) {
    if (n < 0 || n >= WyxRegisters::Count)
        return false;
    const uint32_t instruction = ((static_cast<uint32_t>(n) | 0x78) << 17) | (value & 0xFFFF);
    if (!ExecuteWyxInstruction(slot, instruction, -1, -1))
        return false;
    ReadHaltedCore(slot);
    return true;
}

bool WyxCoreControl::SetWyxBase(WyxCoreSlot& slot, uint32_t value) {
    if (!ExecuteWyxInstruction(slot, SetBase | value, -1, -1))
        return false;
    ReadHaltedCore(slot);
    return true;
}

bool WyxCoreControl::SetWyxRRegister(WyxCoreSlot& slot, int n, uint32_t value) {
    if (n < 0 || n >= 6)
        return false;
    return ExecuteWyxInstructionKeepBase(slot, (static_cast<uint32_t>(n) << 12) + LoadRFromWord4, value & WyxWordMask,
                                         -1);
}

bool WyxCoreControl::CommitWyxAccumulator(WyxCoreSlot& slot, int n, int64_t value) {
    if (n != 6 && n != 7)
        return false;
    int64_t v = value;
    if (chip_.cxxx) {
        const bool extended = (slot.registers.statusB & 0x100) != 0;
        if (!extended)
            v = static_cast<int64_t>(static_cast<uint64_t>(v) << 24);
        else
            v = std::clamp(v, -AccumulatorLimit, AccumulatorLimit - 1);
    }
    const uint64_t bits = static_cast<uint64_t>(v);
    return ExecuteWyxInstructionKeepBase(slot, n == 6 ? LoadR6 : LoadR7, static_cast<int64_t>(bits & WyxWordMask),
                                         static_cast<int64_t>((bits >> 24) & WyxWordMask));
}

} // namespace qor::wyx
