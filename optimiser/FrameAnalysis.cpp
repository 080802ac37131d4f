// The load phase's view of each function's stack frame: how often and where LXS/STXS address the
// frame (for the function and for each region), where the 16-word R3 window of the LXS
// conversion is best placed, which local variables the code touches at all, and a PUSH R4/POP R4
// pair that guards nothing.
#include "optimiser/FrameAnalysis.h"

#include "optimiser/FrameRegionWalk.h"
#include "optimiser/LabelTidying.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"
#include "optimiser/ReleaseR3.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace qor {

namespace {

bool IsFrameSlotAccess(int opcode) {
    return opcode == OpLXS || opcode == OpSTXS;
}

// The function-wide base: frame offsets 1..15 fit the window at 0, a spread below 16 words
// starts it at the lowest offset, and anything wider takes the 16 words with most accesses. The
// windows tried start at the lowest offset, at every offset with accesses below the highest, and
// at every offset of the last 16 words before the highest (where the scan stops skipping empty
// offsets); the first window with the most accesses wins. Only those starts are looked at, so
// the time does not grow with the distance between the offsets.
int WindowBase(std::vector<int>& offsets, int highest, int lowest) {
    if (highest >= 1 && highest <= 15 && lowest > 0)
        return 0;
    if (highest - lowest < WindowWords)
        return lowest;
    std::ranges::sort(offsets);
    const auto accesses = [&](int start) {
        return static_cast<int>(std::ranges::lower_bound(offsets, start + WindowWords) -
                                std::ranges::lower_bound(offsets, start));
    };
    std::set<int> starts = {lowest};
    for (int offset : offsets)
        if (offset < highest)
            starts.insert(offset);
    for (int start = std::max(lowest, highest - WindowWords + 1); start < highest; ++start)
        starts.insert(start);
    int best = lowest;
    int bestCount = -1;
    for (int start : starts)
        if (const int count = accesses(start); count > bestCount) {
            bestCount = count;
            best = start;
        }
    return best;
}

// The walk of the regions empties the table at each region's label, and the first walk to reach
// an access through a register keeps the frame offset it finds there. An access through a
// register behind the first region's label may find its offset only where the values of the
// region before still stand: this walk follows the lines up to the last such access (-1: none), as
// the region walk does not. Every other offset the region walk finds as this one would. A
// function whose first line starts no region is followed to its end: the region walk starts
// from the values this walk leaves.
int LastAccessAcrossRegions(const Function& function) {
    const std::vector<Line>& lines = function.lines;
    if (!lines.empty() && !StartsRegion(lines.front()))
        return static_cast<int>(lines.size()) - 1;
    bool severalRegions = false;
    int last = -1;
    for (size_t index = 0; index < lines.size(); ++index) {
        const int opcode = lines[index].opcode;
        severalRegions = severalRegions || (index > 0 && StartsRegion(lines[index]));
        if (severalRegions && (opcode == OpLX || opcode == OpSTX || opcode == OpPseudoLX || opcode == OpPseudoSTX))
            last = static_cast<int>(index);
    }
    return last;
}

} // namespace

