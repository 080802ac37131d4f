// The choice of the scrambled load's register, and what the choice asks: which registers hold the
// value or the cell it is stored to, which register a later POP takes it into, whether a byte
// half of it is used, and whether a register is loaded with its value again later.
#include "optimiser/RegisterScrambler.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/PassContext.h"

#include <algorithm>

namespace qor {

int RegisterScrambler::ChooseTarget(int g, int reg, int offered, const std::string& source, const std::string& old,
                                    const TargetConflicts& conflicts, const RegisterFlags& popped,
                                    const RegisterTable& local) {
    const auto free = [&](int x) { return x >= 0 && x < 8 && !conflicts[static_cast<size_t>(x)]; };
    const auto sameClass = [reg](int x) { return SameRegisterClass(x, reg); };
    const auto isPopped = [&](int x) { return popped[static_cast<size_t>(x)] != 0; };
    const size_t r = static_cast<size_t>(reg);
    if (offered != NoRegister && free(offered) && sameClass(offered))
        return offered;
    if (const int p = PopTarget(g, reg); p != NoRegister && free(p))
        return p;
    // Asked again below of the same table: the answer stays.
    const int holder = HolderOf(reg, values_.EvalOperand(source), local, conflicts);
    if (holder != NoRegister && sameClass(holder) && !isPopped(holder))
        return holder;
    {
        const std::string alias = values_.EvalOperand(StoredAlias(g, reg));
        int q = HolderOf(reg, alias, values_.registers, conflicts);
        if (q == NoRegister)
            q = HolderOf(reg, alias, local, conflicts);
        if (q != NoRegister && sameClass(q) && !isPopped(q) && !reloadedLater_[r])
            return q;
    }
    if (!reloadedLater_[r] && local[r].empty() && !isPopped(reg))
        return reg;
    if (old.empty() && !isPopped(reg)) {
        if (local[r].empty())
            return reg;
        if (holder != NoRegister && sameClass(holder))
            return holder;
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
    const RegisterTable& working = values_.registers;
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

bool RegisterScrambler::ForgetsEverything(int index) {
    const Line& line = At(index);
    if (line.text.empty())
        return false;
    if (line.unknownInstruction)
        return true;
    return !line.label && (RegistersOf(index).call || RegisterUseOf(line.opcode).flow == FlowForm::Opaque);
}

namespace {

std::string ReloadKey(int reg, const std::string& text) {
    return static_cast<char>('0' + reg) + text;
}

} // namespace

void RegisterScrambler::NoteLastLoads() {
    lastLoad_.fill(-1);
    for (int i = 0; i < Count(); ++i)
        if (const int loaded = RegistersOf(i).loaded; loaded >= 0 && loaded < 8)
            lastLoad_[static_cast<size_t>(loaded)] = i;
}

RegisterScrambler::ForwardWalk::~ForwardWalk() {
    if (saved_) {
        values_.registers = std::move(saved_->registers);
        values_.stack = std::move(saved_->stack);
    }
}

void RegisterScrambler::ForwardWalk::Pass(int index, RegisterMask written, const Line& line, RegisterFacts& facts) {
    if (index < next_)
        return;
    loaded_ &= static_cast<RegisterMask>(~written);
    const bool fixed = line.opcode == OpLI || line.opcode == OpPseudoLWBPADI || line.opcode == OpPseudoLWBPSBI;
    if (const int reg = fixed && !SourceReadsTable(line) ? facts.LoadedRegister(index) : -1;
        reg >= 0 && written == RegisterBit(reg)) {
        unfollowed_ &= static_cast<RegisterMask>(~written);
        loaded_ |= written;
        loadLines_[static_cast<size_t>(reg)] = index;
        return;
    }
    unfollowed_ |= written;
}

void RegisterScrambler::ForwardWalk::Save() {
    if (!saved_)
        saved_.emplace(Saved{values_.registers, values_.stack});
}

const std::string& RegisterScrambler::SourceText(const Line& line) {
    return RegisterUseOf(line.opcode).load == LoadForm::Store ? line.operand1 : line.operand2;
}

bool RegisterScrambler::SourceReadsTable(const Line& line) {
    return SourceText(line).find_first_of("Rr?") != std::string::npos;
}

RegisterMask RegisterScrambler::NamedRegisters(const std::string& text) {
    RegisterMask named = 0;
    for (size_t at = 1; at < text.size(); ++at)
        if ((text[at - 1] == 'R' || text[at - 1] == 'r') && text[at] >= '0' && text[at] <= '7')
            named |= RegisterBit(text[at] - '0');
    return named;
}

std::string RegisterScrambler::LoadedValue(int index) {
    std::string source;
    facts_.LoadedRegister(index, &source);
    return values_.EvalOperand(source);
}

template <typename Read>
std::string RegisterScrambler::AsItStands(RegisterMask named, const ForwardWalk& walk, bool blank, const Read& read) {
    RegisterTable& registers = values_.registers;
    RegisterTable kept;
    for (size_t reg = 0; reg < kept.size(); ++reg) {
        const RegisterMask bit = RegisterBit(static_cast<int>(reg));
        if (!(named & bit))
            continue;
        kept[reg] = registers[reg];
        if (walk.Loaded() & bit)
            registers[reg] = walk.LoadedText(static_cast<int>(reg), facts_) + ":";
        else if (blank)
            registers[reg].clear();
    }
    std::string value = read();
    for (size_t reg = 0; reg < kept.size(); ++reg)
        if (named & RegisterBit(static_cast<int>(reg)))
            registers[reg] = std::move(kept[reg]);
    return value;
}

void RegisterScrambler::NoteReloadsAfterResets(int firstReset) {
    reloadsAfterReset_.clear();
    resetsNoted_ = true;
    // Only a load behind a reset is noted, and behind a reset the walk holds the same values
    // whatever it held before: the walk starts there. Where the load's register is followed alone
    // or with the others makes no difference but to the numbers of fresh unknowns (reading a
    // source changes only what the following of the line changes itself), so one walk serves all
    // registers, and it follows the lines only as far as a source that reads the table.
    const int last = std::min(*std::max_element(lastLoad_.begin(), lastLoad_.end()), Count() - 1);
    ForwardWalk walk(values_, firstReset);
    const auto step = [this](int i) {
        if (RegistersOf(i).loaded >= 0 && !facts_.FollowingEvaluatesSource(i)) {
            std::string source;
            facts_.LoadedRegister(i, &source);
        }
        context_.FollowLine(i, nullptr, 0);
    };
    int reset = firstReset;
    for (int i = firstReset + 1; i <= last; ++i) {
        const int x = RegistersOf(i).loaded;
        if (x >= 0 && x < 8) {
            std::string canonical;
            bool known = !SourceReadsTable(At(i));
            if (known) {
                canonical = LoadedValue(i);
            } else if (const RegisterMask named = NamedRegisters(SourceText(At(i)));
                       !(named & (walk.Unfollowed() | walk.Loaded()))) {
                // The registers the source reads hold what they held where the walk stands, or
                // fresh unknowns, with which the value is not noted either. Before the walk's
                // first line they hold nothing known: as behind the reset.
                canonical = AsItStands(named, walk, !walk.Started(), [&] { return LoadedValue(i); });
                known = !walk.Started() || canonical.empty() || canonical.find('?') != std::string::npos;
            }
            if (!known) {
                walk.FollowUpTo(i, step);
                canonical = LoadedValue(i);
                context_.FollowLine(i, nullptr, 0);
                walk.Followed(i);
            }
            if (!canonical.empty() && canonical.find('?') == std::string::npos)
                reloadsAfterReset_[ReloadKey(x, canonical)] = reset;
        }
        walk.Pass(i, RegistersOf(i).writes, At(i), facts_);
        if (ForgetsEverything(i))
            reset = i;
    }
}

bool RegisterScrambler::IsReloadedLater(int g, int x) {
    // Behind the last load of x nothing loads it again, and every reload noted behind a reset is a
    // load before that line.
    const int last = std::min(lastLoad_[static_cast<size_t>(x)], Count() - 1);
    if (last <= g)
        return false;
    const std::string value = values_.RegisterValue(x);
    std::string alias;
    int position = 0;
    if (!values_.NextRegisterAlias(x, alias, position))
        alias.clear();
    const auto loadedBehind = [&](int reset, const std::string& text) {
        if (text.empty())
            return false;
        const auto found = reloadsAfterReset_.find(ReloadKey(x, text));
        return found != reloadsAfterReset_.end() && found->second >= reset;
    };
    const auto same = [&](const std::string& canonical) {
        return !canonical.empty() && (canonical == value || canonical == alias);
    };
    // What the walk reads of the lines it follows, as the loads of x are read below: reading a
    // source can give an empty register a value.
    const auto step = [this, x](int i) {
        std::string source;
        const int loaded = RegistersOf(i).loaded;
        if (loaded >= 0 && (loaded == x || !facts_.FollowingEvaluatesSource(i)))
            facts_.LoadedRegister(i, &source);
        if (loaded == x)
            values_.EvalOperand(source);
        context_.FollowLine(i, nullptr, 0);
    };
    ForwardWalk walk(values_, g + 1);
    for (int i = g + 1; i <= last; ++i) {
        const LineRegisters& registers = RegistersOf(i);
        if (registers.loaded == x) {
            bool differs = false;
            if (!SourceReadsTable(At(i))) {
                if (same(LoadedValue(i)))
                    return true;
                differs = true;
            } else if (const RegisterMask named = NamedRegisters(SourceText(At(i))); !(named & walk.Unfollowed())) {
                // The registers the source reads hold what they held where the walk stands, or
                // fresh unknowns, which no value of the table equals: only a match needs the walk.
                differs = !same(AsItStands(named, walk, false, [&] { return LoadedValue(i); }));
            }
            if (!differs) {
                walk.FollowUpTo(i, step);
                if (same(LoadedValue(i)))
                    return true;
                context_.FollowLine(i, nullptr, 0);
                walk.Followed(i);
            }
        }
        // Noted for a later load whose source reads the table. Looking first for the last such
        // load would cost a scan back from the last load of x at every question, also at those
        // answered by the first load met.
        walk.Pass(i, registers.writes, At(i), facts_);
        if (resetsUsable_ && i >= regionEnd_ && ForgetsEverything(i)) {
            // Asked first at the first reset behind the region that walks reach; the lines from
            // there on are as they were before any rename, and later questions are asked behind it.
            if (!resetsNoted_)
                NoteReloadsAfterResets(i);
            return loadedBehind(i, value) || loadedBehind(i, alias);
        }
    }
    return false;
}

bool RegisterScrambler::ChangesOnlyWhatItWrites(int index) {
    const Line& line = At(index);
    if (line.label || line.opcode == OpLCALL || line.opcode == OpPseudoXCALL || line.operand1 == "BP")
        return false;
    if (IsJumpOpcode(line.opcode) && (line.operand3.starts_with('$') || line.operand3.starts_with('X')))
        return false;
    if ((line.opcode == OpSTW && line.operand2.starts_with("DP0")) || (line.opcode == OpPOP && line.operand1 == "DP0"))
        return false;
    return line.operand1.find("++") == std::string::npos && line.operand2.find("++") == std::string::npos;
}

std::string RegisterScrambler::StoredAlias(int g, int reg) {
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (const LineRegisters& registers = RegistersOf(i); registers.call || registers.loaded == reg)
            break;
        const bool store = line.opcode == OpSTX || line.opcode == OpPseudoSTX || line.opcode == OpSTXS;
        if (!store || IsByteRegister(line.operand1) || OperandRegister(line.operand1) != reg)
            continue;
        const std::string address = MemoryAddressText(line.operand2);
        if (address.find_first_of("Rr?") == std::string::npos)
            return values_.EvalOperand(address);
        // Where every line passed changes only what it writes (and without "$" jumps no line but
        // a label's joins a jump), the registers the address names hold what they held at the
        // start, or what an LI passed gave them.
        ForwardWalk walk(values_, g + 1);
        bool quiet = jumps_.dollarJumps.empty();
        for (int k = g + 1; k < i && quiet; ++k) {
            quiet = ChangesOnlyWhatItWrites(k);
            walk.Pass(k, RegistersOf(k).writes, At(k), facts_);
        }
        if (const RegisterMask named = NamedRegisters(address); quiet && !(named & walk.Unfollowed()))
            return AsItStands(named, walk, false, [&] { return values_.EvalOperand(address); });
        walk.FollowUpTo(i, [this](int k) { context_.FollowLine(k, nullptr, 0); });
        return values_.EvalOperand(address);
    }
    return {};
}

int RegisterScrambler::HolderOf(int reg, const std::string& wanted, const RegisterTable& table,
                                const TargetConflicts& excluded) {
    if (wanted.empty())
        return NoRegister;
    int remembered = NoRegister;
    for (int x = 0; x < 8; ++x) {
        const std::string& entry = table[static_cast<size_t>(x)];
        if (entry.empty())
            continue;
        // Whether a register is excluded may take a walk of the function: it is asked only of a
        // register that would otherwise decide the answer.
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            if (excluded[static_cast<size_t>(x)])
                continue;
            return NoRegister;
        }
        bool holds = entry.compare(0, colon, wanted) == 0 && colon == wanted.size();
        for (size_t at = colon + 1; !holds && at < entry.size();) {
            const size_t semicolon = entry.find(';', at);
            if (semicolon == std::string::npos)
                break;
            holds = entry.compare(at, semicolon - at, wanted) == 0 && semicolon - at == wanted.size();
            at = semicolon + 1;
        }
        if (!holds || excluded[static_cast<size_t>(x)])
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
        if (RegistersOf(i).call || line.opcode == OpLCALL || HasJumpTarget(line))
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
    const char name[] = {'R', static_cast<char>('0' + reg), '\0'};
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        const LineRegisters& registers = RegistersOf(i);
        if (registers.call || (line.opcode == OpPseudoXCALL && !facts_.CallPreserves(i, reg)))
            return false;
        if (registers.loaded == reg)
            return false;
        // The line's text names a byte half of it anywhere ("R4H", "R4L").
        const std::string& text = line.text;
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
            if (at + 2 < text.size() && (text[at + 2] == 'H' || text[at + 2] == 'L'))
                return true;
    }
    return false;
}

} // namespace qor
