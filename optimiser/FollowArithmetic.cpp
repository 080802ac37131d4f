// The register following's rules for constants, arithmetic and logic: the value a line computes
// is the text of its operation on its operands' values, so two lines that compute the same text
// hold the same value.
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

int LineFollower::FollowLoadImmediate() {
    if (d_ < 0)
        return -1;
    handled_ = RegisterBit(d_);
    if (!line_.operand2.empty() && o_.values_.RegisterValue(d_) == line_.operand2)
        return Remove();
    if (const int r = o_.values_.FindRegisterWithValue(line_.operand2); r >= 0) {
        Copy(r, d_);
        return Offer(r);
    }
    Store(d_, line_.operand2);
    return -1;
}

int LineFollower::FollowCompareImmediate() {
    if (!suggested_ || d_ < 0)
        return -1;
    if (const int r = o_.values_.FindRegisterWithValue(line_.operand2); r >= 0) {
        *suggested_ = OpCMP;
        return Offer(r);
    }
    return -1;
}

int LineFollower::FollowAddImmediate(int mode) {
    if (d_ < 0)
        return -1;
    if (mode == 1 && !line_.operand2.starts_with('_'))
        return -1;
    handled_ = RegisterBit(d_);
    if (line_.operand2 == "0")
        return o_.liveness_.IsCarryUsed(index_ + 1) ? -1 : Remove();
    // A leading sign of the immediate goes; a "+" inside a symbol sum is part of the value.
    const std::string immediate = line_.operand2.starts_with('+') ? line_.operand2.substr(1) : line_.operand2;
    return ImmediateRule(
        o_.values_.EvalOperand(line_.operand1 + "+" + RegisterValueTable::InExpression(immediate, '+', '\0')), OpADD);
}

int LineFollower::FollowLogicImmediate() {
    if (d_ < 0)
        return -1;
    const char op = opcode_ == OpANI ? '&' : opcode_ == OpORI ? '|' : '-';
    const int registerForm = opcode_ == OpANI ? OpAND : opcode_ == OpORI ? OpOR : OpSUB;
    return ImmediateRule(
        o_.values_.EvalOperand(line_.operand1 + op + RegisterValueTable::InExpression(line_.operand2, op, '\0')),
        registerForm);
}

int LineFollower::FollowAdd() {
    if (d_ < 0)
        return -1;
    handled_ = RegisterBit(d_);
    if (o_.values_.EvalOperand(line_.operand2) == "0")
        return o_.liveness_.IsCarryUsed(index_ + 1) ? -1 : Remove();
    return TakeValue(o_.values_.EvalOperand(line_.operand1 + "+" + line_.operand2));
}

int LineFollower::FollowRegisterOperation() {
    if (d_ < 0)
        return -1;
    const char op = opcode_ == OpAND   ? '&'
                    : opcode_ == OpOR  ? '|'
                    : opcode_ == OpSUB ? '-'
                    : opcode_ == OpXRI ? '^'
                    : opcode_ == OpSHL ? '<'
                                       : '>';
    return TakeValue(
        o_.values_.EvalOperand(line_.operand1 + op + RegisterValueTable::InExpression(line_.operand2, op, '\0')));
}

int LineFollower::FollowClear() {
    if (d_ < 0) {
        o_.values_.ClearAliases();
        return -1;
    }
    handled_ = RegisterBit(d_);
    if (o_.values_.RegisterValue(d_) == "0")
        return Remove();
    if (const int r = o_.values_.FindRegisterWithValue("0"); r >= 0)
        Copy(r, d_);
    else
        Store(d_, "0");
    return -1;
}

int LineFollower::FollowStep() {
    if (d_ < 0) {
        o_.values_.ClearAliases();
        return -1;
    }
    std::string value = o_.values_.RegisterValue(d_);
    if (value.empty())
        value = o_.values_.NewUnknownValue(false);
    return TakeValue(RegisterValueTable::InExpression(value, '\0', '+') + (opcode_ == OpINCW ? "+1" : "-1"));
}

int LineFollower::FollowProduct() {
    handled_ = RegisterBit(7);
    Store(7, o_.values_.EvalOperand("R7*" + line_.operand1));
    return -1;
}

int LineFollower::FollowImmediateProduct() {
    handled_ = RegisterBit(7);
    Store(7, RegisterValueTable::InExpression(o_.values_.EvalOperand(line_.operand1), '\0', '*') + "*" +
                 RegisterValueTable::InExpression(line_.operand2, '*', '\0'));
    return -1;
}

} // namespace qor
