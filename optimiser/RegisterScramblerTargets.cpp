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
    if (const int q = RegisterHoldingValue(reg, source, local, conflicts);
        q != NoRegister && sameClass(q) && !isPopped(q))
        return q;
    {
        const std::string alias = StoredAlias(g, reg);
        int q = RegisterHoldingValue(reg, alias, values_.registers, conflicts);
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
    return !line.label && (IsCall(index) || RegisterUseOf(line.opcode).flow == FlowForm::Opaque);
}

namespace {

std::string ReloadKey(int reg, const std::string& text) {
    return static_cast<char>('0' + reg) + text;
}

} // namespace

void RegisterScrambler::NoteLastLoads() {
    lastLoad_.fill(-1);
    for (int i = 0; i < Count(); ++i)
        if (const int loaded = facts_.LoadedRegister(i); loaded >= 0 && loaded < 8)
            lastLoad_[static_cast<size_t>(loaded)] = i;
}

void RegisterScrambler::NoteReloadsAfterResets() {
    reloadsAfterReset_.clear();
    // A line that names a "?" could bring back an unknown of the walk that is not its own.
    resetsUsable_ = std::none_of(lines_.begin(), lines_.end(),
                                 [](const Line& line) { return line.text.find('?') != std::string::npos; });
    if (!resetsUsable_)
        return;
    // Only a load behind a reset is noted: a register that no line loads after the first reset
    // needs no walk, and a walk ends at the register's last load.
    int firstReset = -1;
    for (int i = 0; i < Count() && firstReset < 0; ++i)
        if (ForgetsEverything(i))
            firstReset = i;
    if (firstReset < 0)
        return;
    const RegisterTable saved = values_.registers;
    const std::vector<std::string> savedStack = values_.stack;
    // One walk per register, each reading the sources of that register's loads only, as the walk
    // of IsReloadedLater does (reading a source can give an empty register a value).
    for (int x = 0; x < 8; ++x) {
        int reset = -1;
        const int last = lastLoad_[static_cast<size_t>(x)];
        if (last <= firstReset)
            continue;
        for (int i = 0; i <= last && i < Count(); ++i) {
            std::string source;
            const int loaded = facts_.LoadedRegister(i);
            if (loaded >= 0 && (loaded == x || !facts_.FollowingEvaluatesSource(i)))
                facts_.LoadedRegister(i, &source);
            if (loaded == x) {
                const std::string canonical = values_.EvalOperand(source);
                if (reset >= 0 && !canonical.empty() && canonical.find('?') == std::string::npos)
                    reloadsAfterReset_[ReloadKey(x, canonical)] = reset;
            }
            context_.FollowLine(i, nullptr, 0);
            if (ForgetsEverything(i))
                reset = i;
        }
    }
    values_.registers = saved;
    values_.stack = savedStack;
}

bool RegisterScrambler::IsReloadedLater(int g, int x) {
    const RegisterTable saved = values_.registers;
    const std::vector<std::string> savedStack = values_.stack;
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
    // Behind the last load of x nothing loads it again, and every reload noted behind a reset is a
    // load before that line.
    const int last = std::min(lastLoad_[static_cast<size_t>(x)], Count() - 1);
    bool reloaded = false;
    for (int i = g + 1; i <= last && !reloaded; ++i) {
        std::string source;
        const int loaded = facts_.LoadedRegister(i);
        if (loaded >= 0 && (loaded == x || !facts_.FollowingEvaluatesSource(i)))
            facts_.LoadedRegister(i, &source);
        if (loaded == x) {
            const std::string canonical = values_.EvalOperand(source);
            reloaded = !canonical.empty() && (canonical == value || canonical == alias);
        }
        context_.FollowLine(i, nullptr, 0);
        if (!reloaded && resetsUsable_ && i >= regionEnd_ && ForgetsEverything(i)) {
            reloaded = loadedBehind(i, value) || loadedBehind(i, alias);
            break;
        }
    }
    values_.registers = saved;
    values_.stack = savedStack;
    return reloaded;
}

std::string RegisterScrambler::StoredAlias(int g, int reg) {
    const RegisterTable saved = values_.registers;
    const std::vector<std::string> savedStack = values_.stack;
    std::string alias;
    for (int i = g + 1; i < Count(); ++i) {
        const Line& line = At(i);
        if (IsCall(i) || facts_.LoadsRegister(i, reg))
            break;
        const bool store = line.opcode == OpSTX || line.opcode == OpPseudoSTX || line.opcode == OpSTXS;
        if (store && !IsByteRegister(line.operand1) && OperandRegister(line.operand1) == reg) {
            alias = values_.EvalOperand(MemoryAddressText(line.operand2));
            break;
        }
        context_.FollowLine(i, nullptr, 0);
    }
    values_.registers = saved;
    values_.stack = savedStack;
    return alias;
}

int RegisterScrambler::RegisterHoldingValue(int reg, const std::string& value, const RegisterTable& table,
                                            const TargetConflicts& excluded) {
    const std::string wanted = values_.EvalOperand(value);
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
        if (IsCall(i) || (line.opcode == OpPseudoXCALL && !facts_.CallPreserves(i, reg)) ||
            facts_.LoadsRegister(i, reg))
            return false;
        if (line.text.find(name + "H") != std::string::npos || line.text.find(name + "L") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace qor
