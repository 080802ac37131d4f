// Register scrambling: region by region, the destination of each load is renamed within the
// code that uses the loaded value, so the value lands in a register that already holds it, in
// the register a later POP takes it back into, or in a free one, spreading the values over the
// register file instead of reusing the same few registers. The pass only renames; it never adds
// or removes a line.
//
// Two tables guide the choice: the working table, the line simulation of the region (mode 1,
// emptied at each region start), and the local table, carried from region to region, of what the
// registers first held in each region. Both may hold stale entries on purpose; they only rank the
// candidates. Whether a rename is allowed is decided on the code alone: the renamed value must
// not be read outside the renamed lines (no jump leaves or enters the stretch with it, nothing
// behind the stretch reads it, no line uses the register implicitly), and the new register's old
// value must not be needed after the load, nor may any line overwrite it while the value lives.
#include "optimiser/ScrambleRegisters.h"

#include "optimiser/LineText.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterScrambler.h"

#include <algorithm>

namespace qor {

bool RegisterScrambler::Run() {
    jumps_.Build(function_);
    IndexSwitchJumps();
    NoteLastLoads();
    resetsNoted_ = false;
    // A line that names a "?" could bring back an unknown of the walk that is not its own.
    resetsUsable_ = std::none_of(lines_.begin(), lines_.end(),
                                 [](const Line& line) { return line.text.find('?') != std::string::npos; });
    RegisterTable local;
    RegisterFlags pinned{};
    int previousEnd = 0;
    const auto pin = [&pinned](int reg) {
        if (reg >= 0 && reg <= 7)
            pinned[static_cast<size_t>(reg)] = 1;
    };
    for (int i = 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (line.locked)
            pin(OperandRegister(line.operand1));
        if ((line.opcode == OpPUSH || line.opcode == OpPOP || line.opcode == OpXPUSH) && i + 1 < Count()) {
            const int reg = OperandRegister(line.operand1);
            const Line& next = At(i + 1);
            if (reg >= 0 && reg % 2 == 0 && !IsByteRegister(line.operand1) && next.opcode == line.opcode &&
                OperandRegister(next.operand1) == reg + 1) {
                pin(reg);
                pin(reg + 1);
            }
        }
        if (const int kind = facts_.PairKind(i); kind == 1 || kind == 2) {
            int r1 = -1;
            int r2 = -1;
            facts_.ReadRegisters(i, r1, r2, false);
            if (r1 >= 0) {
                pin(r1);
                pin(r1 + 1);
            }
            if (kind == 2 && r2 >= 0) {
                pin(r2);
                pin(r2 + 1);
            }
        }
        if (!StartsRegion(line) && i != Count() - 1)
            continue;
        const int region = context_.RegionOfLine(i);
        if (region >= 0 && static_cast<size_t>(region) < function_.regions.size()) {
            const Region& record = function_.regions[static_cast<size_t>(region)];
            for (int reg = 0; reg < 8; ++reg)
                if (record.used[static_cast<size_t>(reg)] || (reg == 3 && record.lxsRewrite))
                    pin(reg);
        }
        ScrambleRegion(previousEnd, i, pinned, local);
        pinned.fill(0);
        previousEnd = i;
    }
    if (changed_)
        function_.modified = true;
    return changed_;
}

void RegisterScrambler::ScrambleRegion(int first, int end, const RegisterFlags& pinned, RegisterTable& local) {
    values_.ClearRegisterValues();
    values_.stack.clear();
    regionEnd_ = end;
    reloadedLater_.fill(0);
    taken_.fill(0);
    lastLoadOfClass_.fill(-1);
    for (int g = first; g < end; ++g)
        if (const LineRegisters& registers = RegistersOf(g);
            registers.loaded >= 0 && !At(g).isProtected && !registers.call)
            lastLoadOfClass_[IsIndexClass(registers.loaded) ? 1 : 0] = g;
    for (int g = first; g < end; ++g) {
        const Line& line = At(g);
        const LineRegisters& registers = RegistersOf(g);
        if (registers.call) {
            values_.ClearAliases();
            ForgetAcrossCall(g, first, end, local);
            continue;
        }
        if (line.opcode == OpPseudoXCALL)
            ForgetAcrossCall(g, first, end, local);
        if (line.opcode == OpSJMP)
            for (std::string& entry : local)
                if (const size_t colon = entry.find(':'); colon != std::string::npos && !entry.starts_with('_'))
                    entry = values_.NewUnknownValue(true) + entry.substr(colon + 1);
        if (registers.loaded < 0) {
            FollowOtherLine(g, local);
        } else if (!line.isProtected) {
            std::string source;
            const int reg = facts_.LoadedRegister(g, &source);
            ScrambleLoad(g, reg, std::move(source), pinned, local);
        }
    }
}

void RegisterScrambler::FollowOtherLine(int g, RegisterTable& local) {
    const RegisterTable& working = values_.registers;
    int a = -1;
    int b = -1;
    facts_.ReadRegisters(g, a, b, false);
    context_.FollowLine(g, nullptr, 1);
    const int kind = facts_.PairKind(g);
    const auto keep = [&](int r) {
        if (r >= 0 && r <= 7)
            local[static_cast<size_t>(r)] = working[static_cast<size_t>(r)];
    };
    keep(a);
    if (kind == 1 || kind == 2)
        keep(a >= 0 ? a + 1 : -1);
    keep(b);
    if (kind == 2)
        keep(b >= 0 ? b + 1 : -1);
}

void RegisterScrambler::ScrambleLoad(int g, int reg, std::string source, const RegisterFlags& pinned,
                                     RegisterTable& local) {
    RegisterTable& working = values_.registers;
    Line& line = At(g);
    // LI R1,_buf+4 is followed and compared as LI R1,_buf; operand2 keeps the operand meanwhile.
    std::string operand2;
    bool shortened = false;
    if (reg >= 1 && reg <= 3 && line.opcode == OpLI && line.operand2.starts_with('_'))
        if (const size_t plus = line.operand2.find('+'); plus != std::string::npos) {
            operand2 = line.operand2;
            line.operand2.resize(plus);
            line.ForgetFacts();
            source = line.operand2;
            shortened = true;
        }
    // The line's registers are asked while it is compared so, and again once it is restored.
    // Shortened or not, it reads no register and writes the same one: the liveness answers stay.
    const auto restore = [&] {
        if (!shortened)
            return;
        line.operand2 = std::move(operand2);
        line.ForgetFacts();
        ForgetLineRegisters(g);
    };
    if (shortened)
        ForgetLineRegisters(g);
    const size_t r = static_cast<size_t>(reg);
    const std::string old = working[r];
    int offered = context_.FollowLine(g, nullptr, 1);
    std::string loaded = std::move(working[r]);
    working[r] = old;
    if (reg >= 4 && line.opcode == OpPseudoLWBPADI)
        offered = reg;
    if (offered == NoRegister) {
        working[r] = std::move(loaded);
        restore();
        NoteReloadedLater(g, reg);
        return;
    }
    RegisterFlags conflicts{};
    const int end = RenameEnd(g, RenameConflicts(g, reg, conflicts), reg);
    for (size_t n = 0; n < 8; ++n)
        conflicts[n] |= pinned[n];
    if (!conflicts[r] && !ValueStaysInRename(g, end, reg))
        conflicts[r] = 1;
    if (conflicts[r]) {
        local[r] = loaded;
        working[r] = std::move(loaded);
        restore();
        return;
    }
    // A register whose value is read later cannot take another.
    const TargetConflicts targetConflicts(conflicts, reg, g + 1, *this);
    RegisterFlags popped{};
    context_.CollectPoppedRegisters(g, popped);
    int target =
        ChooseTarget(g, reg, offered == -1 ? NoRegister : offered, source, old, targetConflicts, popped, local);
    if (target >= 0 && target <= 3 && ByteHalvesUsed(g, reg))
        target = NoRegister;
    if ((target == 0 || target > 3) && target != NoRegister && target != reg && AddressesThroughInRename(g, end, reg))
        target = NoRegister;
    restore();
    TakeTarget(g, reg, end, target, old, std::move(loaded), local);
}

bool RegisterScrambler::TargetConflicts::operator[](size_t x) const {
    if (excluded_[x])
        return true;
    if (static_cast<int>(x) == reg_)
        return false;
    if (asked_[x] == 0)
        asked_[x] = scrambler_.IsNeeded(after_, static_cast<int>(x)) ? 2 : 1;
    return asked_[x] == 2;
}

void RegisterScrambler::TakeTarget(int g, int reg, int end, int target, const std::string& old, std::string loaded,
                                   RegisterTable& local) {
    RegisterTable& working = values_.registers;
    if (target == NoRegister || target == reg) {
        working[static_cast<size_t>(reg)] = std::move(loaded);
    } else {
        working[static_cast<size_t>(target)] = std::move(loaded);
        working[static_cast<size_t>(reg)] = old;
        RenameRegister(g, end, reg, target);
        changed_ = true;
    }
    const int x = target == NoRegister ? reg : target;
    const size_t xs = static_cast<size_t>(x);
    NoteReloadedLater(g, x);
    if (!taken_[xs]) {
        local[xs] = working[xs];
        taken_[xs] = 1;
    }
}

void RegisterScrambler::NoteReloadedLater(int g, int x) {
    const bool asked = lastLoadOfClass_[IsIndexClass(x) ? 1 : 0] > g;
    reloadedLater_[static_cast<size_t>(x)] = asked && IsReloadedLater(g, x) ? 1 : 0;
}

void RegisterScrambler::ForgetAcrossCall(int g, int first, int end, RegisterTable& table) {
    const auto stopsCount = [&](int i) { return IsCall(i) || At(i).opcode == OpPseudoXCALL; };
    const auto jumpsToL = [&](const Line& line) { return HasJumpTarget(line) && line.operand3.starts_with('L'); };
    int before = 0;
    for (int i = g - 1; i >= first && !stopsCount(i); --i)
        if (jumpsToL(At(i)))
            ++before;
    int after = 0;
    for (int i = g + 1; i < end && !stopsCount(i); ++i) {
        if (At(i).opcode == OpSJMP && jumpsToL(At(i)))
            break;
        if (jumpsToL(At(i)))
            ++after;
    }
    if (before >= after)
        return;
    for (int reg = 0; reg < 8; ++reg)
        if (At(g).opcode != OpPseudoXCALL || !facts_.CallPreserves(g, reg))
            table[static_cast<size_t>(reg)].clear();
}

bool ScrambleRegisters(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context) {
    if (function.lines.empty())
        return false;
    return RegisterScrambler(function, facts, values, context).Run();
}

} // namespace qor
