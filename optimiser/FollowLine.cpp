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
#include "optimiser/RegisterFollowing.h"

#include "common/RegisterNames.h"
#include "optimiser/JumpLandingCache.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/LineFollower.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <cassert>

namespace qor {

namespace {

bool IsFrameStoreOrLoad(int opcode) {
    return opcode == OpLX || opcode == OpPseudoLX || opcode == OpLXS || opcode == OpSTX || opcode == OpPseudoSTX ||
           opcode == OpSTXS;
}

} // namespace

int RegisterFollowing::FollowLine(int index, int* suggestedOpcode, int mode) {
    Line& line = function_->lines[static_cast<size_t>(index)];
    if (line.text.empty())
        return -1;
    // A line without a label is joined only by a "$" jump: with the jump index at hand, most
    // functions have none and the search is not even entered.
    if (const JumpLandings* const landings = landings_.Current();
        line.label || !landings || !landings->dollarJumps.empty())
        ForgetAtJoin(index);
    if (line.unknownInstruction) {
        values_.ForgetRegisters(AllRegisters);
        values_.ClearAliases();
        values_.stack.clear();
        return -1;
    }
    if (line.label) {
        values_.stack.clear();
        return -1;
    }
    const int opcode = line.opcode;
    if (opcode == OpXCALL || opcode == OpXRCALL || facts_.IsRegisterReturn(index)) {
        values_.ClearRegisterValues();
        values_.ForgetRegisters(RegisterBit(0) | RegisterBit(1));
        values_.stack.clear();
        return -1;
    }
    const OpcodeRegisterUse& use = RegisterUseOf(opcode);
    if (use.flow == FlowForm::Opaque) {
        values_.ForgetRegisters(AllRegisters);
        values_.ClearAliases();
        values_.stack.clear();
        return -1;
    }
    if (IsJumpOpcode(opcode) && !line.operand3.empty()) {
        values_.stack.clear();
        const std::string& target = line.operand3;
        const int count = static_cast<int>(function_->lines.size());
        if (target == "$+2") {
            if (index + 1 < count)
                values_.ForgetRegisters(facts_.WrittenRegisterMask(index + 1));
        } else if (target.starts_with('$')) {
            values_.ForgetRegisters(AllRegisters);
        } else if (target.starts_with('X')) {
            const int defined = jumps_.LabelIndex(target);
            for (int k = defined; k >= 0 && k < index; ++k)
                values_.ForgetRegisters(facts_.WrittenRegisterMask(k));
        }
        // The fall-through of DJNZ leaves its counter at zero.
        if (opcode == OpDJNZ)
            if (const int counter = OperandRegister(line.operand1); counter >= 0)
                values_.registers[static_cast<size_t>(counter)] = "0:";
        return -1;
    }
    if (suggestedOpcode)
        *suggestedOpcode = OpLW;
    RegisterMask handled = 0;
    const int result = LineFollower(*this, index, suggestedOpcode, handled).Follow(mode);
    // A memory load or store that its step followed gave a value to every register it writes (the
    // loaded one and an incremented index; a store writes none): the facts need not be asked.
    const bool memoryFollowed = handled != 0 && use.write == WriteForm::None && !use.loadsPair &&
                                (use.load == LoadForm::Memory || IsFrameStoreOrLoad(opcode));
    assert(!memoryFollowed || (facts_.WrittenRegisterMask(index) & static_cast<RegisterMask>(~handled)) == 0);
    if (!memoryFollowed && handled != AllRegisters)
        if (const RegisterMask rest = facts_.WrittenRegisterMask(index) & static_cast<RegisterMask>(~handled))
            values_.ForgetRegisters(rest);
    if (use.storesMemory && !IsFrameStoreOrLoad(opcode))
        values_.ClearAliases();
    if (use.writesMemoryOperand1 && OperandRegister(line.operand1) < 0)
        values_.ClearAliases();
    if (use.touchesStack)
        values_.stack.clear();
    if (std::string_view(line.operand1) == "BP" && (use.load != LoadForm::None || use.write != WriteForm::None))
        values_.ForgetFrameValues();
    // A register that read the data page no longer holds the page once another page is chosen.
    const bool samePage = opcode == OpSTW && values_.RegisterValueView(OperandRegister(line.operand1)) == "*DP0H";
    const bool pageWrite = (opcode == OpSTW && line.operand2.starts_with("DP0") && !samePage) ||
                           (opcode == OpPOP && line.operand1 == "DP0");
    if (pageWrite)
        for (int reg = 0; reg < 8; ++reg)
            if (values_.registers[static_cast<size_t>(reg)].find("*DP0H") != std::string::npos)
                values_.SetUnknown(reg);
    return result;
}

} // namespace qor
