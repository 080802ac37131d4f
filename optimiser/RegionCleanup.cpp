// Region clean-up, the last pass over each region: a first walk drops register loads whose value
// nobody reads (overwritten first, or dead where the region ends) and turns a store loaded
// straight back into a register copy; a second walk drops the lines the register following shows
// to be redundant, loads known small constants immediately, and folds a frame-address load of R3
// with its single use back into one frame-relative access.
//
// Loads that do more than set their register are never dropped: POP and XPOP move a stack, port
// and trace-register reads have effects of their own, post-incremented accesses move an index.
#include "optimiser/RegionCleanup.h"

#include "common/Numbers.h"
#include "common/RegisterNames.h"
#include "optimiser/JumpLandingCache.h"
#include "optimiser/LineText.h"
#include "optimiser/LoadAnalysis.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <array>

namespace qor {

namespace {

bool IsProtectedLoad(int opcode) {
    return opcode == OpPOP || opcode == OpXPOP || opcode == OpRDIO || opcode == OpDRDIO || opcode == OpRDTR0 ||
           opcode == OpRDTR1 || opcode == OpQPOP || opcode == OpDPOP;
}

bool IsStoreReloadPair(int previous, int opcode) {
    return ((opcode == OpLX || opcode == OpPseudoLX) && (previous == OpSTX || previous == OpPseudoSTX)) ||
           (opcode == OpLXS && previous == OpSTXS);
}

constexpr int NoLine = -1;

// The $LWBPADI at start removed and its use (if any) made frame-relative at base+displacement.
void MergeFrameAccess(Function& function, PassContext& context, int start, int use, int base, int displacement,
                      int kind) {
    if (context.options.emulateLxs || start < 0)
        return;
    context.EmptyLine(function.lines[static_cast<size_t>(start)]);
    if (use < 0)
        return;
    Line& line = function.lines[static_cast<size_t>(use)];
    const int64_t offset = static_cast<int64_t>(base) + displacement;
    line.opcode = kind == OpPseudoLX ? OpLXS : OpSTXS;
    line.operand2 = std::string("BP") + (offset < 0 ? "-" : "+") + std::to_string(offset < 0 ? -offset : offset);
    context.RebuildLine(line);
}

} // namespace

void CleanUpRegion(int region, int first, int last, bool secondWalk, Function& function, RegisterFacts& facts,
                   RegisterValueTable& values, LoadAnalysis& loads, JumpLandingCache& cache, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    const int count = static_cast<int>(lines.size());
    last = std::min(last, count - 1);
    if (first > last)
        return;
    context.RefreshLabelLines();
    // The clean-up empties and rewrites lines but makes no jump.
    const JumpLandingScope landings(cache);
    const Region* record =
        region >= 0 && static_cast<size_t>(region) < function.regions.size() ? &function.regions[region] : nullptr;
    const auto usedByRegion = [&](int reg) { return record && record->used[static_cast<size_t>(reg)]; };
    // Removes a load whose only effect is its register.
    const auto removeLoad = [&](int k, int reg) {
        Line& line = lines[static_cast<size_t>(k)];
        if (line.isProtected || line.locked || line.opcode == OpNone || IsProtectedLoad(line.opcode))
            return;
        if ((facts.WrittenRegisterMask(k) & ~RegisterBit(reg)) != 0 || RegisterUseOf(line.opcode).storesMemory ||
            context.IsCarryUsed(k + 1))
            return;
        context.EmptyLine(line);
    };

    std::array<int, 8> pending;
    pending.fill(NoLine);
    int previousOpcode = OpNone;
    std::string previous1;
    std::string previous2;
    for (int i = first; i < last; ++i) {
        Line& line = lines[static_cast<size_t>(i)];
        if (line.unknownInstruction) {
            pending.fill(NoLine);
            continue;
        }
        // A join point inside the region: the path that jumps there never ran the store before it,
        // so the store and a load after the label are no pair.
        if (line.label)
            previousOpcode = OpNone;
        if (line.opcode == OpNone)
            continue;
        if (IsProtectedLoad(line.opcode) && !line.isProtected) {
            line.isProtected = true;
            cache.ForgetLoadAnalysis(i);
        }
        if (!line.operand3.empty() || context.GetJumpTargets(i, nullptr, false) ||
            RegisterUseOf(line.opcode).flow != FlowForm::Straight) {
            for (int r = 0; r < 8; ++r)
                if (pending[static_cast<size_t>(r)] != NoLine && context.IsRegisterNeeded(i, r, true))
                    pending[static_cast<size_t>(r)] = NoLine;
        }
        const RegisterMask reads = facts.ReadRegisterMask(i, true);
        for (int r = 0; r < 8; ++r)
            if ((reads & RegisterBit(r)) || facts.NamesRegisterPart(i, r) || facts.PairUsesRegister(i, r))
                pending[static_cast<size_t>(r)] = NoLine;
        if (line.opcode == OpLCALL) {
            pending[4] = NoLine;
            pending[5] = NoLine;
        }
        const int loaded = facts.LoadedRegister(i);
        if (loaded >= 0) {
            if (pending[static_cast<size_t>(loaded)] != NoLine && !usedByRegion(loaded))
                removeLoad(pending[static_cast<size_t>(loaded)], loaded);
            pending[static_cast<size_t>(loaded)] = i;
        }
        if (context.options.patternMatch && !line.isProtected && IsStoreReloadPair(previousOpcode, line.opcode) &&
            line.operand2 == previous2 && !line.operand2.ends_with('+')) {
            if (line.operand1 == previous1) {
                context.EmptyLine(line);
            } else if (ParseRegisterName(previous1) >= 0) {
                line.opcode = OpLW;
                line.operand2 = previous1;
                context.RebuildLine(line);
            }
        }
        previousOpcode = line.opcode;
        previous1 = line.operand1;
        previous2 = line.operand2;
    }
    // Where the region ends, a load nobody reads afterwards is dead (the liveness walk knows the
    // function's return registers and follows the jumps).
    for (int r = 0; r < 8; ++r) {
        const int k = pending[static_cast<size_t>(r)];
        if (k != NoLine && !usedByRegion(r) && lines[static_cast<size_t>(k)].opcode != OpNone &&
            !context.IsRegisterNeeded(k + 1, r, true))
            removeLoad(k, r);
    }
    if (!secondWalk)
        return;

    loads.Analyse(0);
    if (region >= 0 && static_cast<size_t>(region) < function.regions.size())
        values.registers = function.regions[static_cast<size_t>(region)].entryValues;
    else
        values.ClearRegisterValues();
    values.stack.clear();
    const bool foldFrame = record && function.regions[static_cast<size_t>(region)].lxsRewrite;
    int frameStart = NoLine;
    int frameBase = 0;
    int frameUse = NoLine;
    int frameDisplacement = 0;
    int frameKind = OpNone;
    int frameUses = 0;
    bool spoiled = false;
    const auto fold = [&] {
        if (frameStart != NoLine && !spoiled && frameUses <= 1)
            MergeFrameAccess(function, context, frameStart, frameUse, frameBase, frameDisplacement, frameKind);
    };
    for (int i = first; i < last; ++i) {
        if (context.FollowLine(i, nullptr, 0) == 8) {
            context.EmptyLine(lines[static_cast<size_t>(i)]);
            continue;
        }
        Line& line = lines[static_cast<size_t>(i)];
        int32_t value = 0;
        if (foldFrame && line.opcode == OpPseudoLWBPADI && line.operand1 == "R3" && EvalNumber(line.operand2, value)) {
            fold();
            frameStart = i;
            frameBase = value;
            frameUse = NoLine;
            frameUses = 0;
            spoiled = false;
            continue;
        }
        if (line.opcode == OpPseudoLX || line.opcode == OpPseudoSTX) {
            // Only "DP0+R3" with a plain number after it goes through the window.
            const std::string& address = line.operand2;
            const std::string rest = address.size() > 6 ? address.substr(6) : std::string();
            int32_t displacement = 0;
            if (address.starts_with("DP0+R3") && (rest.empty() || EvalNumber(rest, displacement))) {
                ++frameUses;
                if (frameUses > 1 || frameStart == NoLine || ParseRegisterName(line.operand1) == 3) {
                    spoiled = true;
                } else {
                    frameUse = i;
                    frameKind = line.opcode;
                    frameDisplacement = displacement;
                }
                continue;
            }
        }
        std::array<int, 8> parameters{};
        if (facts.ReadsRegister(i, 3, false) || facts.NamesRegisterPart(i, 3) ||
            (facts.CallRegisterSets(i, &parameters, nullptr) && parameters[3]))
            spoiled = true;
        if (line.opcode == OpLW) {
            const int source = ParseRegisterName(line.operand2);
            if (source < 0)
                continue;
            int32_t known = 0;
            const std::string text = values.RegisterValue(source);
            const std::string number = text.substr(0, text.find(':'));
            if (!EvalNumber(number, known) || known < 0 || known > 255)
                continue;
            line.opcode = OpLI;
            line.operand2 = IntToString(known);
            context.RebuildLine(line);
        }
        if (context.GetJumpTargets(i, nullptr, true)) {
            if (context.IsRegisterNeeded(i, 3, true))
                spoiled = true;
        } else if (!line.operand3.empty()) {
            const int target = context.LabelIndex(line.operand3);
            if (target < 0 || context.IsRegisterNeeded(target + 1, 3, true))
                spoiled = true;
        }
    }
    if (!spoiled && frameStart != NoLine && !context.IsRegisterNeeded(last, 3, true))
        fold();
}

} // namespace qor
