// Register copy removal: a copy LW Rd,Rs goes when renaming the lines around it makes it
// needless. Three ways are tried:
//  A  the uses of Rd after the copy read Rs instead, up to where Rd is loaded again or flow
//     leaves the straight code;
//  B  the line that produced Rs writes Rd, and the lines between it and the copy use Rd;
//  C  like B for a copy into an index register (R1-R3) from another class, renaming only whole
//     operands, since an index register may stand where R0 or R4-R7 cannot (DP0+R1).
// Every rename is checked against what the renamed lines then read and write: a line that uses
// one of the two registers without naming it (a port number in R0, a result of a call, a pair)
// would keep its old register, so such a stretch is left alone. Flow out of or into a renamed
// stretch is asked whether it still needs either register; any label ends a stretch, also the
// optimiser's own "X" labels, since a jump may enter there with the registers as they were.
#include "optimiser/RegisterCopies.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

namespace qor {

namespace {

bool IsIndexClass(int reg) {
    return reg >= 1 && reg <= 3;
}

RegisterMask Moved(RegisterMask mask, int from, int to) {
    if (!(mask & RegisterBit(from)))
        return mask;
    return static_cast<RegisterMask>((mask & ~RegisterBit(from)) | RegisterBit(to));
}

// Lines whose flow the walks cannot follow: nothing is renamed across them.
bool IsOpaque(const Line& line) {
    return line.unknownInstruction || RegisterUseOf(line.opcode).flow == FlowForm::Opaque;
}

// Whether the line ends the flow of the straight code (a return or a call that the register
// analysis treats as taking every register).
bool EndsFlow(const RegisterFacts& facts, const Line& line, int index) {
    return line.opcode == OpXRET || line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(index);
}

class CopyRemover {
public:
    CopyRemover(Function& function, RegisterFacts& facts, PassContext& context)
        : function_(function), facts_(facts), context_(context), lines_(function.lines) {}

    // Removes the copy on line h when a method applies.
    void Examine(int h);

private:
    int Count() const { return static_cast<int>(lines_.size()); }
    bool Needed(int index, int reg) { return context_.IsRegisterNeeded(index, reg, true); }
    // A use of the register the renames cannot follow: a byte half or a pair.
    bool UsesPartOf(int index, int reg) {
        return facts_.NamesRegisterPart(index, reg) || facts_.PairUsesRegister(index, reg);
    }
    // On Cxxx chips the late steps fuse a register-pair copy into one 32-bit move, so neither
    // of its lines is renamed.
    bool PartOfRegisterPair(int index) {
        return context_.isCxxx && (facts_.IsRegisterPairLw(index) || facts_.IsRegisterPairLw(index - 1));
    }
    // The line of a jump's target label; -1 when the target is no label of the function.
    int TargetLine(const Line& line) { return context_.LabelIndex(line.operand3); }

    bool ForwardRename(int h);
    // Rs is not read after the copy before something loads it again.
    bool SourceUnusedAfter(int h);
    int ProducerForTextRename(int h);
    int ProducerForOperandRename(int h);

    // The line's operands with `from` written as `to` (whole operands only, or every register
    // token); a $XCALL keeps its callee name.
    std::pair<std::string, std::string> Renamed(const Line& line, int from, int to, bool wholeOperands) const;
    // Whether renaming lines first..end-1 moves every use of `from` to `to` and nothing else.
    bool RenameIsExact(int first, int end, int from, int to, bool wholeOperands);
    void Rename(int first, int end, int from, int to, bool wholeOperands);

