// The load lists of the if/switch code move: which register loads a successor of a branch begins
// with, how the lists of several successors are counted together, and which labels only one jump
// reaches. A record counts the successors that begin with its load; the code move places those
// that two or more successors share.
#include "optimiser/CodeMoveWalk.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterUse.h"

#include <algorithm>
#include <array>
#include <set>

namespace qor {

namespace {

// Opcodes after which the loads of a successor no longer count as its leading loads.
bool EndsLeadingLoads(int opcode) {
    switch (opcode) {
    case OpLWI:
    case OpLBI:
    case OpSTWI:
    case OpSTBI:
    case OpLBB:
    case OpLWHB:
    case OpLWBS:
    case OpSJMP:
    case OpDJNZ:
    case OpMUL:
    case OpPUSH:
    case OpPOP:
    case OpLCALL:
    case OpXPOP:
    case OpUMUL:
    case OpWRIO:
    case OpRDIO:
    case OpANDIO:
    case OpORIO:
    case OpRDTR0:
    case OpRDTR1:
    case OpRDT0:
    case OpRDT1:
    case OpPseudoIMUL:
    case OpXCALL:
    case OpXRCALL:
    case OpPseudoXCALL:
    // Control leaves for good: what follows begins another successor.
    case OpRJMP:
    case OpLJMP:
    case OpXRET:
        return true;
    default:
        return false;
    }
}

bool IsMemoryLoad(int opcode) {
    return opcode == OpLX || opcode == OpPseudoLX || opcode == OpLXS;
}

// A "$" value is relative to the line that holds it and changes its meaning when copied.
bool IsPlaceable(const Line& line) {
    return !line.operand2.empty() && line.operand2.find('$') == std::string::npos;
}

// The register named by the two characters after the first "+" (R3 in DP0+R3+2); -1 for none.
int RegisterAfterPlus(const std::string& operand) {
    const size_t plus = operand.find('+');
    if (plus == std::string::npos)
        return -1;
    return OperandRegister(std::string_view(operand).substr(plus + 1, 2));
}

RegisterMask MaskOf(int reg) {
    return reg >= 0 && reg < 8 ? RegisterBit(reg) : 0;
}

} // namespace

bool CodeMoveWalk::EndsBranchWalk(int index) {
    const Line& line = lines_[static_cast<size_t>(index)];
    return StartsRegion(line) || line.unknownInstruction || RegisterUseOf(line.opcode).flow == FlowForm::Opaque ||
           EndsLeadingLoads(line.opcode) || facts_.IsRegisterReturn(index);
}

void CodeMoveWalk::CollectLeadingLoads(int first, std::vector<LOAD>& loads) {
    RegisterMask defined = 0;
    RegisterMask used = 0;
    bool stored = false;
    for (int i = std::max(first, 0); i < static_cast<int>(lines_.size()); ++i) {
        if (EndsBranchWalk(i))
            return;
        const Line& line = lines_[static_cast<size_t>(i)];
        if (line.label || line.opcode == OpNone)
            continue;
        if (RegisterUseOf(line.opcode).storesMemory)
            stored = true;
        const int loaded = facts_.LoadedRegister(i);
        const bool fresh = loaded >= 0 && !((defined | used) & RegisterBit(loaded)) && !line.isProtected &&
                           !line.locked && IsPlaceable(line);
        const bool constant = line.opcode == OpLI || line.opcode == OpPseudoLWBPADI;
        if (fresh && (constant || (IsMemoryLoad(line.opcode) && !stored))) {
            if (!constant && (used & MaskOf(IndexRegister(line.operand2))))
                continue;
            LOAD load;
            load.destination = loaded;
            load.opcode = line.opcode;
            load.operand1 = line.operand1;
            load.operand2 = line.operand2;
            load.blockLines = {i};
            loads.push_back(std::move(load));
            defined |= RegisterBit(loaded);
            continue;
        }
        // A line that reads or changes a register ends the leading loads of that register.
        used |= facts_.ReadRegisterMask(i, false) | facts_.WrittenRegisterMask(i);
    }
}

bool CodeMoveWalk::ReadsBeforeBlockEnd(int blockStart, int reg) {
    for (int i = std::max(blockStart, 0); i < static_cast<int>(lines_.size()); ++i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (StartsRegion(line) || line.opcode == OpXCALL || line.opcode == OpXRCALL || facts_.IsRegisterReturn(i))
            return false;
        if (line.label || line.opcode == OpNone)
            continue;
        if (line.opcode == OpLCALL || line.unknownInstruction || RegisterUseOf(line.opcode).flow == FlowForm::Opaque)
            return true;
        std::array<int, 8> parameters{};
        if (facts_.CallRegisterSets(i, &parameters, nullptr) && parameters[static_cast<size_t>(reg)])
            return true;
        // Pair and quad operands read the registers above the ones they name.
        if ((facts_.ReadRegisterMask(i, false) & RegisterBit(reg)) || facts_.NamesRegisterPart(i, reg))
            return true;
    }
    return false;
}

void CodeMoveWalk::IntersectLoads(int blockStart, std::vector<LOAD>& common, std::vector<LOAD> next) {
    RegisterMask blocked = 0;
    for (size_t j = 0; j < common.size(); ++j) {
        LOAD& record = common[j];
        RegisterMask later = 0;
        for (size_t k = j + 1; k < common.size(); ++k)
            later |= RegisterBit(common[k].destination);
        RegisterMask before = 0;
        for (size_t p = 0; p < next.size();) {
            const LOAD& candidate = next[p];
            const RegisterMask own = RegisterBit(candidate.destination);
            if (candidate.destination == record.destination && candidate.opcode == record.opcode) {
                // The same load is only the same value when no register it reads is loaded in
                // another order by one block than by the other.
                if (candidate.operand2 != record.operand2 ||
                    OperandNamesAnyRegister(candidate.operand2, blocked | later | before)) {
                    blocked |= own;
                    next.erase(next.begin() + static_cast<std::ptrdiff_t>(p));
                    continue;
                }
                for (int line : candidate.blockLines) {
                    if (std::find(record.blockLines.begin(), record.blockLines.end(), line) != record.blockLines.end())
                        break;
                    if (record.blockLines.size() >= LOAD::MaxBlocks) {
                        record.tooManyBlocks = true;
                        break;
                    }
                    record.blockLines.push_back(line);
                }
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(p));
                break;
            }
            if (candidate.destination == record.destination) {
                blocked |= own;
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(p));
                continue;
            }
            if ((blocked & RegisterBit(record.destination)) &&
                OperandNamesRegister(candidate.operand2, record.destination)) {
                blocked |= own;
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(p));
                continue;
            }
            before |= own;
            ++p;
        }
    }
    // The loads of the next block that the earlier ones lack join the list when the earlier
    // block does not read their register.
    RegisterMask defined = 0;
    for (const LOAD& record : common)
        defined |= RegisterBit(record.destination) | MaskOf(RegisterAfterPlus(record.operand2));
    blocked = 0;
    for (LOAD& candidate : next) {
        if (OperandNamesAnyRegister(candidate.operand2, blocked))
            continue;
        if (defined & RegisterBit(candidate.destination)) {
            blocked |= RegisterBit(candidate.destination);
            continue;
        }
        if (ReadsBeforeBlockEnd(blockStart, candidate.destination))
            continue;
        common.push_back(std::move(candidate));
    }
}

