// Region clean-up, the last pass over each region: a first walk drops register loads whose value
// nobody reads (overwritten first, or dead where the region ends) and turns a store loaded
// straight back into a register copy; a second walk drops the lines the register following shows
// to be redundant, loads known small constants immediately, and folds a frame-address load of R3
// with its single use back into one frame-relative access (RegionCleanupFold.cpp).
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

#include <algorithm>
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

// The first walk: a load nobody reads before the register is loaded again, or after the region
// ends, is removed, and a store loaded straight back becomes a register copy (or goes). A register
// the region's record lists as used beyond the lines' operands keeps its loads.
void RemoveDeadLoads(int region, int first, int last, Function& function, RegisterFacts& facts, JumpLandingCache& cache,
                     LoadAnalysis& loads, PassContext& context) {
    std::vector<Line>& lines = function.lines;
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
        loads.ForgetInSweep(reg);
    };

    std::array<int, 8> pending;
    pending.fill(NoLine);
    // The line before, read only when it is a store: a store is no load, so nothing empties it.
    int previousOpcode = OpNone;
    int previous = NoLine;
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
        // Only loads still waiting for a reader care what the line reads.
        if (std::ranges::any_of(pending, [](int k) { return k != NoLine; })) {
            if (!line.operand3.empty() || context.GetJumpTargets(i, nullptr, false) ||
                RegisterUseOf(line.opcode).flow != FlowForm::Straight) {
                for (int r = 0; r < 8; ++r)
                    if (pending[static_cast<size_t>(r)] != NoLine && context.IsRegisterNeeded(i, r, true))
                        pending[static_cast<size_t>(r)] = NoLine;
            }
            const RegisterMask reads = facts.ReadRegisterMask(i, true);
            for (int r = 0; r < 8; ++r)
                if (pending[static_cast<size_t>(r)] != NoLine &&
                    ((reads & RegisterBit(r)) || facts.NamesRegisterPart(i, r) || facts.PairUsesRegister(i, r)))
                    pending[static_cast<size_t>(r)] = NoLine;
        }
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
            line.operand2 == lines[static_cast<size_t>(previous)].operand2 && !line.operand2.ends_with('+')) {
            const std::string& previous1 = lines[static_cast<size_t>(previous)].operand1;
            if (line.operand1 == previous1) {
                context.EmptyLine(line);
            } else if (ParseRegisterName(previous1) >= 0) {
                line.opcode = OpLW;
                line.operand2 = previous1;
                context.RebuildLine(line);
            }
        }
        previousOpcode = line.opcode;
        previous = i;
    }
    // Where the region ends, a load nobody reads afterwards is dead (the liveness walk knows the
    // function's return registers and follows the jumps).
    for (int r = 0; r < 8; ++r) {
        const int k = pending[static_cast<size_t>(r)];
        if (k != NoLine && !usedByRegion(r) && lines[static_cast<size_t>(k)].opcode != OpNone &&
            !context.IsRegisterNeeded(k + 1, r, true))
            removeLoad(k, r);
    }
}

} // namespace

void CleanUpRegion(int region, int first, int last, bool secondWalk, Function& function, RegisterFacts& facts,
                   RegisterValueTable& values, LoadAnalysis& loads, JumpLandingCache& cache, PassContext& context) {
    const int count = static_cast<int>(function.lines.size());
    last = std::min(last, count - 1);
    if (first > last)
        return;
    context.RefreshLabelLines();
    // The clean-up empties and rewrites lines but makes no jump.
    const JumpLandingScope landings(cache);
    const bool inRegion = region >= 0 && static_cast<size_t>(region) < function.regions.size();
    RemoveDeadLoads(region, first, last, function, facts, cache, loads, context);
    if (!secondWalk)
        return;
    loads.AnalyseInSweep();
    FollowAndFoldRegion(region, inRegion, first, last, function, facts, values, loads, context);
}

} // namespace qor
