// The register following's rules for calls: what a callee does not keep is unknown afterwards,
// and a callee that changes registers may change memory too.
#include "optimiser/LineFollower.h"

#include "optimiser/Liveness.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterValueTable.h"

#include <array>

namespace qor {

int LineFollower::FollowRegisterCall() {
    std::array<int, 8> preserved{};
    o_.facts_.CallRegisterSets(index_, nullptr, &preserved);
    handled_ = AllRegisters;
    for (int reg = 0; reg < 8; ++reg) {
        if (preserved[static_cast<size_t>(reg)])
            continue;
        if (reg < 2)
            o_.values_.ForgetRegisters(RegisterBit(reg));
        else
            table_[static_cast<size_t>(reg)].clear();
    }
    o_.values_.stack.clear();
    o_.values_.ClearAliases();
    return -1;
}

int LineFollower::FollowRoutineCall() {
    // The registers the routine changes become unknown below; a routine that changes any
    // may change memory too.
    o_.values_.stack.clear();
    RegisterMask reads = 0;
    RegisterMask writes = 0;
    RoutineRegisters(line_.operand1, reads, writes);
    if (writes)
        o_.values_.ClearAliases();
    return -1;
}

} // namespace qor
