// XPUSH/XPUSHI rewriting: the argument pushes in front of each call, one call segment of a region
// at a time. A pushed register may be replaced by another that holds the same value, a register
// loaded with a constant only to be pushed is pushed as an immediate, an immediate is pushed from
// a register that a later LI loads with it anyway, an immediate pushed several times is loaded
// once into a free register, and one some register already holds is pushed from it. Where the
// chip has no immediate push (`emulateLxs`), every immediate is pushed from a register, saved
// around the push on the hardware stack when no register is free.
//
// The value table says which register holds what; whether a register may be loaded earlier or
// its load dropped is decided on the code: its old value must not be needed (liveness, which
// follows the jumps out of the segment), nothing between may use it, and no label may stand
// between, since flow entering there would skip the moved load. Immediates relative to their own
// address ("$+6") are never moved.
#include "optimiser/XPushRewrite.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <utility>

namespace qor {

namespace {

// The ends of a call segment: the call instructions, after which the callee has changed the
// registers, and the function's return through a register.
bool IsSegmentEnd(const RegisterFacts& facts, const Line& line, int index) {
    return line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(index);
}

// An immediate push a step may rewrite: not locked, and not relative to its own address.
bool IsImmediatePush(const Line& line) {
    return line.opcode == OpXPUSHI && !line.locked && line.operand1.find('$') == std::string::npos;
}

bool IsTraceEntry(const std::string& callee) {
    return callee == "___trace_entryC" || callee == "___trace_entryS";
}

class XPushSegment {
public:
    XPushSegment(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context, int start,
                 int& call, int regionFirst, int& regionLast)
        : lines_(function.lines), facts_(facts), values_(values), context_(context), start_(start), call_(call),
          regionFirst_(regionFirst), regionLast_(regionLast), startTable_(values.registers), startStack_(values.stack) {
    }

    bool Run();

private:
    void RestoreStart() {
        values_.registers = startTable_;
        values_.stack = startStack_;
    }
    // Inserts before `at` (which then names the same line as before) and moves the segment's end.
    void Insert(int& at, int opcode, const std::string& operand1, const std::string& operand2) {
        context_.InsertInstruction(at, opcode, operand1, operand2, false);
        ++call_;
        ++regionLast_;
    }
    // The segment's last push of a register (immediate: of an immediate) that a step may rewrite;
    // start_-1 when there is none.
    int LastPush(bool immediate) const;
    // Nothing in lines first..end-1 uses the register or joins the flow there.
    bool Untouched(int first, int end, int reg);

    bool ReplacePushedRegisters();
    bool PushLoadedConstant(int push, int reg, const std::string& value);
    bool HoistImmediates();
    bool ShareImmediates();
    bool PushRemainingImmediates();
    // A register for the immediate pushed at `push`, -1 when every one is in use.
    int RegisterForImmediate(int push);

