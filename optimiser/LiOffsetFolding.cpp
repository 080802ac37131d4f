// The compiler loads the address of a static object plus a constant into R1-R3 and accesses
// memory through it ("LI R1,_table+4" then "LX R0,DP0+R1"). The constant moves into the
// displacement of the accesses (at most 15), so several accesses to one object share one address
// load and a repeated load of the same address goes. An LI is rewritten only when every use of
// its register before the next write is the index of such an access and nothing behind the
// stretch reads the register, so the address without its offset is seen nowhere else.
#include "optimiser/LiOffsetFolding.h"

#include "common/Numbers.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <algorithm>

namespace qor {

namespace {

constexpr int32_t MaxDisplacement = 15;

bool IsIndexedAccess(const Line& line) {
    return line.opcode == OpLX || line.opcode == OpSTX || line.opcode == OpPseudoLX || line.opcode == OpPseudoSTX;
}

bool EndsFoldingStretch(const RegisterFacts& facts, const Line& line, int index) {
    return line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(index);
}

// "DP0+R1" or "DP1+R2+3": the page, the index register and the displacement.
struct AccessOperand {
    std::string page;
    int reg = -1;
    int32_t displacement = 0;
};

bool ParseAccess(const std::string& operand, AccessOperand& access) {
    if (operand.size() < 6 || (!operand.starts_with("DP0+") && !operand.starts_with("DP1+")) ||
        operand.find("++") != std::string::npos)
        return false;
    access.page = operand.substr(0, 3);
    access.reg = OperandRegister(operand.substr(4, 2));
    if (access.reg < 1 || access.reg > 3 || (operand.size() > 6 && operand[6] != '+'))
        return false;
    access.displacement = 0;
    return operand.size() == 6 || EvalNumber(std::string_view(operand).substr(7), access.displacement);
}

struct PendingRewrite {
    std::string text;
    int reg = 0;
    int line = 0;
    bool isLoad = false;
};

} // namespace

namespace {

// One stretch of the pass (lines first to end - 1, no call inside).
bool FoldLiOffsets(int first, int end, Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    int accesses = 0;
    for (int i = first; i < end; ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (IsIndexedAccess(line) && !line.locked && line.operand2.find("+R") != std::string::npos)
            ++accesses;
    }
    if (accesses < 2)
        return false;

    // Every read of the register until its next load is the index of an access that can take the
    // offset, no flow joins or leaves on the way, and behind the stretch nobody reads it.
    const auto admits = [&](int at, int reg, int32_t offset) {
        for (int i = at + 1; i < end; ++i) {
            const Line& line = lines[static_cast<size_t>(i)];
            if (line.label || IsJumpOpcode(line.opcode) || line.unknownInstruction)
                return false;
            if (line.opcode == OpPseudoXCALL && (facts.CallReads(i, reg) || !facts.CallPreserves(i, reg)))
                return false;
            // A load of the register ends its use; what the load itself reads still counts.
            const bool loads = facts.LoadedRegister(i) == reg;
            const bool reads = loads ? facts.ReadsRegister(i, reg, true)
                                     : facts.ReadsRegister(i, reg, false) || facts.NamesRegisterPart(i, reg);
            if (reads) {
                AccessOperand access;
                const bool dataUse = line.opcode == OpLX || line.opcode == OpPseudoLX
                                         ? OperandRegister(line.operand1) == reg && IsByteRegister(line.operand1)
                                         : OperandRegister(line.operand1) == reg;
                if (!IsIndexedAccess(line) || line.locked || dataUse || !ParseAccess(line.operand2, access) ||
                    access.reg != reg || offset + access.displacement > MaxDisplacement)
                    return false;
            }
            if (loads)
                return true;
            if (facts.WrittenRegisterMask(i) & RegisterBit(reg))
                return false;
        }
        return !context.IsRegisterNeeded(end, reg, true);
    };

    std::array<int32_t, 8> tracked{};
    std::vector<PendingRewrite> pending;
    bool changed = false;
    // The rewrites of one register (or of all, -1) once its address is no longer in use. Each
    // register goes on its own: another register's reload says nothing about this one's accesses.
    const auto flush = [&](int which) {
        // An address load no access used keeps its line; an access whose load is not among
        // the pending ones keeps its own.
        std::vector<bool> keep(pending.size(), false);
        std::array<int, 8> openLoad;
        openLoad.fill(-1);
        for (size_t n = 0; n < pending.size(); ++n) {
            const PendingRewrite& entry = pending[n];
            if (which >= 0 && entry.reg != which)
                continue;
            if (entry.isLoad) {
                openLoad[static_cast<size_t>(entry.reg)] = static_cast<int>(n);
            } else if (const int load = openLoad[static_cast<size_t>(entry.reg)]; load >= 0) {
                keep[static_cast<size_t>(load)] = true;
                keep[n] = true;
            }
        }
        std::array<std::string, 8> symbol;
        std::array<int, 8> symbolLine{};
        for (size_t n = 0; n < pending.size(); ++n) {
            if (!keep[n])
                continue;
            const PendingRewrite& entry = pending[n];
            Line& line = lines[static_cast<size_t>(entry.line)];
            const size_t reg = static_cast<size_t>(entry.reg);
            bool untouched = entry.isLoad && entry.text == symbol[reg];
            for (int i = symbolLine[reg] + 1; untouched && i < entry.line; ++i)
                untouched = !(facts.WrittenRegisterMask(i) & RegisterBit(entry.reg));
            if (untouched) {
                // The register still holds the same address.
                context.EmptyLine(line);
            } else {
                line.operand2 = entry.text;
                context.RebuildLine(line);
                if (entry.isLoad) {
                    symbol[reg] = entry.text;
                    symbolLine[reg] = entry.line;
                }
            }
            changed = true;
        }
        std::erase_if(pending, [which](const PendingRewrite& entry) { return which < 0 || entry.reg == which; });
    };
    // A register the line changes holds another value from here on.
    const auto flushCheck = [&](int at) {
        // With nothing pending and no offset tracked there is nothing to flush.
        if (pending.empty() && std::ranges::all_of(tracked, [](int32_t offset) { return offset == 0; }))
            return;
        const RegisterMask written = facts.WrittenRegisterMask(at) | RegisterBit(facts.LoadedRegister(at));
        for (int reg = 1; reg <= 3; ++reg) {
            if (!(written & RegisterBit(reg)))
                continue;
            flush(reg);
            tracked[static_cast<size_t>(reg)] = 0;
        }
    };

    for (int a = first; a < end; ++a) {
        const Line& line = lines[static_cast<size_t>(a)];
        const int reg = IsByteRegister(line.operand1) ? -1 : OperandRegister(line.operand1);
        if (line.opcode == OpLI && !line.locked && reg >= 1 && reg <= 3) {
            const size_t plus = line.operand2.find('+');
            int32_t offset = 0;
            const bool folds = line.operand2.starts_with('_') && plus != std::string::npos &&
                               EvalNumber(std::string_view(line.operand2).substr(plus + 1), offset) && offset >= 0 &&
                               offset <= MaxDisplacement && admits(a, reg, offset);
            if (!folds) {
                flushCheck(a);
                continue;
            }
            // The load before it in this batch ends where this one begins.
            tracked[static_cast<size_t>(reg)] = offset;
            pending.push_back({line.operand2.substr(0, plus), reg, a, true});
            continue;
        }
        if (IsIndexedAccess(line) && !line.locked && line.operand2 != "DP0" && line.operand2 != "DP1") {
            AccessOperand access;
            if (ParseAccess(line.operand2, access) && tracked[static_cast<size_t>(access.reg)] > 0) {
                const int32_t displacement = tracked[static_cast<size_t>(access.reg)] + access.displacement;
                if (displacement > MaxDisplacement) {
                    // What this stretch collected stays as it was.
                    pending.clear();
                    return changed;
                }
                pending.push_back({access.page + "+R" + std::to_string(access.reg) + "+" + IntToString(displacement),
                                   access.reg, a, false});
            }
        }
        flushCheck(a);
    }
    flush(-1);
    return changed;
}

} // namespace

bool OptimizeLiLxStx(int first, int last, Function& function, RegisterFacts& facts, PassContext& context) {
    bool changed = false;
    int start = first;
    for (int index = first; index < last && index < static_cast<int>(function.lines.size()); ++index) {
        if (!EndsFoldingStretch(facts, function.lines[static_cast<size_t>(index)], index))
            continue;
        changed = FoldLiOffsets(start, index, function, facts, context) || changed;
        start = index + 1;
    }
    changed = FoldLiOffsets(start, std::min(last, static_cast<int>(function.lines.size())), function, facts, context) ||
              changed;
    if (changed)
        function.modified = true;
    return changed;
}

} // namespace qor
