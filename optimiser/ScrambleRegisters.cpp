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
#include "optimiser/COptim.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace qor {

namespace {

constexpr int NoRegister = 8;

using RegisterFlags = std::array<int, 8>;

bool NamesRegister(const std::string& operand, int reg) {
    const std::string name = RegisterName(reg);
    return RenameInOperand(operand, name, "#") != operand;
}

// The line uses the register as an address: only R1-R3 may do that.
bool AddressesThrough(const Line& line, int reg) {
    if (IndexRegister(line.operand2) == reg || PostIncrementRegister(line.operand1) == reg)
        return true;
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

// The pass's walk over one function; the helpers carry the names the register tables and the
// conflict rules are known by.
class RegisterScrambler {
public:
    explicit RegisterScrambler(COptim& optim) : o_(optim), lines_(optim.current->lines) {}

    bool Run();

private:
    int Count() const { return static_cast<int>(lines_.size()); }
    Line& At(int index) { return lines_[static_cast<size_t>(index)]; }
    // An XCALL, an XRCALL or the return through a register: the region's values end here.
    bool IsCall(int index) {
        const Line& line = At(index);
        return line.opcode == OpXCALL || line.opcode == OpXRCALL || o_.facts.IsRegisterReturn(index);
    }
    bool HasJumpTarget(const Line& line) const { return IsJumpOpcode(line.opcode) && !line.operand3.empty(); }

    void ScrambleRegion(int first, int end, const RegisterFlags& pinned, RegisterTable& local);
    void ForgetAcrossCall(int g, int first, int end, RegisterTable& table);
    // After such a line the walk of IsReloadedLater holds the same values whatever it held before
    // (fresh unknowns aside, which nothing loaded later can equal).
    bool ForgetsEverything(int index);
    void NoteReloadsAfterResets();
    bool IsReloadedLater(int g, int x);
    int RenameConflicts(int g, int reg, RegisterFlags& conflicts);
    // The last line RenameRegister changes (inclusive).
    int RenameEnd(int g, int stop, int reg);
    void RenameRegister(int g, int stop, int from, int to);
    std::string StoredAlias(int g, int reg);
    int RegisterHoldingValue(int reg, const std::string& value, const RegisterTable& table,
                             const RegisterFlags& excluded);
    int PopTarget(int g, int reg);
    bool ByteHalvesUsed(int g, int reg);
    // The preferred target, first rule that applies: the register offered by the simulation, the
    // one a later POP takes the value into, holders of the value or of the cell it is stored to,
    // the register itself, the round robin, an empty one; NoRegister for none.
    int ChooseTarget(int g, int reg, int offered, const std::string& source, const std::string& old,
                     const RegisterFlags& conflicts, const RegisterFlags& popped, const RegisterTable& local);
    // Every read of the value loaded at g lies within the lines the rename changes, and those lines
    // name the register wherever they use it.
    bool ValueStaysInRename(int g, int stop, int reg);
    bool AddressesThroughInRename(int g, int stop, int reg);

    COptim& o_;
    std::vector<Line>& lines_;
    // What IsReloadedLater finds behind a line that forgets everything, worked out once before any
    // line is renamed: by register and the text its load reads, the last such line after which
    // it is loaded. A walk may take it from there on only where no rename has reached yet, from
    // the end of the region being scrambled on.
    std::unordered_map<std::string, int> reloadsAfterReset_;
    // The targets of each switch jump asked about, by its line (an empty optional: its table is
    // not known); worked out once for the lines as they are counted, since renaming registers
    // changes neither a switch jump nor the load of its table.
    const std::optional<std::vector<std::string>>& SwitchTargets(int j);
    std::unordered_map<int, std::optional<std::vector<std::string>>> switchTargets_;
    int switchTargetsFor_ = -1;
    bool resetsUsable_ = false;
    int regionEnd_ = 0;
    RegisterFlags reloadedLater_{};
    RegisterFlags taken_{};
    bool changed_ = false;
};

bool RegisterScrambler::Run() {
    // Renaming never changes where a jump goes.
    const JumpLandingScope landings(o_);
    NoteReloadsAfterResets();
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
        if (const int kind = o_.facts.PairKind(i); kind == 1 || kind == 2) {
            int r1 = -1;
            int r2 = -1;
            o_.facts.ReadRegisters(i, r1, r2, false);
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
        const int region = o_.RegionOfLine(i);
        if (region >= 0 && static_cast<size_t>(region) < o_.current->regions.size()) {
            const Region& record = o_.current->regions[static_cast<size_t>(region)];
            for (int reg = 0; reg < 8; ++reg)
                if (record.used[static_cast<size_t>(reg)] || (reg == 3 && record.lxsRewrite))
                    pin(reg);
        }
        ScrambleRegion(previousEnd, i, pinned, local);
        pinned.fill(0);
        previousEnd = i;
    }
    if (changed_)
        o_.current->modified = true;
    return changed_;
}

void RegisterScrambler::ScrambleRegion(int first, int end, const RegisterFlags& pinned, RegisterTable& local) {
    RegisterTable& working = o_.values.registers;
    o_.values.ClearRegisterValues();
    o_.values.stack.clear();
    regionEnd_ = end;
    reloadedLater_.fill(0);
    taken_.fill(0);
    for (int g = first; g < end; ++g) {
        Line& line = At(g);
        if (IsCall(g)) {
            o_.values.ClearAliases();
            ForgetAcrossCall(g, first, end, local);
            continue;
        }
        if (line.opcode == OpPseudoXCALL)
            ForgetAcrossCall(g, first, end, local);
        if (line.opcode == OpSJMP)
            for (std::string& entry : local)
                if (const size_t colon = entry.find(':'); colon != std::string::npos && !entry.starts_with('_'))
                    entry = o_.values.NewUnknownValue(true) + entry.substr(colon + 1);
        std::string source;
        const int reg = o_.facts.LoadedRegister(g, &source);
        if (reg < 0) {
            int a = -1;
            int b = -1;
            o_.facts.ReadRegisters(g, a, b, false);
            o_.FollowLine(g, nullptr, 1);
            const int kind = o_.facts.PairKind(g);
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
            continue;
        }
        if (line.isProtected)
            continue;

        RegisterFlags popped{};
        o_.CollectPoppedRegisters(g, popped);
        const std::string operand2 = line.operand2;
        // LI R1,_buf+4 is followed and compared as LI R1,_buf.
        if (reg >= 1 && reg <= 3 && line.opcode == OpLI && operand2.starts_with('_'))
            if (const size_t plus = operand2.find('+'); plus != std::string::npos) {
                line.operand2 = operand2.substr(0, plus);
                source = line.operand2;
            }
        const size_t r = static_cast<size_t>(reg);
        const std::string old = working[r];
        int offered = o_.FollowLine(g, nullptr, 1);
        const std::string loaded = working[r];
        working[r] = old;
        if (reg >= 4 && line.opcode == OpPseudoLWBPADI)
            offered = reg;
        if (offered == NoRegister) {
            working[r] = loaded;
            line.operand2 = operand2;
            reloadedLater_[r] = IsReloadedLater(g, reg) ? 1 : 0;
            continue;
        }
        RegisterFlags conflicts{};
        const int stop = RenameConflicts(g, reg, conflicts);
        for (size_t n = 0; n < 8; ++n)
            conflicts[n] |= pinned[n];
        if (!conflicts[r] && !ValueStaysInRename(g, stop, reg))
            conflicts[r] = 1;
        if (conflicts[r]) {
            working[r] = local[r] = loaded;
            line.operand2 = operand2;
            continue;
        }
        // A register whose value is read later cannot take another.
        for (int x = 0; x < 8; ++x)
            if (x != reg && !conflicts[static_cast<size_t>(x)] && o_.IsRegisterNeeded(g + 1, x, false))
                conflicts[static_cast<size_t>(x)] = 1;
        int target = ChooseTarget(g, reg, offered == -1 ? NoRegister : offered, source, old, conflicts, popped, local);
        if (target >= 0 && target <= 3 && ByteHalvesUsed(g, reg))
            target = NoRegister;
        if ((target == 0 || target > 3) && target != NoRegister && target != reg &&
            AddressesThroughInRename(g, stop, reg))
            target = NoRegister;
        line.operand2 = operand2;
        if (target == NoRegister || target == reg) {
            working[r] = loaded;
        } else {
            working[static_cast<size_t>(target)] = loaded;
            working[r] = old;
            RenameRegister(g, stop, reg, target);
            changed_ = true;
        }
        const int x = target == NoRegister ? reg : target;
        const size_t xs = static_cast<size_t>(x);
        reloadedLater_[xs] = IsReloadedLater(g, x) ? 1 : 0;
        if (!taken_[xs]) {
            local[xs] = working[xs];
            taken_[xs] = 1;
        }
    }
}

int RegisterScrambler::ChooseTarget(int g, int reg, int offered, const std::string& source, const std::string& old,
                                    const RegisterFlags& conflicts, const RegisterFlags& popped,
                                    const RegisterTable& local) {
    const auto free = [&](int x) { return x >= 0 && x < 8 && !conflicts[static_cast<size_t>(x)]; };
    const auto sameClass = [reg](int x) { return SameRegisterClass(x, reg); };
    const auto isPopped = [&](int x) { return popped[static_cast<size_t>(x)] != 0; };
    const size_t r = static_cast<size_t>(reg);
    if (offered != NoRegister && free(offered) && sameClass(offered))
        return offered;
    if (const int p = PopTarget(g, reg); p != NoRegister && free(p))
        return p;
    if (const int q = RegisterHoldingValue(reg, source, local, conflicts);
        q != NoRegister && sameClass(q) && !isPopped(q))
        return q;
    {
        const std::string alias = StoredAlias(g, reg);
        int q = RegisterHoldingValue(reg, alias, o_.values.registers, conflicts);
        if (q == NoRegister)
            q = RegisterHoldingValue(reg, alias, local, conflicts);
        if (q != NoRegister && sameClass(q) && !isPopped(q) && !reloadedLater_[r])
            return q;
    }
    if (!reloadedLater_[r] && local[r].empty() && !isPopped(reg))
        return reg;
    if (old.empty() && !isPopped(reg)) {
        if (local[r].empty())
            return reg;
        if (const int q = RegisterHoldingValue(reg, source, local, conflicts); q != NoRegister && sameClass(q))
            return q;
    }
    static constexpr int IndexCycle[] = {1, 2, 3};
    static constexpr int DataCycle[] = {7, 6, 5, 4, 0};
    const bool index = reg >= 1 && reg <= 3;
    const int* cycle = index ? IndexCycle : DataCycle;
    const int length = index ? 3 : 5;
    const int from = static_cast<int>(std::find(cycle, cycle + length, reg) - cycle);
    for (int step = 1; step < length; ++step) {
        const int c = cycle[(from + step) % length];
        const size_t cs = static_cast<size_t>(c);
        if (free(c) && !reloadedLater_[cs] && !isPopped(c) && local[cs].empty())
            return c;
    }
    const RegisterTable& working = o_.values.registers;
    const auto emptyOrUnknown = [&](int c) {
        const std::string& entry = working[static_cast<size_t>(c)];
        return entry.empty() || entry.starts_with('?');
    };
    const int low = reg <= 3 ? 1 : 4;
    const int high = reg <= 3 ? 3 : 7;
    for (int c = low; c <= high; ++c)
        if (free(c) && emptyOrUnknown(c))
            return c;
    if (!index)
        for (int c = 0; c < 8; ++c)
            if (free(c) && working[static_cast<size_t>(c)].empty())
                return c;
    return NoRegister;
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
        if (At(g).opcode != OpPseudoXCALL || !o_.facts.CallPreserves(g, reg))
            table[static_cast<size_t>(reg)].clear();
}

bool RegisterScrambler::ForgetsEverything(int index) {
    const Line& line = At(index);
    if (line.text.empty())
        return false;
    if (line.unknownInstruction)
        return true;
    return !line.label && (IsCall(index) || RegisterUseOf(line.opcode).flow == FlowForm::Opaque);
}

namespace {

std::string ReloadKey(int reg, const std::string& text) {
    return static_cast<char>('0' + reg) + text;
}

} // namespace

void RegisterScrambler::NoteReloadsAfterResets() {
    reloadsAfterReset_.clear();
    // A line that names a "?" could bring back an unknown of the walk that is not its own.
    resetsUsable_ = std::none_of(lines_.begin(), lines_.end(),
                                 [](const Line& line) { return line.text.find('?') != std::string::npos; });
    if (!resetsUsable_)
        return;
    const RegisterTable saved = o_.values.registers;
    const std::vector<std::string> savedStack = o_.values.stack;
    // One walk per register, each reading the sources of that register's loads only, as the walk
    // of IsReloadedLater does (reading a source can give an empty register a value).
    for (int x = 0; x < 8; ++x) {
        int reset = -1;
        for (int i = 0; i < Count(); ++i) {
            std::string source;
            if (o_.facts.LoadedRegister(i, &source) == x) {
                const std::string canonical = o_.values.EvalOperand(source);
                if (reset >= 0 && !canonical.empty() && canonical.find('?') == std::string::npos)
                    reloadsAfterReset_[ReloadKey(x, canonical)] = reset;
            }
            o_.FollowLine(i, nullptr, 0);
            if (ForgetsEverything(i))
                reset = i;
        }
    }
    o_.values.registers = saved;
    o_.values.stack = savedStack;
}

bool RegisterScrambler::IsReloadedLater(int g, int x) {
    const RegisterTable saved = o_.values.registers;
    const std::vector<std::string> savedStack = o_.values.stack;
    const std::string value = o_.values.RegisterValue(x);
    std::string alias;
    int position = 0;
    if (!o_.values.NextRegisterAlias(x, alias, position))
        alias.clear();
    const auto loadedBehind = [&](int reset, const std::string& text) {
        if (text.empty())
            return false;
        const auto found = reloadsAfterReset_.find(ReloadKey(x, text));
        return found != reloadsAfterReset_.end() && found->second >= reset;
    };
    bool reloaded = false;
    for (int i = g + 1; i < Count() && !reloaded; ++i) {
        std::string source;
        if (o_.facts.LoadedRegister(i, &source) == x) {
            const std::string canonical = o_.values.EvalOperand(source);
            reloaded = !canonical.empty() && (canonical == value || canonical == alias);
        }
        o_.FollowLine(i, nullptr, 0);
        if (!reloaded && resetsUsable_ && i >= regionEnd_ && ForgetsEverything(i)) {
            reloaded = loadedBehind(i, value) || loadedBehind(i, alias);
            break;
        }
    }
    o_.values.registers = saved;
    o_.values.stack = savedStack;
    return reloaded;
}

int RegisterScrambler::RenameConflicts(int g, int reg, RegisterFlags& conflicts) {
    conflicts.fill(0);
    const auto mark = [&conflicts](int x) {
        if (x >= 0 && x <= 7)
            conflicts[static_cast<size_t>(x)] = 1;
    };
    int last = g;
    int stop = Count();
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (IsCall(i)) {
            if (o_.facts.ReadsRegister(i, reg, false))
                last = i;
            stop = i;
            break;
        }
        if (StartsRegion(line)) {
            stop = i;
            break;
        }
        if (o_.facts.LoadsRegister(i, reg)) {
            // A reload that reads the old value still needs it up to here.
            if (o_.facts.ReadsRegister(i, reg, true))
                last = i;
            stop = i;
            break;
        }
        if (o_.facts.ReadsRegister(i, reg, false) || o_.facts.NamesRegisterPart(i, reg) || o_.facts.CallReads(i, reg))
            last = i;
        if (line.opcode == OpPseudoXCALL && !o_.facts.CallPreserves(i, reg)) {
            stop = i;
            break;
        }
    }

    RegisterFlags dead{};
    for (int i = g; i < Count(); ++i) {
        const Line& line = At(i);
        if (i > g && StartsRegion(line))
            break;
        const RegisterMask sources = o_.facts.ReadRegisterMask(i, true);
        for (int x = 0; x < 8; ++x)
            if (x != reg && (sources & RegisterBit(x)) && !dead[static_cast<size_t>(x)])
                mark(x);
        const int loaded = o_.facts.LoadedRegister(i);
        if (loaded >= 0 && loaded != reg) {
            if (i <= last)
                mark(loaded);
            else
                dead[static_cast<size_t>(loaded)] = 1;
        }
        // Whatever else the line changes while the value lives would overwrite it.
        if (i > g && i <= last) {
            const RegisterMask written = o_.facts.WrittenRegisterMask(i);
            for (int x = 0; x < 8; ++x)
                if (x != reg && (written & RegisterBit(x)))
                    mark(x);
        }
        if (IsCall(i))
            break;
        if (line.opcode == OpPseudoXCALL) {
            for (int x = 0; x < 8; ++x)
                if (o_.facts.CallReads(i, x) && !dead[static_cast<size_t>(x)])
                    mark(x);
            if (i > last)
                for (int x = 0; x < 8; ++x)
                    if (!o_.facts.CallPreserves(i, x))
                        dead[static_cast<size_t>(x)] = 1;
        }
    }
    return stop;
}

int RegisterScrambler::RenameEnd(int g, int stop, int reg) {
    const int limit = std::min(stop, Count() - 1);
    for (int i = g + 1; i <= limit; ++i) {
        if (StartsRegion(At(i)))
            return i - 1;
        if (IsCall(i) || o_.facts.LoadsRegister(i, reg))
            return i;
    }
    return limit;
}

void RegisterScrambler::RenameRegister(int g, int stop, int from, int to) {
    const std::string fromName = RegisterName(from);
    const std::string toName = RegisterName(to);
    const int end = RenameEnd(g, stop, from);
    for (int i = g; i <= end; ++i) {
        Line& line = At(i);
        if (line.opcode == OpNone || line.opcode == OpPseudoXCALL)
            continue;
        const bool store = line.opcode == OpSTW;
        if (IsCall(i)) {
            if (line.opcode == OpRJMP || line.opcode == OpXRCALL)
                line.operand1 = RenameInOperand(line.operand1, fromName, toName);
        } else if (i == g) {
            // The loaded register only: what the load reads is the value from before.
            std::string& destination = store ? line.operand2 : line.operand1;
            destination = RenameInOperand(destination, fromName, toName);
        } else if (o_.facts.LoadsRegister(i, from)) {
            // The reload keeps its register and reads the renamed value.
            std::string& read = store ? line.operand1 : line.operand2;
            read = RenameInOperand(read, fromName, toName);
        } else {
            line.operand1 = RenameInOperand(line.operand1, fromName, toName);
            line.operand2 = RenameInOperand(line.operand2, fromName, toName);
        }
        o_.RebuildLine(line);
    }
}

const std::optional<std::vector<std::string>>& RegisterScrambler::SwitchTargets(int j) {
    if (switchTargetsFor_ != Count()) {
        switchTargets_.clear();
        switchTargetsFor_ = Count();
    }
    auto [at, added] = switchTargets_.try_emplace(j);
    if (added) {
        std::vector<std::string> targets;
        if (o_.GetJumpTargets(j, &targets, true))
            at->second = std::move(targets);
    }
    return at->second;
}

bool RegisterScrambler::ValueStaysInRename(int g, int stop, int reg) {
    const int end = RenameEnd(g, stop, reg);
    // Jumps into the renamed lines from elsewhere would bring another value.
    std::set<std::string> inside;
    for (int i = g + 1; i <= end; ++i)
        if (At(i).label)
            inside.insert(At(i).label->name);
    const auto entersFrom = [&](int j) {
        if (j >= g && j <= end)
            return false;
        const Line& line = At(j);
        if (HasJumpTarget(line) && inside.contains(line.operand3))
            return true;
        if (HasJumpTarget(line) && line.operand3.starts_with('$')) {
            const int landing = o_.DollarTargetLine(j);
            if (landing < 0 || (landing > g && landing <= end))
                return true;
        }
        if (line.opcode == OpRJMP && !o_.facts.IsRegisterReturn(j)) {
            const std::optional<std::vector<std::string>>& targets = SwitchTargets(j);
            if (!targets)
                return true;
            for (const std::string& target : *targets)
                if (inside.contains(target))
                    return true;
        }
        return false;
    };
    if (const JumpLandings* landings = o_.CurrentJumpLandings()) {
        // Only the jumps the index names can enter.
        for (const std::string& name : inside)
            if (const auto at = landings->byTarget.find(name); at != landings->byTarget.end())
                for (int j : at->second)
                    if (entersFrom(j))
                        return false;
        for (const std::vector<int>* group : {&landings->dollarJumps, &landings->registerJumps})
            for (int j : *group)
                if (entersFrom(j))
                    return false;
    } else {
        for (int j = 0; j < Count(); ++j)
            if (entersFrom(j))
                return false;
    }
    const auto neededAtLabel = [&](const std::string& target) {
        int region = 0;
        const int landing = target.starts_with('$') ? -1 : o_.LabelLine(target, region);
        if (landing < 0)
            return true;
        if (landing > g && landing <= end)
            return false;
        return o_.IsRegisterNeeded(landing, reg, false);
    };
    for (int i = g + 1; i <= end; ++i) {
        const Line& line = At(i);
        if (line.opcode == OpNone || line.opcode == OpPseudoXCALL)
            continue;
        const bool call = IsCall(i);
        if (!call) {
            // A use the rename cannot see: an implicit operand, a pair, a return value.
            const RegisterMask touched = o_.facts.ReadRegisterMask(i, false) | o_.facts.WrittenRegisterMask(i);
            const bool named = NamesRegister(line.operand1, reg) || NamesRegister(line.operand2, reg);
            if ((touched & RegisterBit(reg)) && !named)
                return false;
        }
        if (HasJumpTarget(line) && neededAtLabel(line.operand3))
            return false;
        std::vector<std::string> targets;
        if (line.opcode == OpRJMP && !call) {
            if (!o_.GetJumpTargets(i, &targets, true))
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
    if (end > g && (IsCall(end) || o_.facts.LoadsRegister(end, reg) ||
                    (last.opcode == OpPseudoXCALL && !o_.facts.CallPreserves(end, reg))))
        return true;
    return !o_.IsRegisterNeeded(end + 1, reg, false);
}

bool RegisterScrambler::AddressesThroughInRename(int g, int stop, int reg) {
    const int end = RenameEnd(g, stop, reg);
    for (int i = g + 1; i <= end; ++i)
        if (AddressesThrough(At(i), reg))
            return true;
    return false;
}

std::string RegisterScrambler::StoredAlias(int g, int reg) {
    const RegisterTable saved = o_.values.registers;
    const std::vector<std::string> savedStack = o_.values.stack;
    std::string alias;
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (IsCall(i) || o_.facts.LoadsRegister(i, reg))
            break;
        const bool store = line.opcode == OpSTX || line.opcode == OpPseudoSTX || line.opcode == OpSTXS;
        if (store && !IsByteRegister(line.operand1) && OperandRegister(line.operand1) == reg) {
            alias = o_.values.EvalOperand(MemoryAddressText(line.operand2));
            break;
        }
        o_.FollowLine(i, nullptr, 0);
    }
    o_.values.registers = saved;
    o_.values.stack = savedStack;
    return alias;
}

int RegisterScrambler::RegisterHoldingValue(int reg, const std::string& value, const RegisterTable& table,
                                            const RegisterFlags& excluded) {
    const std::string wanted = o_.values.EvalOperand(value);
    if (wanted.empty())
        return NoRegister;
    int remembered = NoRegister;
    for (int x = 0; x < 8; ++x) {
        const std::string& entry = table[static_cast<size_t>(x)];
        if (entry.empty() || excluded[static_cast<size_t>(x)])
            continue;
        const size_t colon = entry.find(':');
        if (colon == std::string::npos)
            return NoRegister;
        bool holds = entry.compare(0, colon, wanted) == 0 && colon == wanted.size();
        for (size_t at = colon + 1; !holds && at < entry.size();) {
            const size_t semicolon = entry.find(';', at);
            if (semicolon == std::string::npos)
                break;
            holds = entry.compare(at, semicolon - at, wanted) == 0 && semicolon - at == wanted.size();
            at = semicolon + 1;
        }
        if (!holds)
            continue;
        if (SameRegisterClass(x, reg))
            return x;
        remembered = x;
    }
    return remembered;
}

int RegisterScrambler::PopTarget(int g, int reg) {
    int pushes = 0;
    bool opened = false;
    for (int i = g; i < Count(); ++i) {
        const Line& line = At(i);
        if (IsCall(i) || line.opcode == OpLCALL || HasJumpTarget(line))
            return NoRegister;
        if (line.opcode == OpPUSH) {
            if (opened)
                ++pushes;
            else if (!IsByteRegister(line.operand1) && OperandRegister(line.operand1) == reg) {
                opened = true;
                pushes = 1;
            }
        } else if (line.opcode == OpPOP) {
            if (pushes == 0)
                return NoRegister;
            if (--pushes == 0) {
                const int popped = OperandRegister(line.operand1);
                return popped >= 0 && !IsByteRegister(line.operand1) ? popped : NoRegister;
            }
        }
    }
    return NoRegister;
}

bool RegisterScrambler::ByteHalvesUsed(int g, int reg) {
    const std::string name = RegisterName(reg);
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (IsCall(i) || (line.opcode == OpPseudoXCALL && !o_.facts.CallPreserves(i, reg)) ||
            o_.facts.LoadsRegister(i, reg))
            return false;
        if (line.text.find(name + "H") != std::string::npos || line.text.find(name + "L") != std::string::npos)
            return true;
    }
    return false;
}

bool COptim::ScrambleRegisters() {
    if (!current || current->lines.empty())
        return false;
    return RegisterScrambler(*this).Run();
}

} // namespace qor
