// The rename of the register scrambling: how far the loaded value lives, which registers it may not
// go to, whether every read of it is among the renamed lines, and the renaming itself.
#include "optimiser/RegisterScrambler.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/PassContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace qor {

namespace {

// The line uses the register as an address: only R1-R3 may do that.
bool AddressesThrough(const Line& line, int reg) {
    if (IndexRegister(line.operand2) == reg || PostIncrementRegister(line.operand1) == reg)
        return true;
    // The indirect loads and stores count when their second operand gives the register, in
    // addition to the index and post-increment forms tested above.
    switch (line.opcode) {
    case OpLWI:
    case OpSTWI:
    case OpLBI:
    case OpSTBI:
        return OperandRegister(line.operand2) == reg;
    default:
        return false;
    }
}

} // namespace

RegisterScrambler::LineRegisters RegisterScrambler::FreshRegistersOf(int index) {
    // Only a load reads fewer registers for its value than in all.
    int loaded = -1;
    const RegisterMask reads = facts_.ReadRegisterMask(index, false, loaded);
    // With no register loaded the first mask already holds the value's sources, so the second
    // query is made only for loads.
    LineRegisters fresh{true, reads, loaded >= 0 ? facts_.ReadRegisterMask(index, true) : reads,
                        facts_.WrittenRegisterMask(index), loaded};
    const Line& line = At(index);
    fresh.call = IsCall(index);
    fresh.startsRegion = StartsRegion(line);
    return fresh;
}

const RegisterScrambler::LineRegisters& RegisterScrambler::WorkOutRegistersOf(int index) {
    // Entries go by line index, so a different line count drops them all. References handed out
    // earlier do not survive this.
    if (lineRegisters_.size() != lines_.size())
        lineRegisters_.assign(lines_.size(), {});
    LineRegisters& known = lineRegisters_[static_cast<size_t>(index)];
    if (!known.known)
        known = FreshRegistersOf(index);
    return known;
}

void RegisterScrambler::CheckRegistersOf(int index) {
    // The comparison covers every field of the entry. RegistersOf calls this check only in builds
    // without NDEBUG, so a forgotten ForgetLineRegisters stops there at once.
    if (!(FreshRegistersOf(index) == lineRegisters_[static_cast<size_t>(index)])) {
        std::fprintf(stderr, "register scrambler: stale register facts kept for line %d\n", index);
        std::abort();
    }
}

void RegisterScrambler::ForgetLiveness() {
    // The count never comes round to a stamp still in the table.
    if (++changes_ == 1U << 30) {
        std::fill(needed_.begin(), needed_.end(), 0U);
        changes_ = 1;
    }
}

void RegisterScrambler::ForgetLineRegisters(int index) {
    // Before the first WorkOutRegistersOf the table is empty, and there is nothing to forget.
    if (index >= 0 && static_cast<size_t>(index) < lineRegisters_.size())
        lineRegisters_[static_cast<size_t>(index)].known = false;
}

bool RegisterScrambler::IsNeeded(int index, int reg) {
    // An index or register outside the table goes straight to the context and is not kept.
    if (index < 0 || index >= Count() || reg < 0 || reg > 7)
        return context_.IsRegisterNeeded(index, reg, false);
    if (needed_.size() != lines_.size() * 8)
        needed_.assign(lines_.size() * 8, 0);
    uint32_t& answer = needed_[static_cast<size_t>(index) * 8 + static_cast<size_t>(reg)];
    // With changes_ at 5, a needed register is kept as 5 << 2 | 2 = 22: 22 >> 2 gives the stamp 5
    // and 22 & 3 gives the answer 2. After the next change the count is 6, the stamp no longer
    // matches, and the context is asked again.
    if (answer >> 2 != changes_)
        answer = changes_ << 2 | (context_.IsRegisterNeeded(index, reg, false) ? 2U : 1U);
    return (answer & 3) == 2;
}

