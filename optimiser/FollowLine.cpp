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

// Stores name the stored register in operand 1: a byte half there changes no register.
bool IsStore(int opcode) {
    return opcode == OpSTX || opcode == OpPseudoSTX || opcode == OpSTXS || opcode == OpSTBI || opcode == OpSTWI;
}

// The rule groups that mode 1 leaves to the written-register fallback.
bool IsModeZeroOnly(int opcode) {
    switch (opcode) {
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR:
    case OpINCW:
    case OpDECW:
    case OpSTL:
    case OpRL:
    case OpRLC:
    case OpSAR:
    case OpRR:
    case OpRRC:
    case OpNOT:
    case OpNEG:
    case OpADC:
        return true;
    default:
        return false;
    }
}

// Lines whose flags a following jump may test; turned into LW or removed, their flags are gone.
bool ChangesFlags(int opcode) {
    switch (opcode) {
    case OpADI:
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpADD:
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR:
    case OpINCW:
    case OpDECW:
    case OpPseudoLWBPADI:
    case OpPseudoLWBPSBI:
        return true;
    default:
        return false;
    }
}

} // namespace

int COptim::Offer(int index, int reg) const {
    return current->lines[static_cast<size_t>(index)].isProtected ? -1 : reg;
}

int COptim::Remove(int index) const {
    return current->lines[static_cast<size_t>(index)].isProtected ? -1 : 8;
}

void COptim::ForgetRegisters(RegisterMask registers) {
    for (int reg = 0; reg < 8; ++reg)
        if (registers & RegisterBit(reg))
            registerValues[static_cast<size_t>(reg)] = NewUnknownValue(true);
}

void COptim::ForgetFrameValues() {
    for (std::string& entry : registerValues)
        if (entry.find("*BP") != std::string::npos)
            entry = NewUnknownValue(true);
    ClearAliases();
}

JumpLandingScope::JumpLandingScope(COptim& optim) : optim_(optim) {
    if (optim.CurrentJumpLandings() || !optim.current)
        return;
    owner_ = true;
    optim.jumpLandings_.emplace().Build(*optim.current);
}

JumpLandingScope::~JumpLandingScope() {
    if (owner_)
        optim_.jumpLandings_.reset();
}

