// The steps of the frame analysis's walk over the regions: one region's LXS figures and base, the
// local slots a line touches, the registers it uses beyond its operands, and a PUSH R4/POP R4 pair
// that guards nothing.
#include "optimiser/FrameRegionWalk.h"

#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <algorithm>
#include <array>

namespace qor {

namespace {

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

void MarkSlot(Function& function, int slot, bool written) {
    if (slot < 0)
        return;
    (written ? function.localWritten : function.localRead)[static_cast<size_t>(slot)] = 1;
}

bool IsPushR4(const Line& line) {
    return line.opcode == OpPUSH && line.operand1 == "R4";
}

} // namespace

FrameRegionWalk StartFrameRegion(const std::vector<Line>& lines, int start, int record) {
    FrameRegionWalk walk{.record = record};
    const int count = static_cast<int>(lines.size());
    for (int index = start; index < count && (index == start || !StartsRegion(lines[static_cast<size_t>(index)]));
         ++index)
        if (IsPushR4(lines[static_cast<size_t>(index)]))
            walk.lastPushR4 = index;
    return walk;
}

bool IsThirtyTwoBit(int opcode) {
    return opcode >= OpDCMP && opcode <= OpDRDIO;
}

void CloseFrameRegion(Function& function, FrameRegionWalk& walk, bool r3Known, bool atReturn) {
    Region& region = function.regions[static_cast<size_t>(walk.record)];
    if (walk.disqualified || r3Known)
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
}

void NoteFrameAccess(Function& function, FrameRegionWalk& walk, const Line& line, const std::string& indexValue,
                     const std::string& pushedValue) {
    const int opcode = line.opcode;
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
    default:
        break;
    }
}

void NoteRegisterUse(Function& function, FrameRegionWalk& walk, int index, RegisterFacts& facts) {
    const Line& line = function.lines[static_cast<size_t>(index)];
    Region& region = function.regions[static_cast<size_t>(walk.record)];
    const int opcode = line.opcode;
    switch (opcode) {
    case OpLXS:
    case OpSTXS:
    case OpLX:
    case OpSTX:
    case OpPseudoLX:
    case OpPseudoSTX:
    case OpXPUSH:
        // The frame accesses (NoteFrameAccess).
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
}

bool TrackPushR4(Function& function, FrameRegionWalk& walk, int index, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    Line& line = lines[static_cast<size_t>(index)];
    const int opcode = line.opcode;
    const bool isPushR4 = IsPushR4(line);
    const bool isPopR4 = opcode == OpPOP && line.operand1 == "R4";
    // The pair may go only when nothing between them touches R4 or the stack under it, and
    // no path leaves between them.
    if (isPushR4) {
        if (walk.pushR4 < 0 && !walk.r4Read) {
            walk.pushR4 = index;
            walk.depth = 0;
            return true;
        }
    } else if (isPopR4 && walk.pushR4 >= 0 && walk.depth == 0) {
        context.EmptyLine(lines[static_cast<size_t>(walk.pushR4)]);
        context.EmptyLine(line);
        function.modified = true;
        walk.pushR4 = -1;
        walk.r4Read = false;
        return true;
    }
    if (walk.pushR4 >= 0) {
        if (opcode == OpPUSH && !isPushR4)
            ++walk.depth;
        else if (opcode == OpPOP && walk.depth > 0 && !isPopR4)
            --walk.depth;
        else if (IsJumpOpcode(opcode) || RegisterUseOf(opcode).touchesStack || opcode == OpXRET || opcode == OpPOP ||
                 opcode == OpPUSH || line.unknownInstruction)
            walk.pushR4 = -1;
    }
    // Once R4 counts as read, or no PUSH R4 follows in the region, and no pair is open, what the
    // line does to R4 changes nothing.
    if (isPushR4 || isPopR4 || ((walk.r4Read || index > walk.lastPushR4) && walk.pushR4 < 0))
        return false;
    const bool touchesR4 =
        ((facts.ReadRegisterMask(index, false) | facts.WrittenRegisterMask(index)) & RegisterBit(4)) != 0 ||
        facts.NamesRegisterPart(index, 4);
    if (touchesR4) {
        walk.r4Read = true;
        walk.pushR4 = -1;
    }
    return false;
}

} // namespace qor