void AnalyseLxs(Function& function, std::vector<std::string>& tables, RegisterFacts& facts, RegisterValueTable& values,
                PassContext& context) {
    values.ClearRegisterValues();
    values.stack.clear();
    std::array<bool, 8> used{};
    // Every counted access's offset; only a spread wider than the window looks at them.
    std::vector<int> offsets;
    int count = 0;
    int highest = NoHighOffset;
    int lowest = NoLowOffset;
    const int followed = LastAccessAcrossRegions(function);
    for (int index = 0; index < static_cast<int>(function.lines.size()); ++index) {
        if (index <= followed)
            context.FollowLine(index, nullptr, 0);
        const Line& line = function.lines[static_cast<size_t>(index)];
        int r1 = -1;
        int r2 = -1;
        const int read = facts.ReadRegisters(index, r1, r2, false);
        const int pairsFrom = line.opcode >= OpDNOT ? 1 : 0;
        int which = 0;
        for (int reg : {r1, r2}) {
            if (which++ >= read || reg < 0)
                continue;
            used[static_cast<size_t>(reg)] = true;
            if (IsThirtyTwoBit(line.opcode) && which - 1 <= (pairsFrom ? 0 : 1) && reg < 7)
                used[static_cast<size_t>(reg) + 1] = true;
        }
        if (!IsFrameSlotAccess(line.opcode) && line.opcode != OpDLXS && line.opcode != OpDSTXS)
            continue;
        // An access whose operand is no frame slot stays as it is: the assembler judges it, and
        // one beyond the 16 bits of the frame is reported.
        int32_t value = 0;
        const FrameOffsetForm form = ReadFrameOffset(line.operand2, value);
        if (form != FrameOffsetForm::Slot) {
            function.lines[static_cast<size_t>(index)].locked = true;
            if (form == FrameOffsetForm::OutOfRange)
                context.ReportError(index, "Frame offset out of range [-32768, 32767]: " + line.operand2);
            continue;
        }
        const int offset = value;
        if (!IsFrameSlotAccess(line.opcode) || line.locked)
            continue;
        ++count;
        if (offsets.empty())
            offsets.reserve(WindowWords);
        offsets.push_back(offset);
        highest = std::max(highest, offset);
        lowest = std::min(lowest, offset);
    }
    function.registersUsed = used;
    function.lxsCount = count;
    function.lxsMaxOffset = highest;
    function.lxsMinOffset = lowest;
    context.RemoveUnusedLabels();
    MergeAdjacentLabels(function, tables, context);
    function.lxsBase = 0;
    if (count == 0)
        return;
    if (used[3] && !ReleaseR3(function, facts, context))
        return;
    function.lxsBase = WindowBase(offsets, highest, lowest);
}

void AnalyseRegionsAndLocals(Function& function, RegisterFacts& facts, RegisterValueTable& values,
                             PassContext& context) {
    function.regions.clear();
    context.RefreshLabelLines();
    std::fill(function.localWritten.begin(), function.localWritten.end(), 0);
    std::fill(function.localRead.begin(), function.localRead.end(), 0);
    std::vector<Line>& lines = function.lines;
    FrameRegionWalk walk = StartFrameRegion(lines, 0, 0);
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
        const Line& line = lines[static_cast<size_t>(index)];
        if (StartsRegion(line)) {
            if (index > 0)
                CloseFrameRegion(function, walk, !values.registers[3].empty(), false);
            walk = StartFrameRegion(lines, index, line.label->region);
            values.ClearRegisterValues();
            values.stack.clear();
        }
        // The index register's and the pushed register's values as the line finds them, taken only
        // for the accesses through a register and the pushes that look at them.
        const int opcode = line.opcode;
        const bool throughRegister = opcode == OpLX || opcode == OpSTX || opcode == OpPseudoLX || opcode == OpPseudoSTX;
        const int indexRegister = throughRegister ? IndexRegister(line.operand2) : -1;
        const std::string indexValue = indexRegister >= 0 ? values.registers[static_cast<size_t>(indexRegister)] : "";
        const int operandRegister = opcode == OpXPUSH ? OperandRegister(line.operand1) : -1;
        const std::string pushedValue = operandRegister >= 0 ? values.RegisterValue(operandRegister) : "";
        context.FollowLine(index, nullptr, 0);
        NoteFrameAccess(function, walk, line, indexValue, pushedValue);
        NoteRegisterUse(function, walk, index, facts);
        if (TrackPushR4(function, walk, index, facts, context) || line.opcode != OpXRET)
            continue;
        CloseFrameRegion(function, walk, !values.registers[3].empty(), true);
        constexpr std::string_view unreferenced = "': Unreferenced local variable";
        std::string message;
        for (size_t slot = 0; slot < function.localNames.size(); ++slot)
            if (!function.localWritten[slot] && !function.localRead[slot] && function.localOffsets[slot] < 0) {
                // One text built in place for every report.
                const std::string& name = function.localNames[slot];
                message.reserve(1 + name.size() + unreferenced.size());
                message.assign(1, '\'').append(name).append(unreferenced);
                context.ReportWarning(index, message);
            }
    }
}

} // namespace qor
