// If/switch code move: a register load that the successors of a branch begin with is copied in
// front of the branch (before the indirect jump of a switch, before the conditional jump of an
// if). The pass only inserts; the copies left at the start of the successors are what the
// register follow afterwards finds redundant.
//
// A copy is placed only where the register's old value is no longer needed (liveness follows
// every way out of the branch, also to successors without the load) and where it loads what the
// successors load: constants and frame words, read before any store in the successor. Loads
// through an index register and frame-address loads stay where they are; the first would need
// their index load moved along, the second changes the flags.
#include "optimiser/COptim.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

namespace qor {

namespace {

bool StartsRegion(const Line& line) {
    return line.label && !line.label->name.starts_with('X');
}

// Lines after which the loads of a successor no longer count as its leading loads.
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
    case OpRJMP:
    case OpLJMP:
    case OpXRET:
        return true;
    default:
        return false;
    }
}

// Whether control always leaves the line elsewhere than to the next one.
bool EndsFallThrough(const Line& line) {
    return line.opcode == OpSJMP || line.opcode == OpLJMP || line.opcode == OpRJMP || line.opcode == OpXRET;
}

// A load whose value does not depend on any register: a constant, a symbol or a frame word.
bool IsMovableLoad(const Line& line) {
    if (line.opcode != OpLI && line.opcode != OpLXS)
        return false;
    const std::string& source = line.operand2;
    for (int reg = 0; reg < 8; ++reg)
        if (RenameInOperand(source, RegisterName(reg), "#") != source)
            return false;
    return !source.empty() && source.find('$') == std::string::npos;
}

bool SameLoad(const LOAD& a, const LOAD& b) {
    return a.destination == b.destination && a.opcode == b.opcode && a.operand2 == b.operand2;
}

} // namespace

void COptim::CollectLeadingLoads(int first, std::vector<LOAD>& loads) {
    RegisterMask defined = 0;
    RegisterMask used = 0;
    bool stored = false;
    for (int i = first; i < static_cast<int>(current->lines.size()); ++i) {
        const Line& line = current->lines[static_cast<size_t>(i)];
        if (StartsRegion(line) || line.unknownInstruction || RegisterUseOf(line.opcode).flow == FlowForm::Opaque ||
            EndsLeadingLoads(line.opcode) || IsRegisterReturn(i))
            return;
        if (line.label || line.opcode == OpNone)
            continue;
        if (RegisterUseOf(line.opcode).storesMemory)
            stored = true;
        const int loaded = LoadedRegister(i);
        const RegisterMask touched = ReadRegisterMask(i, false) | WrittenRegisterMask(i);
        const bool fresh = loaded >= 0 && !((defined | used) & RegisterBit(loaded));
        if (fresh && !line.isProtected && !line.locked && IsMovableLoad(line) && !(line.opcode == OpLXS && stored)) {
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
        used |= touched;
    }
}

int COptim::CountJumpsTo(int labelLine) {
    const std::vector<Line>& lines = current->lines;
    if (labelLine < 0 || static_cast<size_t>(labelLine) >= lines.size() || !lines[static_cast<size_t>(labelLine)].label)
        return 2;
    const std::string& name = lines[static_cast<size_t>(labelLine)].label->name;
    if (!name.starts_with('L'))
        return 2;
    int before = labelLine - 1;
    while (before >= 0 &&
           (lines[static_cast<size_t>(before)].label || lines[static_cast<size_t>(before)].opcode == OpNone))
        --before;
    if (before < 0 || !EndsFallThrough(lines[static_cast<size_t>(before)]))
        return 2;
    int count = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.label || line.opcode == OpNone)
            continue;
        // A "$" jump may land anywhere; a label named as a value may be jumped to through it.
        if (IsJumpOpcode(line.opcode) && line.operand3.starts_with('$'))
            return 2;
        std::vector<std::string> targets;
        if (line.opcode == OpRJMP && GetJumpTargets(i, &targets, true)) {
            std::sort(targets.begin(), targets.end());
            targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        } else if (IsJumpOpcode(line.opcode)) {
            targets = {line.operand3};
        } else if (RenameInOperand(line.operand1, name, "#") != line.operand1 ||
                   RenameInOperand(line.operand2, name, "#") != line.operand2) {
            return 2;
        }
        count += static_cast<int>(std::count(targets.begin(), targets.end(), name));
    }
    return std::min(count, 2);
}

