// Two neighbouring lines that together move a 32-bit register pair on Cxxx chips. Passes that
// work on single registers leave such pairs alone, so the late steps can still fuse them into one
// 32-bit instruction.
#include "optimiser/RegisterFacts.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"

namespace qor {

namespace {

// Both operands of the LW as whole registers; false for anything else (a byte half, BP, a cell).
bool CopyRegisters(const Line& line, int& destination, int& source) {
    if (line.opcode != OpLW || IsByteRegister(line.operand1) || IsByteRegister(line.operand2))
        return false;
    destination = ParseRegisterName(line.operand1);
    source = ParseRegisterName(line.operand2);
    return destination >= 0 && source >= 0;
}

// Two registers n and n + 1 of one pair (n even), in either order.
bool SamePair(int a, int b) {
    return a >= 0 && b >= 0 && a / 2 == b / 2 && a != b;
}

// The frame offset of an LXS/STXS operand ("BP-3" gives -3), when it is a frame slot.
bool FrameOffset(const std::string& operand, int32_t& offset) {
    return ReadFrameOffset(operand, offset) == FrameOffsetForm::Slot;
}

// The line at index and the one after it (pair[0], pair[1]); null when either is missing.
const Line* LinePair(const std::vector<Line>& lines, int index) {
    if (index < 0 || static_cast<size_t>(index) + 1 >= lines.size())
        return nullptr;
    return &lines[static_cast<size_t>(index)];
}

} // namespace

bool RegisterFacts::IsRegisterPairLw(int index) {
    const std::vector<Line>& lines = function_->lines;
    if (index < 0 || static_cast<size_t>(index) + 1 >= lines.size())
        return false;
    int d1 = -1;
    int s1 = -1;
    int d2 = -1;
    int s2 = -1;
    if (!CopyRegisters(lines[static_cast<size_t>(index)], d1, s1) ||
        !CopyRegisters(lines[static_cast<size_t>(index) + 1], d2, s2))
        return false;
    // Low words first (LW R0,R2; LW R1,R3) or high words first (LW R1,R3; LW R0,R2).
    if (d1 % 2 == 0 && s1 % 2 == 0)
        return d2 == d1 + 1 && s2 == s1 + 1;
    if (d1 % 2 == 1 && s1 % 2 == 1)
        return d2 == d1 - 1 && s2 == s1 - 1;
    return false;
}

bool RegisterFacts::IsRegisterPairLxs(int index) {
    const Line* pair = LinePair(function_->lines, index);
    if (pair == nullptr)
        return false;
    const Line& a = pair[0];
    const Line& b = pair[1];
    if (a.opcode != b.opcode || (a.opcode != OpLXS && a.opcode != OpSTXS))
        return false;
    const int ra = WholeRegisterOperand(a.operand1);
    const int rb = WholeRegisterOperand(b.operand1);
    int32_t oa = 0;
    int32_t ob = 0;
    if (!SamePair(ra, rb) || !FrameOffset(a.operand2, oa) || !FrameOffset(b.operand2, ob))
        return false;
    // The higher register at the higher offset.
    return static_cast<int64_t>(ob) - oa == rb - ra;
}

bool RegisterFacts::IsRegisterPairLx(int index) {
    const Line* pair = LinePair(function_->lines, index);
    if (pair == nullptr)
        return false;
    const Line& a = pair[0];
    const Line& b = pair[1];
    if (a.opcode != b.opcode || (a.opcode != OpLX && a.opcode != OpSTX))
        return false;
    const int ra = WholeRegisterOperand(a.operand1);
    const int rb = WholeRegisterOperand(b.operand1);
    if (ra < 0 || ra % 2 != 0 || rb != ra + 1)
        return false;
    // "DP0+R1+1" then "DP0+R1": the same page and index register, the first word one higher.
    return a.operand2.size() == 8 && a.operand2.ends_with("+1") && b.operand2.size() == 6 &&
           a.operand2.starts_with(b.operand2);
}

bool RegisterFacts::IsRegisterPairLi(int index, int32_t& value32) {
    const Line* pair = LinePair(function_->lines, index);
    if (pair == nullptr)
        return false;
    const Line& a = pair[0];
    const Line& b = pair[1];
    if (a.opcode != OpLI || b.opcode != OpLI)
        return false;
    const int ra = WholeRegisterOperand(a.operand1);
    const int rb = WholeRegisterOperand(b.operand1);
    int32_t va = 0;
    int32_t vb = 0;
    if (!SamePair(ra, rb) || !EvalNumber(a.operand2, va) || !EvalNumber(b.operand2, vb))
        return false;
    const int32_t low = ra % 2 == 0 ? va : vb;
    const int32_t high = ra % 2 == 0 ? vb : va;
    // Each load writes one 16-bit word: LI R1,-1 and LI R1,65535 load the same high word.
    value32 = static_cast<int32_t>((static_cast<uint32_t>(static_cast<int16_t>(high)) << 16) |
                                   (static_cast<uint32_t>(low) & 0xFFFFu));
    return true;
}

} // namespace qor