// Works in two walks. The first finds last, the last line that still uses the loaded value, and
// stop, the line that ends its life. The second collects the registers that are read with their
// old value or changed while the value lives. Only stop is returned; last serves the second walk.
int RegisterScrambler::RenameConflicts(int g, int reg, RegisterFlags& conflicts) {
    int last = g;
    int stop = Count();
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        const LineRegisters& registers = RegistersOf(i);
        if (registers.call) {
            // A call or return that goes through the register is itself the last use, so the read
            // is noted before the walk ends.
            if (registers.reads & RegisterBit(reg))
                last = i;
            stop = i;
            break;
        }
        if (registers.startsRegion) {
            stop = i;
            break;
        }
        if (reg >= 0 && registers.loaded == reg) {
            // A reload that reads the old value still needs it up to here.
            if (registers.readSources & RegisterBit(reg))
                last = i;
            stop = i;
            break;
        }
        if ((registers.reads & RegisterBit(reg)) || facts_.NamesRegisterPart(i, reg) ||
            (line.opcode == OpPseudoXCALL && facts_.CallReads(i, reg)))
            last = i;
        // Tested after the reads above: a call may take the value as an argument and destroy it
        // too, and then it is both the last use and the stop.
        if (line.opcode == OpPseudoXCALL && !facts_.CallPreserves(i, reg)) {
            stop = i;
            break;
        }
    }

    const RegisterMask others = static_cast<RegisterMask>(~RegisterBit(reg));
    RegisterMask marked = 0;
    RegisterMask dead = 0;
    // Starts at g itself, so the registers the load takes its value from are conflicts too. It
    // runs on past stop to the next region start or call, because another register's old value may
    // be read after this one has died.
    for (int i = g; i < Count(); ++i) {
        const LineRegisters& registers = RegistersOf(i);
        if (i > g && registers.startsRegion)
            break;
        // The sources are marked before the same line's load makes a register dead: a line after
        // last that loads R6 from R6 still marks R6, while one that loads R6 from R5 marks R5 and
        // frees later reads of R6.
        marked |= registers.readSources & others & static_cast<RegisterMask>(~dead);
        const int loaded = registers.loaded;
        if (loaded >= 0 && loaded != reg) {
            // Up to last, loading another register would overwrite the value if it had moved
            // there. After last, such a load ends that register's old value, so reads behind it no
            // longer matter.
            if (i <= last)
                marked |= RegisterBit(loaded);
            else
                dead |= RegisterBit(loaded);
        }
        // Whatever else the line changes while the value lives would overwrite it.
        if (i > g && i <= last)
            marked |= registers.writes & others;
        if (registers.call)
            break;
        if (At(i).opcode == OpPseudoXCALL) {
            for (int x = 0; x < 8; ++x)
                if (facts_.CallReads(i, x) && !(dead & RegisterBit(x)))
                    marked |= RegisterBit(x);
            // Beyond last, a register the call does not preserve has lost its old value, just as
            // after a reload.
            if (i > last)
                for (int x = 0; x < 8; ++x)
                    if (!facts_.CallPreserves(i, x))
                        dead |= RegisterBit(x);
        }
    }
    // All eight entries are written, so the caller need not clear the array first.
    for (int x = 0; x < 8; ++x)
        conflicts[static_cast<size_t>(x)] = (marked & RegisterBit(x)) ? 1 : 0;
    return stop;
}

int RegisterScrambler::RenameEnd(int g, int stop, int reg) {
    const int limit = std::min(stop, Count() - 1);
    for (int i = g + 1; i <= limit; ++i) {
        const LineRegisters& registers = RegistersOf(i);
        // The line that starts a region stays outside the rename, so the result can be g itself. A
        // call or a reload is included, because its operands may still read the old value.
        if (registers.startsRegion)
            return i - 1;
        if (registers.call || registers.loaded == reg)
            return i;
    }
    return limit;
}