bool COptim::HoistLoads(int& place, const std::vector<LOAD>& loads, int exclude) {
    bool changed = false;
    for (const LOAD& load : loads) {
        if (load.blockLines.size() < 2 || load.tooManyBlocks || load.destination == exclude || load.destination == 3 ||
            IsRegisterNeeded(place, load.destination, true))
            continue;
        InsertInstruction(place, load.opcode, load.operand1, load.operand2, false);
        changed = true;
    }
    return changed;
}

// Merges the leading loads of one more successor into the common list: a load the successor
// shares is counted once more; one it lacks is kept, since liveness decides at the branch
// whether loading it there is harmless.
void COptim::IntersectLoads(std::vector<LOAD>& common, const std::vector<LOAD>& next) {
    for (const LOAD& load : next) {
        auto same = std::find_if(common.begin(), common.end(), [&](const LOAD& c) { return SameLoad(c, load); });
        if (same != common.end()) {
            if (same->blockLines.size() < LOAD::MaxBlocks)
                same->blockLines.push_back(load.blockLines.front());
            else
                same->tooManyBlocks = true;
            continue;
        }
        // Another load of the same register: neither value can be placed before the branch.
        auto clash = std::find_if(common.begin(), common.end(),
                                  [&](const LOAD& c) { return c.destination == load.destination; });
        if (clash != common.end()) {
            clash->blockLines.clear();
            continue;
        }
        common.push_back(load);
    }
}

bool COptim::MoveIfSwitchCode() {
    bool changed = false;
    RefreshLabelLines();
    // Switches: the cases reached only from their table.
    for (int i = 0; i < static_cast<int>(current->lines.size()); ++i) {
        std::vector<std::string> targets;
        if (current->lines[static_cast<size_t>(i)].opcode != OpRJMP || !GetJumpTargets(i, &targets, true))
            continue;
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        std::vector<LOAD> common;
        for (const std::string& target : targets) {
            const int line = LabelIndex(target);
            if (line < 0 || CountJumpsTo(line) != 1)
                continue;
            std::vector<LOAD> loads;
            CollectLeadingLoads(line + 1, loads);
            IntersectLoads(common, loads);
        }
        const int jumpRegister = OperandRegister(current->lines[static_cast<size_t>(i)].operand1);
        changed |= HoistLoads(i, common, jumpRegister);
        RefreshLabelLines();
    }
    if (options.scope != 1)
        return changed;
    // Ifs: the fall-through and the forward target of a conditional jump.
    for (int s = 1; s < static_cast<int>(current->lines.size()); ++s) {
        const Line& jump = current->lines[static_cast<size_t>(s)];
        if (!IsJumpOpcode(jump.opcode) || jump.opcode == OpSJMP || jump.opcode == OpLJMP || jump.operand3.empty())
            continue;
        const int target = LabelIndex(jump.operand3);
        const Line& before = current->lines[static_cast<size_t>(s) - 1];
        if (target <= s || CountJumpsTo(target) != 1 || before.opcode == OpDCMP)
            continue;
        std::vector<LOAD> common;
        CollectLeadingLoads(s + 1, common);
        std::vector<LOAD> taken;
        CollectLeadingLoads(target + 1, taken);
        IntersectLoads(common, taken);
        // The jump's own register is read by it.
        const int tested = jump.opcode == OpJRZ || jump.opcode == OpJRNZ ? OperandRegister(jump.operand1) : -1;
        if (HoistLoads(s, common, tested)) {
            changed = true;
            RefreshLabelLines();
        }
    }
    return changed;
}

} // namespace qor
