// One step of the symbolic walk the register-following passes make: the effect of one line on
// the register value table and the value stack, and whether the line is redundant or its value
// already sits in another register.
//
// Every register a line changes ends with a value that is true after it: either the rule below
// for its opcode gives one, or the register becomes a fresh unknown. The same holds for the
// aliases (any store or call that may change a cell drops them) and at the points where jumps
// join the walk (everything the jumped-over or looped-over lines change becomes unknown there).
// A pass may only delete or rewrite a line on what this table claims, so a claim kept too long
// would change the program.
#include "optimiser/COptim.h"
#include "optimiser/LineFollower.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

namespace qor {

namespace {

bool IsFrameStoreOrLoad(int opcode) {
    return opcode == OpLX || opcode == OpPseudoLX || opcode == OpLXS || opcode == OpSTX || opcode == OpPseudoSTX ||
           opcode == OpSTXS;
}

} // namespace

void COptim::StartRegionValues(int region) {
    if (region < 0 || static_cast<size_t>(region) >= current->regions.size())
        regionMap.Refresh();
    // Without a load analysis before, nothing is known at the region's start.
    if (region >= 0 && static_cast<size_t>(region) < current->regions.size())
        values.registers = current->regions[static_cast<size_t>(region)].entryValues;
    else
        values.ClearRegisterValues();
    values.stack.clear();
}

JumpLandingScope::JumpLandingScope(COptim& optim) : optim_(optim), owner_(optim.jumpLandings.Open()) {}

JumpLandingScope::~JumpLandingScope() {
    if (owner_)
        optim_.jumpLandings.Close();
}

void COptim::ForgetAtJoin(int index) {
    const std::vector<Line>& lines = current->lines;
    const int count = static_cast<int>(lines.size());
    const Line& line = lines[static_cast<size_t>(index)];
    const std::string joinName = line.label && !StartsRegion(line) ? line.label->name : std::string();
    // The stretch the table describes: from the region's label to the next one. Looked for only
    // when a jump lands here.
    int regionStart = -1;
    int regionEnd = count;
    const auto findRegion = [&] {
        if (regionStart >= 0)
            return;
        regionStart = 0;
        for (int i = index; i > 0; --i)
            if (StartsRegion(lines[static_cast<size_t>(i)])) {
                regionStart = i;
                break;
            }
        for (int i = index + 1; i < count; ++i)
            if (StartsRegion(lines[static_cast<size_t>(i)])) {
                regionEnd = i;
                break;
            }
    };
    const auto writtenBetween = [&](int from, int to) {
        RegisterMask mask = 0;
        for (int i = std::max(from, 0); i <= to && i < count; ++i)
            mask |= facts.WrittenRegisterMask(i);
        return mask;
    };
    RegisterMask forget = 0;
    bool joined = false;
    const auto consider = [&](int j) {
        const Line& jump = lines[static_cast<size_t>(j)];
        if (!IsJumpOpcode(jump.opcode) || jump.operand3.empty())
            return;
        bool lands = !joinName.empty() && jump.operand3 == joinName;
        if (!lands && jump.operand3.starts_with('$')) {
            const int landing = jumpTargets.DollarTargetLine(j);
            if (landing < 0) {
                findRegion();
                // It may land on any line: nothing the region computed can be trusted.
                if (j >= regionStart && j < regionEnd) {
                    forget = AllRegisters;
                    joined = true;
                }
                return;
            }
            lands = landing == index;
            for (int i = landing; !lands && i >= 0 && i < index; ++i) {
                const Line& between = lines[static_cast<size_t>(i)];
                if (!between.label && !between.text.empty())
                    break;
                lands = i + 1 == index;
            }
        }
        if (!lands)
            return;
        findRegion();
        joined = true;
        if (j < regionStart || j >= regionEnd)
            forget = AllRegisters;
        else if (j < index)
            forget |= writtenBetween(j, index - 1);
        else
            forget |= writtenBetween(index, j);
    };
    if (const JumpLandings* landings = jumpLandings.Current()) {
        if (!joinName.empty())
            if (const auto at = landings->byTarget.find(joinName); at != landings->byTarget.end())
                for (int j : at->second)
                    consider(j);
        for (int j : landings->dollarJumps)
            consider(j);
    } else {
        for (int j = 0; j < count; ++j)
            consider(j);
    }
    if (!joined)
        return;
    values.stack.clear();
    values.ClearAliases();
    values.ForgetRegisters(forget);
}

int COptim::FollowLine(int index, int* suggestedOpcode, int mode) {
    Line& line = current->lines[static_cast<size_t>(index)];
    if (line.text.empty())
        return -1;
    ForgetAtJoin(index);
    if (line.unknownInstruction) {
        values.ForgetRegisters(AllRegisters);
        values.ClearAliases();
        values.stack.clear();
        return -1;
    }
    if (line.label) {
        values.stack.clear();
        return -1;
    }
    const int opcode = line.opcode;
    if (opcode == OpXCALL || opcode == OpXRCALL || facts.IsRegisterReturn(index)) {
        values.ClearRegisterValues();
        values.ForgetRegisters(RegisterBit(0) | RegisterBit(1));
        values.stack.clear();
        return -1;
    }
    const OpcodeRegisterUse& use = RegisterUseOf(opcode);
    if (use.flow == FlowForm::Opaque) {
        values.ForgetRegisters(AllRegisters);
        values.ClearAliases();
        values.stack.clear();
        return -1;
    }
    if (IsJumpOpcode(opcode) && !line.operand3.empty()) {
        values.stack.clear();
        const std::string& target = line.operand3;
        const int count = static_cast<int>(current->lines.size());
        if (target == "$+2") {
            if (index + 1 < count)
                values.ForgetRegisters(facts.WrittenRegisterMask(index + 1));
        } else if (target.starts_with('$')) {
            values.ForgetRegisters(AllRegisters);
        } else if (target.starts_with('X')) {
            const int defined = jumpTargets.LabelIndex(target);
            for (int k = defined; k >= 0 && k < index; ++k)
                values.ForgetRegisters(facts.WrittenRegisterMask(k));
        }
        // The fall-through of DJNZ leaves its counter at zero.
        if (opcode == OpDJNZ)
            if (const int counter = OperandRegister(line.operand1); counter >= 0)
                values.registers[static_cast<size_t>(counter)] = "0:";
        return -1;
    }
    if (suggestedOpcode)
        *suggestedOpcode = OpLW;
    RegisterMask handled = 0;
    const int result = LineFollower(*this, index, suggestedOpcode, handled).Follow(mode);
    if (const RegisterMask rest = facts.WrittenRegisterMask(index) & static_cast<RegisterMask>(~handled))
        values.ForgetRegisters(rest);
    if (use.storesMemory && !IsFrameStoreOrLoad(opcode))
        values.ClearAliases();
    if (use.writesMemoryOperand1 && OperandRegister(line.operand1) < 0)
        values.ClearAliases();
    if (use.touchesStack)
        values.stack.clear();
    if (line.operand1 == "BP" && (use.load != LoadForm::None || use.write != WriteForm::None))
        values.ForgetFrameValues();
    // A register that read the data page no longer holds the page once another page is chosen.
    const bool samePage = opcode == OpSTW && values.RegisterValue(OperandRegister(line.operand1)) == "*DP0H";
    const bool pageWrite = (opcode == OpSTW && line.operand2.starts_with("DP0") && !samePage) ||
                           (opcode == OpPOP && line.operand1 == "DP0");
    if (pageWrite)
        for (std::string& entry : values.registers)
            if (entry.find("*DP0H") != std::string::npos)
                entry = values.NewUnknownValue(true);
    return result;
}

} // namespace qor