void RegisterScrambler::RenameRegister(int g, int end, int from, int to) {
    // Made once: a rename is asked for about one load in five.
    static const std::array<std::string, 8> names = [] {
        std::array<std::string, 8> made;
        for (int reg = 0; reg < 8; ++reg)
            made[static_cast<size_t>(reg)] = RegisterName(reg);
        return made;
    }();
    const std::string& fromName = names[static_cast<size_t>(from)];
    const std::string& toName = names[static_cast<size_t>(to)];
    // Most operands do not name the register at all.
    bool renamed = false;
    const auto rename = [&](std::string& operand) {
        if (operand.find(fromName) == std::string::npos)
            return;
        std::string changed = RenameInOperand(operand, fromName, toName);
        if (changed != operand) {
            operand = std::move(changed);
            renamed = true;
        }
    };
    int& lastOfTarget = lastLoad_[static_cast<size_t>(to)];
    // The load at g now loads the target register, so its entry must reach at least g; end also
    // covers whatever else the rename changes.
    lastOfTarget = std::max(lastOfTarget, end);
    ForgetLiveness();
    for (int i = g; i <= end; ++i) {
        Line& line = At(i);
        if (line.opcode == OpNone || line.opcode == OpPseudoXCALL)
            continue;
        // STW has its operands the other way round from the other loads: the destination is
        // operand2 and the source operand1.
        const bool store = line.opcode == OpSTW;
        renamed = false;
        // The kept facts describe the line before its rename, so they are asked before the
        // operands change. Of the calls, only RJMP and XRCALL have an operand renamed; an XCALL
        // stays as it is.
        if (RegistersOf(i).call) {
            // Renaming R4 to R6 turns LW R4,R4 at g into LW R6,R4, and the same text as the
            // closing reload into LW R4,R6.
            if (line.opcode == OpRJMP || line.opcode == OpXRCALL)
                rename(line.operand1);
        } else if (i == g) {
            // The loaded register only: what the load reads is the value from before.
            rename(store ? line.operand2 : line.operand1);
        } else if (RegistersOf(i).loaded == from) {
            // The reload keeps its register and reads the renamed value.
            rename(store ? line.operand1 : line.operand2);
        } else {
            rename(line.operand1);
            rename(line.operand2);
        }
        // A line whose operands stayed keeps the text it has.
        if (renamed) {
            context_.RebuildLine(line);
            // The entry must be dropped once the line has new operands, or later checks would see
            // the old register.
            ForgetLineRegisters(i);
        }
    }
}

const std::optional<std::vector<std::string>>& RegisterScrambler::SwitchTargets(int j) {
    // The answers are keyed by line index and hold only for the line count they were made for.
    // Clearing them also ends references returned before.
    if (switchTargetsFor_ != Count()) {
        switchTargets_.clear();
        switchTargetsFor_ = Count();
    }
    auto [at, added] = switchTargets_.try_emplace(j);
    // A table that cannot be worked out leaves the optional empty, and that answer is kept as
    // well, so the search is not repeated.
    if (added) {
        std::vector<std::string> targets;
        if (context_.GetJumpTargets(j, &targets, true))
            at->second = std::move(targets);
    }
    return at->second;
}

