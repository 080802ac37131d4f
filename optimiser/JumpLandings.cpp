#include "optimiser/JumpLandings.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include "optimiser/OptimModel.h"
#include <algorithm>

namespace qor {

void JumpLandings::Build(const Function& of) {
    Reset(of);
    IndexJumps();
}

void JumpLandings::Reset(const Function& of) {
    function = &of;
    lineCount = of.lines.size();
    indexed = false;
    labelsFresh = false;
    loadsFresh = false;
    loadWalkPointsValid = false;
}

void JumpLandings::IndexJumps() {
    indexed = true;
    // The entries of the names jumped to before keep their nodes: a function indexed again mostly
    // jumps to the same labels, and the names that are gone are dropped below.
    for (auto& [target, jumps] : byTarget)
        jumps.clear();
    dollarJumps.clear();
    registerJumps.clear();
    const std::vector<Line>& lines = function->lines;
    for (size_t j = 0; j < lines.size(); ++j) {
        const Line& jump = lines[j];
        if (jump.opcode == OpRJMP)
            registerJumps.push_back(static_cast<int>(j));
        if (jump.operand3.empty() || !IsJumpOpcode(jump.opcode))
            continue;
        if (jump.operand3.starts_with('$'))
            dollarJumps.push_back(static_cast<int>(j));
        else
            byTarget[jump.operand3].push_back(static_cast<int>(j));
    }
    std::erase_if(byTarget, [](const auto& entry) { return entry.second.empty(); });
}

void JumpLandings::LineInserted(int at, const Line& line) {
    ++lineCount;
    // Not indexed yet: the index is made from the lines as they stand when it is first asked for.
    if (!indexed)
        return;
    const auto shift = [at](std::vector<int>& jumps) {
        for (int& j : jumps)
            if (j >= at)
                ++j;
    };
    const auto add = [at](std::vector<int>& jumps) { jumps.insert(std::ranges::lower_bound(jumps, at), at); };
    for (auto& [target, jumps] : byTarget)
        shift(jumps);
    shift(dollarJumps);
    shift(registerJumps);
    if (line.opcode == OpRJMP)
        add(registerJumps);
    if (IsJumpOpcode(line.opcode) && !line.operand3.empty())
        add(line.operand3.starts_with('$') ? dollarJumps : byTarget[line.operand3]);
}

} // namespace qor