bool CodeMoveWalk::IsBackwardJump(int index, int& targetLine) {
    const Line& line = lines_[static_cast<size_t>(index)];
    targetLine = line.operand3.starts_with('$') ? -1 : context_.LabelIndex(line.operand3);
    // A target the walk cannot place counts as backward: the flow from it is not known.
    return targetLine <= index;
}

void CodeMoveWalk::CollectBranchLoads(int line, std::vector<LOAD>& loads) {
    int unlabelled = std::min(line, static_cast<int>(lines_.size()) - 1);
    while (unlabelled > 0 && lines_[static_cast<size_t>(unlabelled)].label)
        --unlabelled;
    std::vector<LOAD> working = loads;
    CollectLeadingLoads(line, working);
    std::set<int> visited;
    for (int i = std::max(line, 0); i < static_cast<int>(lines_.size()); ++i) {
        if (EndsBranchWalk(i))
            break;
        const Line& at = lines_[static_cast<size_t>(i)];
        if (at.label || !IsJumpOpcode(at.opcode) || at.operand3.empty())
            continue;
        int target = -1;
        if (IsBackwardJump(i, target))
            return;
        const std::string& name = at.operand3;
        if (!name.starts_with('L') || visited.contains(target) || CountJumpsTo(target) != 1)
            continue;
        visited.insert(target);
        std::vector<LOAD> branch;
        CollectBranchLoads(target + 1, branch);
        IntersectLoads(unlabelled + 1, working, std::move(branch));
    }
    loads = std::move(working);
}

