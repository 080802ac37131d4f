// The register following's rules for register copies, stores into registers, the hardware stack
// and frame addresses: values travel with the copies, PUSH and POP.
#include "optimiser/LineFollower.h"

#include "common/RegisterNames.h"
#include "optimiser/Liveness.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterValueTable.h"

namespace qor {

int LineFollower::FollowCopy() {
    if (d_ < 0)
        return -1;
    handled_ = RegisterBit(d_);
    if (line_.operand1 == line_.operand2)
        return Remove();
    // A byte register does not count as a source here, since the table holds values of whole
    // registers.
    const int s = IsByteRegister(line_.operand2) ? -1 : OperandRegister(line_.operand2);
    if (s < 0) {
        // These sources have no table entry of their own, so a fixed text stands for their value.
        // FollowLine searches for "*DP0H" when the data page changes. Any other source clears
        // handled_, which leaves the target unknown.
        if (line_.operand2 == "BP")
            Store(d_, "*BP");
        else if (line_.operand2 == "DP0H")
            Store(d_, "*DP0H");
        else if (line_.operand2 == "DP1H")
            Store(d_, o_.isCxxx_ ? "*DP1H" : "0");
        else
            handled_ = 0;
        return -1;
    }
    // Whole entries are compared, aliases included. Two empty entries are equal as text but say
    // nothing about the contents, so they must not make the copy redundant.
    if (!table_[static_cast<size_t>(s)].empty() && table_[static_cast<size_t>(s)] == table_[static_cast<size_t>(d_)])
        return Remove();
    Copy(s, d_);
    // With nothing known about the source, the target must not keep an empty claim: FollowLine
    // gives it a fresh unknown.
    if (table_[static_cast<size_t>(d_)].empty())
        handled_ = 0;
    return -1;
}

// Here d_ is the source and t the target, the reverse of FollowCopy. A target that is not a whole
// register may be a memory cell, so the aliases go.
int LineFollower::FollowStoreWord() {
    const int t = IsByteRegister(line_.operand2) ? -1 : OperandRegister(line_.operand2);
    if (t < 0) {
        o_.values_.ClearAliases();
        return -1;
    }
    handled_ = RegisterBit(t);
    if (d_ >= 0 && !table_[static_cast<size_t>(d_)].empty())
        Copy(d_, t);
    else
        handled_ = 0;
    return -1;
}

int LineFollower::FollowPush() {
    if (d_ < 0) {
        o_.values_.stack.push_back(o_.values_.NewUnknownValue(false));
        return -1;
    }
    const std::string_view value = o_.values_.RegisterValueView(d_);
    // Only the value is pushed, without aliases, because a store before the POP may change the
    // cell. An unknown register still pushes an entry, so later pops stay in step.
    o_.values_.stack.push_back(value.empty() ? o_.values_.NewUnknownValue(false) : std::string(value));
    return -1;
}

int LineFollower::FollowPop() {
    if (d_ < 0) {
        o_.values_.ClearAliases();
        // A POP to something other than a register still uses up one entry; otherwise the next POP
        // would take the wrong value.
        if (!o_.values_.stack.empty())
            o_.values_.stack.pop_back();
        return -1;
    }
    // The walk empties the stack at labels, jumps and calls, so a POP may find no entry. With
    // handled_ unset, its register becomes unknown.
    if (o_.values_.stack.empty())
        return -1;
    handled_ = RegisterBit(d_);
    Store(d_, o_.values_.stack.back());
    o_.values_.stack.pop_back();
    return -1;
}

int LineFollower::FollowLoadIndirect() {
    o_.values_.ClearAliases();
    return -1;
}

int LineFollower::FollowFrameAddress() {
    if (d_ < 0)
        return -1;
    handled_ = RegisterBit(d_);
    // An operand of 6 gives "*BP+6" and one of -4 gives "*BP-4", so equal frame addresses get
    // equal texts.
    std::string& address = o_.address_;
    // A negative offset brings its own sign.
    address.assign("*BP+", line_.operand2.starts_with('-') ? 3 : 4).append(line_.operand2);
    if (o_.values_.RegisterValueView(d_) == address)
        return Remove();
    if (const int r = o_.values_.FindRegisterWithValue(address); r >= 0) {
        Copy(r, d_);
        return Offer(r);
    }
    Store(d_, address);
    return -1;
}

} // namespace qor
