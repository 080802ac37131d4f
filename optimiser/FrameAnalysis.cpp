// The load phase's view of each function's stack frame: how often and where LXS/STXS address the
// frame (for the function and for each region), where the 16-word R3 window of the LXS
// conversion is best placed, which local variables the code touches at all, and a PUSH R4/POP R4
// pair that guards nothing.
#include "optimiser/FrameAnalysis.h"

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
#include <map>
#include <set>

namespace qor {

namespace {

constexpr int NoHighOffset = -32767;
constexpr int NoLowOffset = 32767;
constexpr int WindowWords = 16;

bool IsFrameSlotAccess(int opcode) {
    return opcode == OpLXS || opcode == OpSTXS;
}

bool IsThirtyTwoBit(int opcode) {
    return opcode >= OpDCMP && opcode <= OpDRDIO;
}

// "BP+2" gives 2, "BP-20" gives -20; false for an operand that is no frame slot.
bool FrameOffset(const Line& line, int& offset) {
    int32_t value = 0;
    if (ReadFrameOffset(line.operand2, value) != FrameOffsetForm::Slot)
        return false;
    offset = value;
    return true;
}

// The negative frame offset a value text names ("*BP-4", also among its aliases).
bool LocalAddressIn(const std::string& text, int& offset) {
    for (size_t at = text.find("*BP-"); at != std::string::npos; at = text.find("*BP-", at + 1)) {
        size_t end = at + 4;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        int32_t value = 0;
        if (end > at + 4 && EvalNumber(std::string_view(text).substr(at + 3, end - at - 3), value)) {
            offset = value;
            return true;
        }
    }
    return false;
}

// The function-wide base: frame offsets 1..15 fit the window at 0, a spread below 16 words
// starts it at the lowest offset, and anything wider takes the 16 words with most accesses. The
// windows tried start at the lowest offset, at every offset with accesses below the highest, and
// at every offset of the last 16 words before the highest (where the scan stops skipping empty
// offsets); the first window with the most accesses wins. Only those starts are looked at, so
// the time does not grow with the distance between the offsets.
int WindowBase(const std::map<int, int>& histogram, int highest, int lowest) {
    if (highest >= 1 && highest <= 15 && lowest > 0)
        return 0;
    if (highest - lowest < WindowWords)
        return lowest;
    const auto accesses = [&](int start) {
        int count = 0;
        for (auto at = histogram.lower_bound(start); at != histogram.end() && at->first < start + WindowWords; ++at)
            count += at->second;
        return count;
    };
    std::set<int> starts = {lowest};
    for (const auto& [offset, count] : histogram)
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

} // namespace

void AnalyseLxs(Function& function, std::vector<std::string>& tables, RegisterFacts& facts, RegisterValueTable& values,
                PassContext& context) {
    values.ClearRegisterValues();
    values.stack.clear();
    std::array<bool, 8> used{};
    std::map<int, int> histogram;
    int count = 0;
    int highest = NoHighOffset;
    int lowest = NoLowOffset;
    for (int index = 0; index < static_cast<int>(function.lines.size()); ++index) {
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
        ++histogram[offset];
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
    function.lxsBase = WindowBase(histogram, highest, lowest);
}

namespace {

// The figures one region collects while the walk is inside it.
struct FrameRegionWalk {
    int record = 0;
    int count = 0;
    int highest = NoHighOffset;
    int lowest = NoLowOffset;
    bool disqualified = false;
    bool r4Read = false;
    // The open PUSH R4, and how many other pushes lie on the stack above it.
    int pushR4 = -1;
    int depth = 0;
};

void MarkSlot(Function& function, int slot, bool written) {
    if (slot < 0)
        return;
    (written ? function.localWritten : function.localRead)[static_cast<size_t>(slot)] = 1;
}

} // namespace

void AnalyseRegionsAndLocals(Function& function, RegisterFacts& facts, RegisterValueTable& values,
                             PassContext& context) {
    function.regions.clear();
    context.RefreshLabelLines();
    std::fill(function.localWritten.begin(), function.localWritten.end(), 0);
    std::fill(function.localRead.begin(), function.localRead.end(), 0);
    FrameRegionWalk walk;
    const auto close = [&](bool atReturn) {
        Region& region = function.regions[static_cast<size_t>(walk.record)];
        if (walk.disqualified || !values.registers[3].empty())
            walk.count = 0;
        region.lxsCount = walk.count;
        region.lxsRewrite = walk.count != 0;
        region.lxsMaxOffset = walk.highest;
        region.lxsMinOffset = walk.lowest;
        region.lxsBase = walk.count != 0 ? function.lxsBase : 0;
        if (atReturn && walk.count != 0) {
            if (walk.highest >= 1 && walk.highest <= 15 && walk.lowest > 0)
                region.lxsBase = 0;
            else if (walk.highest - walk.lowest < WindowWords)
                region.lxsBase = std::min(walk.lowest, function.lxsBase);
        }
    };
    std::vector<Line>& lines = function.lines;
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
        Line& line = lines[static_cast<size_t>(index)];
        if (StartsRegion(line)) {
            if (index > 0)
                close(false);
            walk = FrameRegionWalk{.record = line.label->region};
            values.ClearRegisterValues();
            values.stack.clear();
        }
        Region& region = function.regions[static_cast<size_t>(walk.record)];
        // The index register's and the pushed register's values as the line finds them.
        const int indexRegister = IndexRegister(line.operand2);
        const std::string indexValue = indexRegister >= 0 ? values.registers[static_cast<size_t>(indexRegister)] : "";
        const int operandRegister = OperandRegister(line.operand1);
        const std::string pushedValue = operandRegister >= 0 ? values.RegisterValue(operandRegister) : "";
        context.FollowLine(index, nullptr, 0);
        const int opcode = line.opcode;
        const bool isPushR4 = opcode == OpPUSH && line.operand1 == "R4";
        const bool isPopR4 = opcode == OpPOP && line.operand1 == "R4";
        int offset = 0;
        switch (opcode) {
        case OpLXS:
        case OpSTXS:
            if (line.locked || !FrameOffset(line, offset))
                break;
            ++walk.count;
            walk.highest = std::max(walk.highest, offset);
            walk.lowest = std::min(walk.lowest, offset);
            MarkSlot(function, function.FindLocalSlot(offset), opcode == OpSTXS);
            break;
        case OpLX:
        case OpSTX:
        case OpPseudoLX:
        case OpPseudoSTX:
            if (!LocalAddressIn(indexValue, offset))
                offset = line.attribute;
            if (offset < 0)
                MarkSlot(function, function.FindLocalSlot(offset), opcode == OpSTX || opcode == OpPseudoSTX);
            break;
        case OpXPUSH:
            // The address leaves the function: whatever the callee does counts as a write.
            if (LocalAddressIn(pushedValue, offset))
                MarkSlot(function, function.FindLocalSlot(offset), true);
            break;
        case OpMUL:
        case OpUMUL:
        case OpPseudoIMUL:
            region.used[7] = true;
            break;
        case OpWRIO:
        case OpRDIO:
        case OpANDIO:
        case OpORIO:
            region.used[0] = true;
            break;
        case OpLCALL: {
            std::array<int, 8> helper{};
            HelperRegisters(line.operand1, helper);
            for (size_t reg = 0; reg < helper.size(); ++reg)
                if (helper[reg])
                    region.used[reg] = true;
            // The routine may read R4: the saved value is needed.
            walk.r4Read = true;
            walk.pushR4 = -1;
            break;
        }
        case OpXRET:
            for (Region& each : function.regions) {
                if (function.returnKind == 1 || function.returnKind == 2)
                    each.used[0] = true;
                if (function.returnKind == 2)
                    each.used[1] = true;
            }
            break;
        default:
            // A register pair over R2 or R3 and the R3 window cannot share the region.
            if (IsThirtyTwoBit(opcode) && ((facts.ReadRegisterMask(index, false) | facts.WrittenRegisterMask(index)) &
                                           (RegisterBit(2) | RegisterBit(3))))
                walk.disqualified = true;
            break;
        }
        // The pair may go only when nothing between them touches R4 or the stack under it, and
        // no path leaves between them.
        if (isPushR4) {
            if (walk.pushR4 < 0 && !walk.r4Read) {
                walk.pushR4 = index;
                walk.depth = 0;
                continue;
            }
        } else if (isPopR4 && walk.pushR4 >= 0 && walk.depth == 0) {
            context.EmptyLine(lines[static_cast<size_t>(walk.pushR4)]);
            context.EmptyLine(line);
            function.modified = true;
            walk.pushR4 = -1;
            walk.r4Read = false;
            continue;
        }
        if (walk.pushR4 >= 0) {
            if (opcode == OpPUSH && !isPushR4)
                ++walk.depth;
            else if (opcode == OpPOP && walk.depth > 0 && !isPopR4)
                --walk.depth;
            else if (IsJumpOpcode(opcode) || RegisterUseOf(opcode).touchesStack || opcode == OpXRET ||
                     opcode == OpPOP || opcode == OpPUSH || line.unknownInstruction)
                walk.pushR4 = -1;
        }
        const bool touchesR4 =
            ((facts.ReadRegisterMask(index, false) | facts.WrittenRegisterMask(index)) & RegisterBit(4)) != 0 ||
            facts.NamesRegisterPart(index, 4);
        if (touchesR4 && !isPushR4 && !isPopR4) {
            walk.r4Read = true;
            walk.pushR4 = -1;
        }
        if (opcode != OpXRET)
            continue;
        close(true);
        for (size_t slot = 0; slot < function.localNames.size(); ++slot)
            if (!function.localWritten[slot] && !function.localRead[slot] && function.localOffsets[slot] < 0)
                context.ReportWarning(index, "'" + function.localNames[slot] + "': Unreferenced local variable");
    }
}

} // namespace qor