    std::vector<Line>& lines_;
    RegisterFacts& facts_;
    RegisterValueTable& values_;
    PassContext& context_;
    const int start_;
    int& call_;
    const int regionFirst_;
    int& regionLast_;
    const RegisterTable startTable_;
    const std::vector<std::string> startStack_;
};

bool XPushSegment::Untouched(int first, int end, int reg) {
    for (int j = first; j < end; ++j) {
        const Line& line = lines_[static_cast<size_t>(j)];
        if (line.label || ((facts_.ReadRegisterMask(j, false) | facts_.WrittenRegisterMask(j)) & RegisterBit(reg)) ||
            facts_.NamesRegisterPart(j, reg) || facts_.PairUsesRegister(j, reg))
            return false;
    }
    return true;
}

// The last line of the segment from which on nothing the walk would follow is read: the table
// is read only at the pushes, and the segment's end forgets it.
int XPushSegment::LastPush(bool immediate) const {
    for (int i = call_ - 1; i >= start_; --i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (immediate ? IsImmediatePush(line)
                      : line.opcode == OpXPUSH && !line.locked && WholeRegisterOperand(line.operand1) >= 0)
            return i;
    }
    return start_ - 1;
}

bool XPushSegment::ReplacePushedRegisters() {
    bool changed = false;
    RegisterTable chosen{};
    // The pushes only rewrite their own line and an earlier load: no line moves.
    const int lastPush = LastPush(false);
    for (int i = start_; i <= lastPush; ++i) {
        context_.FollowLine(i, nullptr, 0);
        Line& line = lines_[static_cast<size_t>(i)];
        const int pushed = WholeRegisterOperand(line.operand1);
        if (line.opcode != OpXPUSH || line.locked || pushed < 0)
            continue;
        const std::string value = values_.RegisterValue(pushed);
        if (value.empty() || value == chosen[static_cast<size_t>(pushed)])
            continue;
        int other = -1;
        for (int reg = 0; reg < 8 && other < 0; ++reg)
            if (reg != pushed && values_.RegisterValueView(reg) == value)
                other = reg;
        if (other >= 0) {
            line.operand1 = RegisterName(other);
            context_.RebuildLine(line);
            chosen[static_cast<size_t>(other)] = value;
            changed = true;
            continue;
        }
        int32_t number = 0;
        if (!context_.options.emulateLxs && (EvalNumber(value, number) || value.starts_with('_')))
            changed |= PushLoadedConstant(i, pushed, value);
    }
    return changed;
}

// The LI that put the constant into the register is dropped and the constant pushed directly,
// when the register served nothing else.
bool XPushSegment::PushLoadedConstant(int push, int reg, const std::string& value) {
    int load = -1;
    for (int k = push - 1; k >= regionFirst_ && load < 0; --k) {
        const Line& line = lines_[static_cast<size_t>(k)];
        if (line.label || line.unknownInstruction || line.opcode == OpRJMP || line.opcode == OpXRCALL)
            return false;
        if (line.opcode == OpNone)
            continue;
        if (facts_.LoadedRegister(k) == reg) {
            if (line.opcode != OpLI || line.operand2 != value || line.isProtected || line.locked)
                return false;
            load = k;
            break;
        }
        if (!Untouched(k, k + 1, reg))
            return false;
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            const int target = context_.LabelIndex(line.operand3);
            if (target < 0 || context_.IsRegisterNeeded(target, reg, true))
                return false;
        }
    }
    if (load < 0 || context_.IsRegisterNeeded(push + 1, reg, true))
        return false;
    context_.EmptyLine(lines_[static_cast<size_t>(load)]);
    Line& line = lines_[static_cast<size_t>(push)];
    line.opcode = OpXPUSHI;
    line.operand1 = value;
    context_.RebuildLine(line);
    values_.registers[static_cast<size_t>(reg)] = values_.NewUnknownValue(true);
    return true;
}

bool XPushSegment::HoistImmediates() {
    bool changed = false;
    for (int i = start_; i < call_; ++i) {
        if (!IsImmediatePush(lines_[static_cast<size_t>(i)]))
            continue;
        const std::string value = lines_[static_cast<size_t>(i)].operand1;
        for (int m = i + 1; m < call_; ++m) {
            const Line& load = lines_[static_cast<size_t>(m)];
            if (load.label)
                break;
            if (load.opcode != OpLI || load.operand2 != value)
                continue;
            const int reg = WholeRegisterOperand(load.operand1);
            if (reg >= 0 && !load.isProtected && !load.locked && Untouched(i + 1, m, reg) &&
                !context_.IsRegisterNeeded(i, reg, true)) {
                context_.EmptyLine(lines_[static_cast<size_t>(m)]);
                Line& push = lines_[static_cast<size_t>(i)];
                push.opcode = OpXPUSH;
                push.operand1 = RegisterName(reg);
                context_.RebuildLine(push);
                Insert(i, OpLI, RegisterName(reg), value);
                changed = true;
            }
            break;
        }
    }
    return changed;
}

bool XPushSegment::ShareImmediates() {
    RestoreStart();
    // The distinct values in the order they are first pushed, with where they are pushed.
    std::vector<std::pair<std::string, std::vector<int>>> values;
    for (int i = start_; i < call_; ++i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (!IsImmediatePush(line))
            continue;
        context_.MarkLocked(line.operand1);
        auto at = values.begin();
        while (at != values.end() && at->first != line.operand1)
            ++at;
        if (at == values.end())
            values.push_back({line.operand1, {i}});
        else
            at->second.push_back(i);
    }
    if (values.empty())
        return false;
    const int place = values.front().second.front();
    RegisterTable loads{};
    bool changed = false;
    for (const auto& [value, pushes] : values) {
        if (pushes.size() < 2 && !context_.options.emulateLxs)
            continue;
        int reg = 7;
        for (; reg >= 0; --reg)
            if (values_.registers[static_cast<size_t>(reg)].empty() && loads[static_cast<size_t>(reg)].empty() &&
                !context_.IsRegisterNeeded(place, reg, true) && Untouched(place, pushes.back() + 1, reg))
                break;
        if (reg < 0)
            break;
        loads[static_cast<size_t>(reg)] = value;
        values_.registers[static_cast<size_t>(reg)] = value + ":";
        for (int push : pushes) {
            Line& line = lines_[static_cast<size_t>(push)];
            line.opcode = OpXPUSH;
            line.operand1 = RegisterName(reg);
            context_.RebuildLine(line);
        }
        changed = true;
    }
    // Inserted one after the other at one place, so they stand from the highest register down.
    for (int reg = 0; reg < 8; ++reg) {
        if (loads[static_cast<size_t>(reg)].empty())
            continue;
        int at = place;
        Insert(at, OpLI, RegisterName(reg), loads[static_cast<size_t>(reg)]);
    }
    return changed;
}

int XPushSegment::RegisterForImmediate(int push) {
    RegisterMask read = 0;
    for (int j = push + 1; j < call_; ++j)
        read |= facts_.ReadRegisterMask(j, true);
    for (int reg = 0; reg < 8; ++reg)
        if (!(read & RegisterBit(reg)) && !context_.IsRegisterNeeded(push, reg, true))
            return reg;
    return -1;
}

bool XPushSegment::PushRemainingImmediates() {
    RestoreStart();
    bool changed = false;
    // Lines are inserted only in front of the push at hand: the lines after the last push keep
    // their distance to the call.
    const int afterLastPush = call_ - LastPush(true);
    for (int i = start_; i <= call_ - afterLastPush; ++i) {
        context_.FollowLine(i, nullptr, 0);
        if (!IsImmediatePush(lines_[static_cast<size_t>(i)]))
            continue;
        const std::string value = lines_[static_cast<size_t>(i)].operand1;
        context_.MarkLocked(value);
        int reg = values_.FindRegisterWithValue(value);
        if (reg < 0 && context_.options.emulateLxs) {
            reg = RegisterForImmediate(i);
            if (reg >= 0) {
                Insert(i, OpLI, RegisterName(reg), value);
            } else {
                // Every register is in use: R0 is saved around its use for the push.
                reg = 0;
                Insert(i, OpPUSH, "R0", "");
                Insert(i, OpLI, "R0", value);
                Insert(i, OpXPUSH, "R0", "");
                for (int inserted = i - 3; inserted < i; ++inserted)
                    context_.FollowLine(inserted, nullptr, 0);
                Line& line = lines_[static_cast<size_t>(i)];
                line.opcode = OpPOP;
                line.operand1 = "R0";
                context_.RebuildLine(line);
                context_.FollowLine(i, nullptr, 0);
                changed = true;
                continue;
            }
            context_.FollowLine(i - 1, nullptr, 0);
        }
        if (reg < 0)
            continue;
        Line& line = lines_[static_cast<size_t>(i)];
        line.opcode = OpXPUSH;
        line.operand1 = RegisterName(reg);
        context_.RebuildLine(line);
        changed = true;
    }
    return changed;
}

bool XPushSegment::Run() {
    bool changed = ReplacePushedRegisters();
    bool immediates = false;
    for (int i = start_; i < call_ && !immediates; ++i)
        immediates = lines_[static_cast<size_t>(i)].opcode == OpXPUSHI;
    if (!immediates || IsTraceEntry(lines_[static_cast<size_t>(call_)].operand1))
        return changed;
    changed |= HoistImmediates();
    changed |= ShareImmediates();
    changed |= PushRemainingImmediates();
    return changed;
}

} // namespace

bool MergeXPush(int region, int first, int& last, Function& function, RegisterFacts& facts, RegisterValueTable& values,
                PassContext& context) {
    context.StartRegionValues(region);
    bool changed = false;
    int start = first;
    for (int i = first; i <= last && i < static_cast<int>(function.lines.size()); ++i) {
        if (!IsSegmentEnd(facts, function.lines[static_cast<size_t>(i)], i))
            continue;
        XPushSegment segment(function, facts, values, context, start, i, first, last);
        changed |= segment.Run();
        values.ClearRegisterValues();
        values.stack.clear();
        values.registers[0] = values.NewUnknownValue(true);
        values.registers[1] = values.NewUnknownValue(true);
        start = i + 1;
    }
    if (changed)
        function.modified = true;
    return changed;
}

} // namespace qor