// Refuses the rename when a jump enters it, when a line uses the register without naming it, or
// when the value is still needed under its old name at a jump's target or behind end.
bool RegisterScrambler::ValueStaysInRename(int g, int end, int reg) {
    if (EntersRename(g, end))
        return false;
    const auto neededAtLabel = [&](const std::string& target) {
        // Targets written with $ and labels that are not found count as needing the value, which
        // refuses the rename.
        const int landing = target.starts_with('$') ? -1 : context_.LabelIndex(target);
        if (landing < 0)
            return true;
        // A landing inside the renamed lines finds the value under its new name. Line g is not
        // among them: a jump back there asks whether the old register is read from the load on.
        if (landing > g && landing <= end)
            return false;
        return IsNeeded(landing, reg);
    };
    for (int i = g + 1; i <= end; ++i) {
        const Line& line = At(i);
        if (line.opcode == OpNone || line.opcode == OpPseudoXCALL)
            continue;
        const LineRegisters& registers = RegistersOf(i);
        const bool call = registers.call;
        if (!call) {
            // A use the rename cannot see: an implicit operand, a pair, a return value.
            const RegisterMask touched = registers.reads | registers.writes;
            if ((touched & RegisterBit(reg)) && !OperandNamesRegister(line.operand1, reg) &&
                !OperandNamesRegister(line.operand2, reg))
                return false;
        }
        if (HasJumpTarget(line) && neededAtLabel(line.operand3))
            return false;
        std::vector<std::string> targets;
        if (line.opcode == OpRJMP && !call) {
            // Without its list of targets, a switch jump could lead to a read of the old register,
            // so the rename is refused.
            if (!context_.GetJumpTargets(i, &targets, true))
                return false;
            for (const std::string& target : targets)
                if (neededAtLabel(target))
                    return false;
        }
    }
    // Behind the renamed lines: a call, a reload or the function's end leaves nothing to read.
    if (end >= Count() - 1)
        return true;
    const Line& last = At(end);
    // end > g matters because the line at g loads reg itself; without the test that load would
    // pass for a later reload that ends the value.
    if (end > g && (RegistersOf(end).call || RegistersOf(end).loaded == reg ||
                    (last.opcode == OpPseudoXCALL && !facts_.CallPreserves(end, reg))))
        return true;
    // The lines behind end keep the old name, so the question is asked of reg, not of the new
    // register.
    return !IsNeeded(end + 1, reg);
}

// Must have run before EntersRename, which finds switch jumps only through these two indexes.
void RegisterScrambler::IndexSwitchJumps() {
    switchJumpsByTarget_.clear();
    unknownSwitchJumps_.clear();
    for (int j : jumps_.registerJumps) {
        const std::optional<std::vector<std::string>>& targets = SwitchTargets(j);
        if (!targets) {
            unknownSwitchJumps_.push_back(j);
            continue;
        }
        for (const std::string& target : *targets)
            switchJumpsByTarget_[target].push_back(j);
    }
}

bool RegisterScrambler::EntersRename(int g, int end) {
    std::set<std::string> inside;
    // A label on g is left out, since a jump to it runs the load and gets the right value.
    for (int i = g + 1; i <= end; ++i)
        if (At(i).label)
            inside.insert(At(i).label->name);
    const auto entersFrom = [&](int j) {
        // Jumps within the renamed lines already carry the value in the new register.
        if (j >= g && j <= end)
            return false;
        const Line& line = At(j);
        if (HasJumpTarget(line) && inside.contains(line.operand3))
            return true;
        if (HasJumpTarget(line) && line.operand3.starts_with('$')) {
            // A $ target is resolved to its line instead of being looked up by name; a negative
            // result counts as entering.
            const int landing = context_.DollarTargetLine(j);
            if (landing < 0 || (landing > g && landing <= end))
                return true;
        }
        // A return through a register leaves the function and cannot land here; other register
        // jumps enter if a target is inside or their table is not known.
        if (line.opcode == OpRJMP && !facts_.IsRegisterReturn(j)) {
            const std::optional<std::vector<std::string>>& targets = SwitchTargets(j);
            if (!targets)
                return true;
            for (const std::string& target : *targets)
                if (inside.contains(target))
                    return true;
        }
        return false;
    };
    // Only the jumps the indexes name can enter.
    for (const std::string& name : inside)
        for (const auto* index : {&jumps_.byTarget, &switchJumpsByTarget_})
            if (const auto at = index->find(name); at != index->end())
                for (int j : at->second)
                    if (entersFrom(j))
                        return true;
    // These jumps have no label to be found by, so each is asked about for every rename.
    for (const std::vector<int>* group : {&jumps_.dollarJumps, &unknownSwitchJumps_})
        for (int j : *group)
            if (entersFrom(j))
                return true;
    return false;
}

// Line g is left out, because an address used by the load itself is read from the old value and
// keeps its register.
bool RegisterScrambler::AddressesThroughInRename(int g, int end, int reg) {
    for (int i = g + 1; i <= end; ++i)
        if (AddressesThrough(At(i), reg))
            return true;
    return false;
}

} // namespace qor
