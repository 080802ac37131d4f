// Frame accesses through R3: in a region that accesses its frame often enough, LXS/STXS become
// $LX/$STX through R3, which holds BP plus a base offset, so each access takes one word instead of
// two. R3 is loaded once per run of accesses and moved when an access falls outside its 16-word
// window; anything that may change R3 behind the pass's back (a call, a jump, a label where paths
// join, a line of the function's own code that writes R3) makes the next access load it again.
// The function's code may use R3 itself where the load phase could not give its uses another
// register: an access is then converted only where the value the code left in R3 is no longer
// read, so loading the frame base there overwrites nothing the code needs.
#include "optimiser/COptim.h"

#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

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

} // namespace

// Lines after which R3 can no longer be taken to hold BP plus the base: the callee or the code
// jumped to may load it.
bool COptim::LosesFrameRegister(int index) {
    const Line& line = current->lines[static_cast<size_t>(index)];
    if (line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(index))
        return true;
    if (line.opcode == OpPseudoXCALL && (!facts.CallPreserves(index, R3) || facts.CallReads(index, R3)))
        return true;
    return false;
}

int COptim::ScanLxsBase(int first) {
    int result = 0;
    int low = 32768;
    int high = -32768;
    for (int j = first; j < static_cast<int>(current->lines.size()); ++j) {
        if (LosesFrameRegister(j))
            break;
        const Line& line = current->lines[static_cast<size_t>(j)];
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

void COptim::ConvertLxs(int threshold) {
    std::vector<Region>& regions = current->regions;
    if (regions.empty())
        return;
    // The conversion inserts lines but makes no jump and no label: the liveness queries share
    // one index of the labels' lines.
    const JumpLandingScope landings(*this);
    // The loads and moves of R3 are collected and inserted in one pass at the end: inserting each
    // at once would move every line behind it, each time.
    std::vector<PendingLine> inserted;
    frameBaseLoadsWaiting_.assign(current->lines.size(), 0);
    size_t region = 0;
    bool r3Valid = false;
    int base = regions.front().lxsBase;
    for (int i = 1; i < static_cast<int>(current->lines.size()); ++i) {
        if (StartsRegion(current->lines[static_cast<size_t>(i)]) && region + 1 < regions.size()) {
            ++region;
            r3Valid = false;
            base = regions[region].lxsBase;
        }
        // Paths join at every label: one of them may come with another base or none.
        if (current->lines[static_cast<size_t>(i)].label)
            r3Valid = false;
        if (!regions[region].lxsRewrite || regions[region].lxsCount < threshold)
            continue;
        if (IsFrameAccess(current->lines[static_cast<size_t>(i)]) && !current->lines[static_cast<size_t>(i)].locked) {
            // Loading the base here would overwrite a value the code still reads from R3.
            if (!r3Valid && IsRegisterNeeded(i, R3, false))
                continue;
            const int offset = FrameOffsetOf(current->lines[static_cast<size_t>(i)]);
            int d = offset - base;
            if (d < 0 || d > WindowLast) {
                const int moved = ScanLxsBase(i);
                // R3 counts in 16 bits: a move across more than half the frame's reach is the
                // shorter one the other way.
                if (r3Valid)
                    inserted.push_back(
                        {i, MakeInstruction(i, OpADI, "R3",
                                            std::to_string(static_cast<int16_t>(static_cast<uint16_t>(moved - base))),
                                            false)});
                base = moved;
                d = offset - base;
            }
            if (!r3Valid) {
                inserted.push_back({i, MakeInstruction(i, OpPseudoLWBPADI, "R3", std::to_string(base), false)});
                frameBaseLoadsWaiting_[static_cast<size_t>(i)] = 1;
                r3Valid = true;
            }
            Line& line = current->lines[static_cast<size_t>(i)];
            line.opcode = line.opcode == OpLXS ? OpPseudoLX : OpPseudoSTX;
            line.attribute = offset;
            line.operand2 = d == 0 ? "DP0+R3" : "DP0+R3+" + std::to_string(d);
            RebuildLine(line);
            current->modified = true;
            // A load into R3 itself leaves R3 holding the frame word, not the base.
            if (line.opcode == OpPseudoLX && OperandRegister(line.operand1) == R3)
                r3Valid = false;
            continue;
        }
        if (LosesFrameRegister(i) || !current->lines[static_cast<size_t>(i)].operand3.empty() ||
            (facts.WrittenRegisterMask(i) & RegisterBit(R3)) != 0)
            r3Valid = false;
    }
    frameBaseLoadsWaiting_.clear();
    if (inserted.empty())
        return;
    InsertLines(inserted);
    // The labels and the regions' line ranges moved with the lines behind the inserted ones.
    ForgetLabelLines();
    RefreshLabelLines();
}

} // namespace qor