JumpLandings* COptim::CurrentJumpLandings() {
    if (!jumpLandings_ || jumpLandings_->function != current)
        return nullptr;
    if (jumpLandings_->lineCount != current->lines.size())
        jumpLandings_->Build(*current);
    return &*jumpLandings_;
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
            mask |= WrittenRegisterMask(i);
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
            const int landing = DollarTargetLine(j);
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
    if (const JumpLandings* landings = CurrentJumpLandings()) {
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
    valueStack.clear();
    ClearAliases();
    ForgetRegisters(forget);
}

int COptim::FollowLine(int index, int* suggestedOpcode, int mode) {
    Line& line = current->lines[static_cast<size_t>(index)];
    if (line.text.empty())
        return -1;
    ForgetAtJoin(index);
    if (line.unknownInstruction) {
        ForgetRegisters(AllRegisters);
        ClearAliases();
        valueStack.clear();
        return -1;
    }
    if (line.label) {
        valueStack.clear();
        return -1;
    }
    const int opcode = line.opcode;
    if (opcode == OpXCALL || opcode == OpXRCALL || IsRegisterReturn(index)) {
        ClearRegisterValues();
        ForgetRegisters(RegisterBit(0) | RegisterBit(1));
        valueStack.clear();
        return -1;
    }
    const OpcodeRegisterUse& use = RegisterUseOf(opcode);
    if (use.flow == FlowForm::Opaque) {
        ForgetRegisters(AllRegisters);
        ClearAliases();
        valueStack.clear();
        return -1;
    }
    if (IsJumpOpcode(opcode) && !line.operand3.empty()) {
        valueStack.clear();
        const std::string& target = line.operand3;
        const int count = static_cast<int>(current->lines.size());
        if (target == "$+2") {
            if (index + 1 < count)
                ForgetRegisters(WrittenRegisterMask(index + 1));
        } else if (target.starts_with('$')) {
            ForgetRegisters(AllRegisters);
        } else if (target.starts_with('X')) {
            const int defined = LabelIndex(target);
            for (int k = defined; k >= 0 && k < index; ++k)
                ForgetRegisters(WrittenRegisterMask(k));
        }
        // The fall-through of DJNZ leaves its counter at zero.
        if (opcode == OpDJNZ)
            if (const int counter = OperandRegister(line.operand1); counter >= 0)
                registerValues[static_cast<size_t>(counter)] = "0:";
        return -1;
    }
    if (suggestedOpcode)
        *suggestedOpcode = OpLW;
    RegisterMask handled = 0;
    const int result = FollowOpcode(index, suggestedOpcode, mode, handled);
    if (const RegisterMask rest = WrittenRegisterMask(index) & static_cast<RegisterMask>(~handled))
        ForgetRegisters(rest);
    if (use.storesMemory && !IsFrameStoreOrLoad(opcode))
        ClearAliases();
    if (use.writesMemoryOperand1 && OperandRegister(line.operand1) < 0)
        ClearAliases();
    if (use.touchesStack)
        valueStack.clear();
    if (line.operand1 == "BP" && (use.load != LoadForm::None || use.write != WriteForm::None))
        ForgetFrameValues();
    // A register that read the data page no longer holds the page once another page is chosen.
    const bool samePage = opcode == OpSTW && RegisterValue(OperandRegister(line.operand1)) == "*DP0H";
    const bool pageWrite = (opcode == OpSTW && line.operand2.starts_with("DP0") && !samePage) ||
                           (opcode == OpPOP && line.operand1 == "DP0");
    if (pageWrite)
        for (std::string& entry : registerValues)
            if (entry.find("*DP0H") != std::string::npos)
                entry = NewUnknownValue(true);
    return result;
}

int COptim::FollowOpcode(int index, int* suggestedOpcode, int mode, RegisterMask& handled) {
    Line& line = current->lines[static_cast<size_t>(index)];
    const int opcode = line.opcode;
    const int d = OperandRegister(line.operand1);
    RegisterTable& table = registerValues;
    // A rewrite to LW or a removal drops the line's flags: only when nothing reads them.
    const bool flagsNeeded = ChangesFlags(opcode) && IsCarryUsed(index + 1);
    const auto offer = [&](int reg) {
        const bool keepsFlags = suggestedOpcode && *suggestedOpcode != OpLW;
        return flagsNeeded && !keepsFlags ? -1 : Offer(index, reg);
    };
    const auto remove = [&]() { return flagsNeeded ? -1 : Remove(index); };
    const auto store = [&](int reg, const std::string& value) { table[static_cast<size_t>(reg)] = value + ":"; };
    const auto copy = [&](int from, int to) { table[static_cast<size_t>(to)] = table[static_cast<size_t>(from)]; };
    // The arithmetic rule: the value v lands in d; another register holding it is offered.
    const auto takeValue = [&](const std::string& value) {
        handled = RegisterBit(d);
        if (const int r = FindRegisterWithValue(value); r >= 0) {
            copy(r, d);
            return offer(r);
        }
        store(d, value);
        return -1;
    };
    // The immediate rule of ADI, ANI, ORI and SBI.
    const auto immediateRule = [&](const std::string& value, int registerForm) {
        handled = RegisterBit(d);
        int32_t immediate = 0;
        if (suggestedOpcode && EvalNumber(line.operand2, immediate) && static_cast<uint32_t>(immediate) <= 255) {
            if (const int r = FindRegisterWithValue(value); r >= 0)
                copy(r, d);
            else
                store(d, value);
            return -1;
        }
        if (const int r = FindRegisterWithValue(value); r >= 0) {
            copy(r, d);
            return offer(r);
        }
        if (suggestedOpcode) {
            if (const int r2 = FindRegisterWithValue(line.operand2); r2 >= 0) {
                *suggestedOpcode = registerForm;
                store(d, value);
                return offer(r2);
            }
        }
        store(d, value);
        return -1;
    };

    if (mode == 1 && IsModeZeroOnly(opcode))
        return -1;
    // A byte half changes part of its register: what the register holds is no longer known.
    if (IsByteRegister(line.operand1) && !IsStore(opcode))
        return -1;
    switch (opcode) {
    case OpLI:
        if (d < 0)
            return -1;
        handled = RegisterBit(d);
        if (!line.operand2.empty() && RegisterValue(d) == line.operand2)
            return remove();
        if (const int r = FindRegisterWithValue(line.operand2); r >= 0) {
            copy(r, d);
            return offer(r);
        }
        store(d, line.operand2);
        return -1;
    case OpCPI:
        if (!suggestedOpcode || d < 0)
            return -1;
        if (const int r = FindRegisterWithValue(line.operand2); r >= 0) {
            *suggestedOpcode = OpCMP;
            return offer(r);
        }
        return -1;
    case OpADI: {
        if (d < 0)
            return -1;
        if (mode == 1 && !line.operand2.starts_with('_'))
            return -1;
        handled = RegisterBit(d);
        if (line.operand2 == "0")
            return IsCarryUsed(index + 1) ? -1 : remove();
        // A leading sign of the immediate goes; a "+" inside a symbol sum is part of the value.
        const std::string immediate = line.operand2.starts_with('+') ? line.operand2.substr(1) : line.operand2;
        return immediateRule(EvalOperand(line.operand1 + "+" + InExpression(immediate, '+', '\0')), OpADD);
    }
    case OpANI:
    case OpORI:
    case OpSBI: {
        if (d < 0)
            return -1;
        const char op = opcode == OpANI ? '&' : opcode == OpORI ? '|' : '-';
        const int registerForm = opcode == OpANI ? OpAND : opcode == OpORI ? OpOR : OpSUB;
        return immediateRule(EvalOperand(line.operand1 + op + InExpression(line.operand2, op, '\0')), registerForm);
    }
    case OpADD:
        if (d < 0)
            return -1;
        handled = RegisterBit(d);
        if (EvalOperand(line.operand2) == "0")
            return IsCarryUsed(index + 1) ? -1 : remove();
        return takeValue(EvalOperand(line.operand1 + "+" + line.operand2));
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpXRI:
    case OpSHL:
    case OpSHR: {
        if (d < 0)
            return -1;
        const char op = opcode == OpAND   ? '&'
                        : opcode == OpOR  ? '|'
                        : opcode == OpSUB ? '-'
                        : opcode == OpXRI ? '^'
                        : opcode == OpSHL ? '<'
                                          : '>';
        return takeValue(EvalOperand(line.operand1 + op + InExpression(line.operand2, op, '\0')));
    }
    case OpLW: {
        if (d < 0)
            return -1;
        handled = RegisterBit(d);
        if (line.operand1 == line.operand2)
            return remove();
        const int s = IsByteRegister(line.operand2) ? -1 : OperandRegister(line.operand2);
        if (s < 0) {
            if (line.operand2 == "BP")
                store(d, "*BP");
            else if (line.operand2 == "DP0H")
                store(d, "*DP0H");
            else if (line.operand2 == "DP1H")
                store(d, isCxxx ? "*DP1H" : "0");
            else
                handled = 0;
            return -1;
        }
        if (!table[static_cast<size_t>(s)].empty() && table[static_cast<size_t>(s)] == table[static_cast<size_t>(d)])
            return remove();
        copy(s, d);
        if (table[static_cast<size_t>(d)].empty())
            handled = 0;
        return -1;
    }
    case OpSTW: {
        const int t = IsByteRegister(line.operand2) ? -1 : OperandRegister(line.operand2);
        if (t < 0) {
            ClearAliases();
            return -1;
        }
        handled = RegisterBit(t);
        if (d >= 0 && !table[static_cast<size_t>(d)].empty())
            copy(d, t);
        else
            handled = 0;
        return -1;
    }
    case OpCLRW:
        if (d < 0) {
            ClearAliases();
            return -1;
        }
        handled = RegisterBit(d);
        if (RegisterValue(d) == "0")
            return remove();
        if (const int r = FindRegisterWithValue("0"); r >= 0)
            copy(r, d);
        else
            store(d, "0");
        return -1;
    case OpINCW:
    case OpDECW: {
        if (d < 0) {
            ClearAliases();
            return -1;
        }
        std::string value = RegisterValue(d);
        if (value.empty())
            value = NewUnknownValue(false);
        return takeValue(InExpression(value, '\0', '+') + (opcode == OpINCW ? "+1" : "-1"));
    }
    case OpLX:
    case OpPseudoLX:
    case OpLXS: {
        if (d < 0)
            return -1;
        handled = RegisterBit(d) | RegisterBit(PostIncrementRegister(line.operand2));
        if (line.operand2.find("++") != std::string::npos || !line.operand3.empty()) {
            ForgetRegisters(handled);
            return -1;
        }
        const std::string address = EvalOperand(MemoryAddressText(line.operand2));
        if (line.attribute == 0 && address.starts_with("*BP")) {
            int32_t offset = 0;
            line.attribute = EvalNumber(address.substr(3), offset) ? offset : 1;
        }
        std::string alias;
        int position = 0;
        while (NextRegisterAlias(d, alias, position))
            if (alias == address)
                return remove();
        if (line.isProtected) {
            ForgetRegisters(RegisterBit(d));
            return -1;
        }
        if (const int r = FindRegisterWithAlias(address); r >= 0) {
            copy(r, d);
            return r;
        }
        table[static_cast<size_t>(d)] = NewUnknownValue(true) + address + ";";
        return -1;
    }
    case OpSTX:
    case OpPseudoSTX:
    case OpSTXS: {
        const int s = d;
        if (s < 0 || IsByteRegister(line.operand1) || line.operand2.find("++") != std::string::npos ||
            !line.operand3.empty()) {
            ClearAliases();
            return -1;
        }
        const std::string address = EvalOperand(MemoryAddressText(line.operand2));
        if (line.attribute == 0 && address.starts_with("*BP")) {
            int32_t offset = 0;
            line.attribute = EvalNumber(address.substr(3), offset) ? offset : 1;
        }
        if (RegisterValue(s).empty())
            ForgetRegisters(RegisterBit(s));
        handled = RegisterBit(s);
        if (const int r = FindRegisterWithAlias(address); r >= 0 && RegisterValue(r) == RegisterValue(s)) {
            if (const int removed = remove(); removed == 8)
                return removed;
        }
        // A store through an index register may reach any cell: every alias goes. Only a frame
        // store, whose slot is known, leaves other cells' aliases standing, and only with the
        // by-content setting: those of statics and of other frame slots (a cell reached through a
        // pointer nobody can name may be that very slot).
        const bool frameStore = opcode == OpSTXS || opcode == OpPseudoSTX;
        if (options.byContent == 0 || line.isProtected || !frameStore || !IsFrameSlot(address))
            ClearAliases();
        else
            KeepAliasesApartFrom(address);
        table[static_cast<size_t>(s)] += address + ";";
        return -1;
    }
    case OpMUL:
    case OpUMUL:
        handled = RegisterBit(7);
        store(7, EvalOperand("R7*" + line.operand1));
        return -1;
    case OpPseudoIMUL:
        handled = RegisterBit(7);
        store(7, InExpression(EvalOperand(line.operand1), '\0', '*') + "*" + InExpression(line.operand2, '*', '\0'));
        return -1;
    case OpPUSH:
        if (d < 0) {
            valueStack.push_back(NewUnknownValue(false));
            return -1;
        }
        valueStack.push_back(RegisterValue(d).empty() ? NewUnknownValue(false) : RegisterValue(d));
        return -1;
    case OpPOP:
        if (d < 0) {
            ClearAliases();
            if (!valueStack.empty())
                valueStack.pop_back();
            return -1;
        }
        if (valueStack.empty())
            return -1;
        handled = RegisterBit(d);
        store(d, valueStack.back());
        valueStack.pop_back();
        return -1;
    case OpLIW:
        ClearAliases();
        return -1;
    case OpPseudoXCALL: {
        std::array<int, 8> preserved{};
        CallRegisterSets(index, nullptr, &preserved);
        handled = AllRegisters;
        for (int reg = 0; reg < 8; ++reg) {
            if (preserved[static_cast<size_t>(reg)])
                continue;
            if (reg < 2)
                ForgetRegisters(RegisterBit(reg));
            else
                table[static_cast<size_t>(reg)].clear();
        }
        valueStack.clear();
        ClearAliases();
        return -1;
    }
    case OpLCALL: {
        // The registers the routine changes become unknown below; a routine that changes any
        // may change memory too.
        valueStack.clear();
        RegisterMask reads = 0;
        RegisterMask writes = 0;
        RoutineRegisters(line.operand1, reads, writes);
        if (writes)
            ClearAliases();
        return -1;
    }
    case OpPseudoLWBPADI:
    case OpPseudoLWBPSBI: {
        if (d < 0)
            return -1;
        handled = RegisterBit(d);
        const std::string address = "*BP" + std::string(line.operand2.starts_with('-') ? "" : "+") + line.operand2;
        if (RegisterValue(d) == address)
            return remove();
        if (const int r = FindRegisterWithValue(address); r >= 0) {
            copy(r, d);
            return offer(r);
        }
        store(d, address);
        return -1;
    }
    default:
        return -1;
    }
}

} // namespace qor