int CodeMoveWalk::CountJumpsTo(int labelLine) {
    if (labelLine < 0 || static_cast<size_t>(labelLine) >= lines_.size() ||
        !lines_[static_cast<size_t>(labelLine)].label)
        return 2;
    const std::string& name = lines_[static_cast<size_t>(labelLine)].label->name;
    if (!name.starts_with('L'))
        return 2;
    int before = labelLine - 1;
    while (before >= 0 &&
           (lines_[static_cast<size_t>(before)].label || lines_[static_cast<size_t>(before)].opcode == OpNone))
        --before;
    // Loads waiting in front of the jump before the label would be the lines the jump's test
    // looks back on. (Only the switch part meets them here, and asks again when lines moved.)
    if (before >= 0 && waitingLast_ >= before) {
        const HeldLine held(*this, before);
        InsertWaiting();
    }
    if (before < 0 || !context_.GetJumpTargets(before, nullptr, true))
        return 2;
    GatherLabelUses();
    if (labelUses_.dollarJump || labelUses_.named.contains(name))
        return 2;
    const auto jumps = labelUses_.jumps.find(name);
    return jumps == labelUses_.jumps.end() ? 0 : std::min(jumps->second, 2);
}

void CodeMoveWalk::GatherLabelUses() {
    if (labelUses_.known)
        return;
    // Waiting loads change nothing here: they copy operands that other lines hold, they jump
    // nowhere, and none that could name a jump table waits.
    labelUses_.known = true;
    // Every token of the operand, and a token ending in "L" or "H" without it too (as
    // RenameInOperand finds a name before a byte suffix).
    const auto addTokens = [this](const std::string& operand) {
        for (size_t at = 0; at < operand.size();) {
            if (!IsNameCharacter(operand[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < operand.size() && IsNameCharacter(operand[end]))
                ++end;
            const std::string token = operand.substr(at, end - at);
            if (token.size() > 1 && (token.back() == 'L' || token.back() == 'H'))
                labelUses_.named.insert(token.substr(0, token.size() - 1));
            labelUses_.named.insert(token);
            at = end;
        }
    };
    std::vector<std::string> targets;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (line.label || line.opcode == OpNone)
            continue;
        if (IsJumpOpcode(line.opcode) && line.operand3.starts_with('$'))
            labelUses_.dollarJump = true;
        if (line.opcode == OpRJMP && context_.GetJumpTargets(i, &targets, true)) {
            std::sort(targets.begin(), targets.end());
            targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
            for (const std::string& target : targets)
                ++labelUses_.jumps[target];
        } else if (IsJumpOpcode(line.opcode)) {
            ++labelUses_.jumps[line.operand3];
        } else {
            addTokens(line.operand1);
            addTokens(line.operand2);
        }
    }
}

} // namespace qor
