// The register following's rules for loads and stores of memory cells: a register that was loaded
// from or stored into a cell holds the cell's value as an alias until a store may change the cell.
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

#include <bit>

namespace qor {

namespace {

// "*BP..." (a cell of the frame): the fold gives the line its frame offset once.
void NoteFrameOffset(Line& line, std::string_view address) {
    if (line.attribute != 0 || address.size() < 3 || address[0] != '*' || address[1] != 'B' || address[2] != 'P')
        return;
    int32_t offset = 0;
    line.attribute = EvalNumber(address.substr(3), offset) ? offset : 1;
}

} // namespace

int LineFollower::FollowMemoryLoad() {
    if (d_ < 0)
        return -1;
    // Only an address with "++" names a register it increments.
    const bool incremented = line_.operand2.find("++") != std::string::npos;
    handled_ = RegisterBit(d_) | (incremented ? RegisterBit(PostIncrementRegister(line_.operand2)) : RegisterMask{0});
    if (incremented || !line_.operand3.empty()) {
        o_.values_.ForgetRegisters(handled_);
        return -1;
    }
    std::string& address = o_.address_;
    o_.values_.EvalMemoryAddress(line_.operand2, address);
    NoteFrameOffset(line_, address);
    const RegisterMask holders = o_.values_.RegistersWithAlias(address);
    if (holders & RegisterBit(d_))
        return Remove();
    if (line_.isProtected) {
        o_.values_.ForgetRegisters(RegisterBit(d_));
        return -1;
    }
    if (holders != 0) {
        const int r = std::countr_zero(holders);
        Copy(r, d_);
        return r;
    }
    o_.values_.SetUnknownWithAlias(d_, address);
    return -1;
}

int LineFollower::FollowMemoryStore() {
    const int s = d_;
    if (s < 0 || IsByteRegister(line_.operand1) || line_.operand2.find("++") != std::string::npos ||
        !line_.operand3.empty()) {
        o_.values_.ClearAliases();
        return -1;
    }
    std::string& address = o_.address_;
    o_.values_.EvalMemoryAddress(line_.operand2, address);
    NoteFrameOffset(line_, address);
    if (o_.values_.RegisterValueView(s).empty())
        o_.values_.ForgetRegisters(RegisterBit(s));
    handled_ = RegisterBit(s);
    if (const int r = o_.values_.FindRegisterWithAlias(address);
        r >= 0 && o_.values_.RegisterValueView(r) == o_.values_.RegisterValueView(s)) {
        if (const int removed = Remove(); removed == 8)
            return removed;
    }
    // A store through an index register may reach any cell: every alias goes. Only a frame
    // store, whose slot is known, leaves other cells' aliases standing, and only with the
    // by-content setting: those of statics and of other frame slots (a cell reached through a
    // pointer nobody can name may be that very slot).
    const bool frameStore = opcode_ == OpSTXS || opcode_ == OpPseudoSTX;
    if (o_.options_.byContent == 0 || line_.isProtected || !frameStore || !RegisterValueTable::IsFrameSlot(address))
        o_.values_.ClearAliases();
    else
        o_.values_.KeepAliasesApartFrom(address);
    table_[static_cast<size_t>(s)].append(address).push_back(';');
    return -1;
}

} // namespace qor
