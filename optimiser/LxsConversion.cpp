// Frame accesses through R3: in a region that accesses its frame often enough, LXS/STXS become
// $LX/$STX through R3, which holds BP plus a base offset, so each access takes one word instead of
// two. R3 is loaded once per run of accesses and moved when an access falls outside its 16-word
// window; anything that may change R3 behind the pass's back (a call, a jump, a label where paths
// join, a line of the function's own code that writes R3) makes the next access load it again.
// The function's code may use R3 itself where the load phase could not give its uses another
// register: an access is then converted only where the value the code left in R3 is no longer
// read, so loading the frame base there overwrites nothing the code needs.
#include "optimiser/LxsConversion.h"

#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qor {

namespace {

constexpr int R3 = 3;
constexpr int WindowLast = 15;

bool IsFrameAccess(const Line& line) {
    return line.opcode == OpLXS || line.opcode == OpSTXS;
}

// The signed offset after "BP". The load phase locks every access whose operand is no frame
// slot, so the accesses converted here all have one.
int FrameOffsetOf(const Line& line) {
    int32_t value = 0;
    return ReadFrameOffset(line.operand2, value) == FrameOffsetForm::Slot ? value : 0;
}

// Lines after which R3 can no longer be taken to hold BP plus the base: the callee or the code
// jumped to may load it.
bool LosesFrameRegister(const Function& function, RegisterFacts& facts, int index) {
    const Line& line = function.lines[static_cast<size_t>(index)];
    if (line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(index))
        return true;
    if (line.opcode == OpPseudoXCALL && (!facts.CallPreserves(index, R3) || facts.CallReads(index, R3)))
        return true;
    return false;
}

// The base of the 16-word window that serves the longest run of frame accesses from the line on.
int ScanLxsBase(const Function& function, RegisterFacts& facts, int first) {
    int result = 0;
    int low = 32768;
    int high = -32768;
    for (int j = first; j < static_cast<int>(function.lines.size()); ++j) {
        if (LosesFrameRegister(function, facts, j))
            break;
        const Line& line = function.lines[static_cast<size_t>(j)];
        int32_t offset = 0;
        if (!IsFrameAccess(line) || ReadFrameOffset(line.operand2, offset) != FrameOffsetForm::Slot)
            continue;
        low = std::min(low, offset);
        high = std::max(high, offset);
        if (high - low > WindowLast)
            break;
        result = low;
    }
    return result;
}

} // namespace

void ConvertLxs(Function& function, RegisterFacts& facts, PassContext& context, int threshold) {
    std::vector<Region>& regions = function.regions;
    if (regions.empty())
        return;
    // The loads and moves of R3 are collected and inserted in one pass at the end: inserting each
    // at once would move every line behind it, each time.
    std::vector<PendingLine> inserted;
    // A line is large: room for the usual few is made at the first, so none is moved to grow.
    const auto insert = [&inserted](int before, Line&& line) {
        if (inserted.empty())
            inserted.reserve(16);
        inserted.push_back({before, std::move(line)});
    };
    context.StartWaitingFrameBaseLoads();
    size_t region = 0;
    bool r3Valid = false;
    int base = regions.front().lxsBase;
    for (int i = 1; i < static_cast<int>(function.lines.size()); ++i) {
        if (StartsRegion(function.lines[static_cast<size_t>(i)]) && region + 1 < regions.size()) {
            ++region;
            r3Valid = false;
            base = regions[region].lxsBase;
        }
        // Paths join at every label: one of them may come with another base or none.
        if (function.lines[static_cast<size_t>(i)].label)
            r3Valid = false;
        if (!regions[region].lxsRewrite || regions[region].lxsCount < threshold)
            continue;
        if (IsFrameAccess(function.lines[static_cast<size_t>(i)]) && !function.lines[static_cast<size_t>(i)].locked) {
            // Loading the base here would overwrite a value the code still reads from R3.
            if (!r3Valid && context.IsRegisterNeeded(i, R3, false))
                continue;
            const int offset = FrameOffsetOf(function.lines[static_cast<size_t>(i)]);
            int d = offset - base;
            if (d < 0 || d > WindowLast) {
                const int moved = ScanLxsBase(function, facts, i);
                // R3 counts in 16 bits: a move across more than half the frame's reach is the
                // shorter one the other way.
                if (r3Valid)
                    insert(i, context.MakeInstruction(
                                  i, OpADI, "R3",
                                  std::to_string(static_cast<int16_t>(static_cast<uint16_t>(moved - base))), false));
                base = moved;
                d = offset - base;
            }
            if (!r3Valid) {
                insert(i, context.MakeInstruction(i, OpPseudoLWBPADI, "R3", std::to_string(base), false));
                context.NoteWaitingFrameBaseLoad(i);
                r3Valid = true;
            }
            Line& line = function.lines[static_cast<size_t>(i)];
            line.opcode = line.opcode == OpLXS ? OpPseudoLX : OpPseudoSTX;
            line.attribute = offset;
            line.operand2 = d == 0 ? "DP0+R3" : "DP0+R3+" + std::to_string(d);
            context.RebuildLine(line);
            function.modified = true;
            // A load into R3 itself leaves R3 holding the frame word, not the base.
            if (line.opcode == OpPseudoLX && OperandRegister(line.operand1) == R3)
                r3Valid = false;
            continue;
        }
        // Only a base R3 still holds can be lost.
        if (r3Valid &&
            (LosesFrameRegister(function, facts, i) || !function.lines[static_cast<size_t>(i)].operand3.empty() ||
             (facts.WrittenRegisterMask(i) & RegisterBit(R3)) != 0))
            r3Valid = false;
    }
    context.EndWaitingFrameBaseLoads();
    if (inserted.empty())
        return;
    context.InsertLines(inserted);
    // The labels and the regions' line ranges moved with the lines behind the inserted ones.
    context.LabelsMoved();
}

} // namespace qor
