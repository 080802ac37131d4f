// The loads the code move placed, waiting to go into the function all at once, and the questions
// that have to see them as lines first.
#include "optimiser/CodeMoveWalk.h"

#include "common/Numbers.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterUse.h"
#include "optimiser/RegisterValueTable.h"

#include <algorithm>

namespace qor {

namespace {

// Every register the load's operands could name (a pair's second register too): a liveness walk
// asking about any other register passes the load by.
RegisterMask TouchedRegisters(const LOAD& load) {
    RegisterMask touched = RegisterBit(load.destination);
    for (int reg = 0; reg < 8; ++reg)
        if (OperandNamesRegister(load.operand1, reg) || OperandNamesRegister(load.operand2, reg))
            touched |= RegisterBit(reg) | (reg < 7 ? RegisterBit(reg + 1) : 0);
    return touched;
}

// A load whose value may be a jump table's address: the search for a switch's table looks back
// through the loads in front of the jump.
bool MayNameTable(const LOAD& load) {
    int32_t number = 0;
    return (load.opcode == OpLI || load.opcode == OpADI) && !load.operand2.starts_with('_') &&
           !EvalNumber(load.operand2, number);
}

} // namespace

void CodeMoveWalk::NoteDollarJumps() {
    dollarJumps_ = std::any_of(lines_.begin(), lines_.end(), [](const Line& line) {
        return !line.label && IsJumpOpcode(line.opcode) && line.operand3.starts_with('$');
    });
}

bool CodeMoveWalk::Wait(int before, const LOAD& load) {
    const auto at = std::upper_bound(waiting_.begin(), waiting_.end(), before,
                                     [](int line, const PendingLine& waiting) { return line < waiting.before; });
    lastWaiting_ = static_cast<size_t>(at - waiting_.begin());
    waiting_.insert(
        at, PendingLine{before, context_.MakeInstruction(before, load.opcode, load.operand1, load.operand2, false)});
    const RegisterMask touched = TouchedRegisters(load);
    for (int reg = 0; reg < 8; ++reg)
        if (touched & RegisterBit(reg))
            waitingFor_[static_cast<size_t>(reg)] = std::max(waitingFor_[static_cast<size_t>(reg)], before);
    waitingLast_ = std::max(waitingLast_, before);
    if (RegisterUseOf(load.opcode).setsFlags || load.opcode == OpPseudoLWBPADI)
        waitingFlags_ = std::max(waitingFlags_, before);
    // The register following of "$" jumps and the search for a switch's table would have to see
    // such a load where it stands.
    if (before == 0 || dollarJumps_ || MayNameTable(load)) {
        InsertWaiting();
        return false;
    }
    return true;
}

void CodeMoveWalk::InsertWaiting() {
    if (waiting_.empty())
        return;
    // A held line moves past every load that waits in front of it or of a line before it.
    for (int* line : held_)
        *line +=
            static_cast<int>(std::upper_bound(waiting_.begin(), waiting_.end(), *line,
                                              [](int at, const PendingLine& waiting) { return at < waiting.before; }) -
                             waiting_.begin());
    context_.InsertLines(waiting_);
    context_.LabelsMoved();
    waiting_.clear();
    waitingFor_.fill(-1);
    waitingLast_ = -1;
    waitingFlags_ = -1;
    ++insertions_;
}

void CodeMoveWalk::InsertWaitingAfter(int line) {
    if (waitingLast_ > line)
        InsertWaiting();
}

bool CodeMoveWalk::InsertWaitingSeenBy(int last) {
    if (last < 0 || last <= context_.TakeLowestLineWalked())
        return false;
    InsertWaiting();
    return true;
}

const Line* CodeMoveWalk::LineBefore(int index, int back) const {
    // The loads waiting in front of a line come between it and the line before it.
    auto end = std::upper_bound(waiting_.begin(), waiting_.end(), index,
                                [](int line, const PendingLine& waiting) { return line < waiting.before; });
    for (int at = index;;) {
        while (end != waiting_.begin() && std::prev(end)->before == at) {
            --end;
            if (--back == 0)
                return &end->line;
        }
        if (--at < 0)
            return nullptr;
        if (--back == 0)
            return &lines_[static_cast<size_t>(at)];
    }
}

void CodeMoveWalk::FollowSeeingWaiting(int index) {
    int suggested = OpLW;
    if (waitingFlags_ < 0) {
        context_.FollowLine(index, &suggested, 0);
        return;
    }
    // A flags walk of the following that meets a waiting load that changes the flags is asked
    // again with the loads inserted, from the table as it was.
    const RegisterValueTable saved = values_;
    context_.TakeLowestLineWalked();
    context_.FollowLine(index, &suggested, 0);
    const HeldLine held(*this, index);
    if (InsertWaitingSeenBy(waitingFlags_)) {
        values_ = saved;
        context_.FollowLine(index, &suggested, 0);
    }
}

void CodeMoveWalk::FollowPlaced(int& before) {
    if (!placedWaiting_) {
        FollowSeeingWaiting(before - 1);
        return;
    }
    // The load takes the place of the line before for the moment: its following reads the load
    // and the line after it, and a flags walk from there on that comes back further up is asked
    // again with the loads inserted.
    const RegisterValueTable saved = values_;
    Line& stand = lines_[static_cast<size_t>(before) - 1];
    std::swap(stand, waiting_[lastWaiting_].line);
    context_.TakeLowestLineWalked();
    int suggested = OpLW;
    context_.FollowLine(before - 1, &suggested, 0);
    std::swap(stand, waiting_[lastWaiting_].line);
    if (context_.TakeLowestLineWalked() < before) {
        values_ = saved;
        InsertWaiting();
        context_.FollowLine(before - 1, &suggested, 0);
    }
}

} // namespace qor
