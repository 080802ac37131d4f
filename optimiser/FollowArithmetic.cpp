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

// The result is -1 for nothing found, 8 for a redundant line, or the number of a register that
// already holds the value. With 5 known in R4, LI R5,5 records 5 for R5 as well and offers R4.
int LineFollower::FollowLoadImmediate() {
    if (d_ < 0)
        return -1;
    // Set before the first exit: FollowLine makes unknown what a line writes outside handled_, so
    // a line that stays would otherwise lose the value recorded here.
    handled_ = RegisterBit(d_);
    // A register with nothing known has an empty value, which an empty operand would match by
    // mistake.
    if (!line_.operand2.empty() && o_.values_.RegisterValueView(d_) == line_.operand2)
        return Remove();
    if (const int r = o_.values_.FindRegisterWithValue(line_.operand2); r >= 0) {
        Copy(r, d_);
        return Offer(r);
    }
    Store(d_, line_.operand2);
    return -1;
}

// A compare changes no register, so neither the table nor handled_ is touched; only a register
// holding the immediate is looked for.
int LineFollower::FollowCompareImmediate() {
    if (!suggested_ || d_ < 0)
        return -1;
    // FollowLine presets the suggestion to OpLW, which would be wrong for a compare, so it is
    // replaced before the register is offered.
    if (const int r = o_.values_.FindRegisterWithValue(line_.operand2); r >= 0) {
        *suggested_ = OpCMP;
        return Offer(r);
    }
    return -1;
}

int LineFollower::FollowAddImmediate(int mode) {
    if (d_ < 0)
        return -1;
    // In mode 1 only immediates starting with '_' are followed. Leaving before handled_ is set
    // lets FollowLine make the register unknown.
    if (mode == 1 && !line_.operand2.starts_with('_'))
        return -1;
    handled_ = RegisterBit(d_);
    // Adding zero keeps the value but still sets flags. If those are needed the line stays, and
    // the table entry remains true.
    if (line_.operand2 == "0")
        return FlagsNeeded() ? -1 : Remove();
    // A leading sign of the immediate goes; a "+" inside a symbol sum is part of the value.
    std::string_view immediate = line_.operand2;
    if (immediate.starts_with('+'))
        immediate.remove_prefix(1);
    std::string& operation = o_.operation_;
    operation.assign(line_.operand1).push_back('+');
    RegisterValueTable::AppendInExpression(operation, immediate, '+', '\0');
    o_.values_.EvalOperandInto(operation, o_.address_);
    return ImmediateRule(o_.address_, OpADD);
}

// The operator in the text and the register opcode must name the same operation: ANI gives '&'
// with OpAND, ORI '|' with OpOR, and whatever else arrives here counts as a subtraction.
int LineFollower::FollowLogicImmediate() {
    if (d_ < 0)
        return -1;
    const char op = opcode_ == OpANI ? '&' : opcode_ == OpORI ? '|' : '-';
    const int registerForm = opcode_ == OpANI ? OpAND : opcode_ == OpORI ? OpOR : OpSUB;
    std::string& operation = o_.operation_;
    operation.assign(line_.operand1).push_back(op);
    RegisterValueTable::AppendInExpression(operation, line_.operand2, op, '\0');
    o_.values_.EvalOperandInto(operation, o_.address_);
    return ImmediateRule(o_.address_, registerForm);
}

int LineFollower::FollowAdd() {
    if (d_ < 0)
        return -1;
    handled_ = RegisterBit(d_);
    // The addend's value is tested, not its name, so adding a register known to hold 0 is caught
    // too. The buffer is then reused for the sum.
    o_.values_.EvalOperandInto(line_.operand2, o_.address_);
    if (o_.address_ == "0")
        return FlagsNeeded() ? -1 : Remove();
    std::string& operation = o_.operation_;
    operation.assign(line_.operand1).append(1, '+').append(line_.operand2);
    o_.values_.EvalOperandInto(operation, o_.address_);
    return TakeValue(o_.address_);
}

int LineFollower::FollowRegisterOperation() {
    if (d_ < 0)
        return -1;
    // The last branch takes every opcode not listed. An operation added here needs its own
    // character, or two different results would get equal texts and pass for the same value.
    const char op = opcode_ == OpAND   ? '&'
                    : opcode_ == OpOR  ? '|'
                    : opcode_ == OpSUB ? '-'
                    : opcode_ == OpXRI ? '^'
                    : opcode_ == OpSHL ? '<'
                                       : '>';
    std::string& operation = o_.operation_;
    operation.assign(line_.operand1).push_back(op);
    RegisterValueTable::AppendInExpression(operation, line_.operand2, op, '\0');
    o_.values_.EvalOperandInto(operation, o_.address_);
    return TakeValue(o_.address_);
}

int LineFollower::FollowClear() {
    if (d_ < 0) {
        o_.values_.ClearAliases();
        return -1;
    }
    handled_ = RegisterBit(d_);
    if (o_.values_.RegisterValueView(d_) == "0")
        return Remove();
    // Another register holding zero passes on its facts but is not offered, so the clear itself
    // stays.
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
    std::string& operation = o_.operation_;
    if (const std::string_view value = o_.values_.RegisterValueView(d_); !value.empty()) {
        operation.clear();
        RegisterValueTable::AppendInExpression(operation, value, '\0', '+');
    } else {
        // An unknown register first gets a fresh name, so the result is recorded as that name plus
        // or minus one. A known 5 becomes "5+1" after INCW.
        operation = o_.values_.NewUnknownValue(false);
    }
    operation.append(opcode_ == OpINCW ? "+1" : "-1");
    return TakeValue(operation);
}

int LineFollower::FollowProduct() {
    handled_ = RegisterBit(7);
    // The text is evaluated before Store overwrites R7, so it is built on the old factor.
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