    Function& function_;
    RegisterFacts& facts_;
    PassContext& context_;
    std::vector<Line>& lines_;
    int rd_ = -1;
    int rs_ = -1;
};

std::pair<std::string, std::string> CopyRemover::Renamed(const Line& line, int from, int to, bool wholeOperands) const {
    if (line.opcode == OpPseudoXCALL || line.opcode == OpNone)
        return {line.operand1, line.operand2};
    const std::string fromName = RegisterName(from);
    const std::string toName = RegisterName(to);
    if (wholeOperands)
        return {line.operand1 == fromName ? toName : line.operand1, line.operand2 == fromName ? toName : line.operand2};
    return {RenameInOperand(line.operand1, fromName, toName), RenameInOperand(line.operand2, fromName, toName)};
}

bool CopyRemover::RenameIsExact(int first, int end, int from, int to, bool wholeOperands) {
    for (int i = first; i < end; ++i) {
        Line& line = lines_[static_cast<size_t>(i)];
        const RegisterMask read = facts_.ReadRegisterMask(i, false);
        const RegisterMask written = facts_.WrittenRegisterMask(i);
        if (((read | written) & RegisterBit(to)) || UsesPartOf(i, from))
            return false;
        auto [operand1, operand2] = Renamed(line, from, to, wholeOperands);
        if (operand1 == line.operand1 && operand2 == line.operand2) {
            if ((read | written) & RegisterBit(from))
                return false;
            continue;
        }
        if (line.locked || PartOfRegisterPair(i))
            return false;
        std::swap(line.operand1, operand1);
        std::swap(line.operand2, operand2);
        line.ForgetFacts();
        const bool exact = facts_.ReadRegisterMask(i, false) == Moved(read, from, to) &&
                           facts_.WrittenRegisterMask(i) == Moved(written, from, to);
        std::swap(line.operand1, operand1);
        std::swap(line.operand2, operand2);
        line.ForgetFacts();
        if (!exact)
            return false;
    }
    return true;
}

void CopyRemover::Rename(int first, int end, int from, int to, bool wholeOperands) {
    for (int i = first; i < end; ++i) {
        Line& line = lines_[static_cast<size_t>(i)];
        auto [operand1, operand2] = Renamed(line, from, to, wholeOperands);
        if (operand1 == line.operand1 && operand2 == line.operand2)
            continue;
        line.operand1 = std::move(operand1);
        line.operand2 = std::move(operand2);
        context_.RebuildLine(line);
    }
}

// Method A: scans from the copy to the first stop. Every stop that ends the renamed stretch asks
// whether the code behind it still needs Rd (the copy no longer loads it) or Rs (the renamed
// lines may have changed it).
bool CopyRemover::ForwardRename(int h) {
    const int region = context_.RegionOfLine(h);
    if (function_.regions[static_cast<size_t>(region)].used[static_cast<size_t>(rd_)])
        return false;
    int j = h + 1;
    for (; j < Count(); ++j) {
        const Line& line = lines_[static_cast<size_t>(j)];
        if (line.label || EndsFlow(facts_, line, j))
            break;
        if (line.opcode == OpNone && !line.unknownInstruction)
            continue;
        if (IsOpaque(line) || line.opcode == OpLCALL)
            return false;
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            const int target = TargetLine(line);
            if (target < 0 || Needed(target, rd_) || Needed(target, rs_))
                return false;
            if (line.opcode == OpSJMP || line.opcode == OpLJMP)
                break;
        }
        if (line.opcode == OpRJMP) {
            // A switch: its table's targets are asked below; a jump through an unknown table is
            // flow nobody can follow.
            if (!context_.GetJumpTargets(j, nullptr, true))
                return false;
            break;
        }
        if (facts_.LoadsRegister(j, rd_) && !UsesPartOf(j, rd_))
            break;
        if (facts_.ReadsRegister(j, rs_, false) || UsesPartOf(j, rd_) || UsesPartOf(j, rs_) ||
            facts_.CallReads(j, rd_) || !facts_.CallPreserves(j, rd_) || !facts_.CallPreserves(j, rs_))
            return false;
    }
    if (j < Count() && (Needed(j, rd_) || Needed(j, rs_)))
        return false;
    if (!RenameIsExact(h + 1, j, rd_, rs_, false))
        return false;
    Rename(h + 1, j, rd_, rs_, false);
    return true;
}

bool CopyRemover::SourceUnusedAfter(int h) {
    for (int j = h + 1; j < Count(); ++j) {
        const Line& line = lines_[static_cast<size_t>(j)];
        if (line.label || EndsFlow(facts_, line, j) || line.opcode == OpSJMP || line.opcode == OpLJMP ||
            line.opcode == OpRJMP)
            return !Needed(j, rs_);
        if (line.opcode == OpNone && !line.unknownInstruction)
            continue;
        if (IsOpaque(line))
            return false;
        if (line.opcode == OpLCALL) {
            std::array<int, 8> helperReads{};
            HelperRegisters(line.operand1, helperReads);
            if (helperReads[static_cast<size_t>(rs_)])
                return false;
        }
        if (line.opcode == OpPseudoXCALL) {
            if (facts_.CallReads(j, rs_))
                return false;
            if (!facts_.CallPreserves(j, rs_))
                return true;
        }
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            const int target = TargetLine(line);
            if (target < 0 || Needed(target, rs_))
                return false;
        }
        if (facts_.ReadsRegister(j, rs_, true) || UsesPartOf(j, rd_) || UsesPartOf(j, rs_))
            return false;
        if (facts_.LoadsRegister(j, rs_))
            return true;
    }
    return true;
}

