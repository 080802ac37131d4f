#include "optimiser/JumpLandings.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"

namespace qor {

void JumpLandings::Build(const Function& of) {
    function = &of;
    lineCount = of.lines.size();
    byTarget.clear();
    dollarJumps.clear();
    registerJumps.clear();
    labelsFresh = false;
    loadsFresh = false;
    loadWalkPointsValid = false;
    for (size_t j = 0; j < of.lines.size(); ++j) {
        const Line& jump = of.lines[j];
        if (jump.opcode == OpRJMP)
            registerJumps.push_back(static_cast<int>(j));
        if (!IsJumpOpcode(jump.opcode) || jump.operand3.empty())
            continue;
        if (jump.operand3.starts_with('$'))
            dollarJumps.push_back(static_cast<int>(j));
        else
            byTarget[jump.operand3].push_back(static_cast<int>(j));
    }
}

} // namespace qor