// Method B's producer: the nearest load of Rs before the copy with no use of Rd in between;
// -1 when there is none within the straight code.
int CopyRemover::ProducerForTextRename(int h) {
    for (int k = h - 1; k >= 0; --k) {
        const Line& line = lines_[static_cast<size_t>(k)];
        if (line.label || IsOpaque(line) || EndsFlow(facts_, line, k))
            return -1;
        if (line.opcode == OpNone)
            continue;
        if (line.opcode == OpRJMP || line.opcode == OpLCALL || line.opcode == OpPseudoXCALL)
            return -1;
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            const int target = TargetLine(line);
            if (target < 0 || Needed(target, rs_) || Needed(target, rd_))
                return -1;
        }
        if (facts_.LoadedRegister(k) == rs_ && !UsesPartOf(k, rs_))
            return facts_.ReadsRegister(k, rd_, false) ? -1 : k;
        if (facts_.ReadsRegister(k, rd_, false) || UsesPartOf(k, rd_) || UsesPartOf(k, rs_))
            return -1;
    }
    return -1;
}

// Method C's producer, as B's, but a $XCALL that keeps both registers and does not take Rs may
// lie between.
int CopyRemover::ProducerForOperandRename(int h) {
    for (int k = h - 1; k >= 0; --k) {
        const Line& line = lines_[static_cast<size_t>(k)];
        if (line.label || IsOpaque(line) || EndsFlow(facts_, line, k))
            return -1;
        if (line.opcode == OpNone)
            continue;
        if (line.opcode == OpRJMP || line.opcode == OpLCALL)
            return -1;
        if (!facts_.CallPreserves(k, rs_) || !facts_.CallPreserves(k, rd_) || facts_.CallReads(k, rs_))
            return -1;
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            const int target = TargetLine(line);
            if (target < 0 || Needed(target, rs_) || Needed(target, rd_))
                return -1;
        }
        if (facts_.LoadsRegister(k, rs_) && !UsesPartOf(k, rs_))
            return k;
        if (facts_.ReadsRegister(k, rd_, false) || UsesPartOf(k, rd_) || UsesPartOf(k, rs_))
            return -1;
    }
    return -1;
}

void CopyRemover::Examine(int h) {
    Line& copy = lines_[static_cast<size_t>(h)];
    if (copy.isProtected || copy.locked)
        return;
    int r1 = -1;
    int r2 = -1;
    facts_.ReadRegisters(h, r1, r2, false);
    rd_ = r1;
    rs_ = r2;
    if (rd_ < 0 || rs_ < 0 || rd_ == rs_)
        return;
    const int region = context_.RegionOfLine(h);
    const bool sourceUsedByRegion = function_.regions[static_cast<size_t>(region)].used[static_cast<size_t>(rs_)];
    bool removed = false;
    if (IsIndexClass(rd_) && !IsIndexClass(rs_)) {
        if (!sourceUsedByRegion && !Needed(h + 1, rs_) && SourceUnusedAfter(h)) {
            const int k = ProducerForOperandRename(h);
            removed = k >= 0 && RenameIsExact(k, h, rs_, rd_, true);
            if (removed)
                Rename(k, h, rs_, rd_, true);
        }
    } else {
        removed = ForwardRename(h);
        if (!removed && !(IsIndexClass(rs_) && !IsIndexClass(rd_)) && !sourceUsedByRegion && SourceUnusedAfter(h)) {
            const int k = ProducerForTextRename(h);
            removed = k >= 0 && RenameIsExact(k, h, rs_, rd_, false);
            if (removed)
                Rename(k, h, rs_, rd_, false);
        }
    }
    if (removed)
        context_.EmptyLine(copy);
}

} // namespace

void RemoveRegisterCopies(Function& function, RegisterFacts& facts, PassContext& context) {
    CopyRemover remover(function, facts, context);
    for (int h = 0; h < static_cast<int>(function.lines.size()); ++h) {
        const Line& line = function.lines[static_cast<size_t>(h)];
        if (line.opcode != OpLW || IsByteRegister(line.operand1) || IsByteRegister(line.operand2) ||
            ParseRegisterName(line.operand1) < 0 || ParseRegisterName(line.operand2) < 0)
            continue;
        if (context.isCxxx && facts.IsRegisterPairLw(h)) {
            ++h;
            continue;
        }
        remover.Examine(h);
    }
}

} // namespace qor
