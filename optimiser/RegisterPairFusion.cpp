// Cxxx chips move a register pair (R0 and R1 as DR0, R2 and R3 as DR1, ...) with one 32-bit
// instruction. The compiler moves pairs word by word; these tests find such neighbouring lines,
// the load phase locks them so the passes keep them together, and the write phase fuses them.
#include "optimiser/RegisterPairFusion.h"

#include "common/Numbers.h"
#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <algorithm>

namespace qor {

namespace {

// The pair a register belongs to as the 32-bit instructions name it.
std::string PairName(int reg) {
    return "DR" + std::to_string(reg / 2);
}

// The lower register of a pair name ("DR2" gives 4; blanks around it allowed); -1 for anything else.
int PairRegister(std::string_view name) {
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.size() != 3 || !name.starts_with("DR") || name[2] < '0' || name[2] > '3')
        return -1;
    return 2 * (name[2] - '0');
}

// The first instruction line before index, skipping emptied lines; -1 when none.
int PreviousInstruction(const std::vector<Line>& lines, int index) {
    for (int k = index - 1; k >= 0; --k)
        if (!lines[static_cast<size_t>(k)].text.empty())
            return k;
    return -1;
}

// DLR DR2,DR0; DLXI DR0,DR2 loads through DR0 directly: the copy goes when nothing reads the
// copied pair afterwards (or the load overwrites it anyway). An offset register stays as it is,
// so only a numeric offset (or none) lets the address pair change.
void FoldCopiedAddress(int index, Function& function, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    Line& load = lines[static_cast<size_t>(index)];
    const int before = PreviousInstruction(lines, index);
    if (before < 0)
        return;
    Line& copy = lines[static_cast<size_t>(before)];
    const std::string_view address = load.operand2;
    const std::string_view base = address.substr(0, address.find('+'));
    int32_t offset = 0;
    const bool plainOffset = base.size() == address.size() || EvalNumber(address.substr(base.size() + 1), offset);
    const int copied = PairRegister(copy.operand1);
    const int source = PairRegister(copy.operand2);
    if (copy.opcode != OpDLR || base != copy.operand1 || !plainOffset || copied < 0 || source < 0 || source == copied)
        return;
    const bool overwritten = PairRegister(load.operand1) == copied;
    if (!overwritten &&
        (context.IsRegisterNeeded(index + 1, copied, false) || context.IsRegisterNeeded(index + 1, copied + 1, false)))
        return;
    load.operand2 = "DR" + std::to_string(source / 2) + std::string(address.substr(base.size()));
    context.RebuildLine(load);
    context.EmptyLine(copy);
}

} // namespace

void LockRegisterPairs(Function& function, RegisterFacts& facts) {
    std::vector<Line>& lines = function.lines;
    for (int i = 0; static_cast<size_t>(i) < lines.size(); ++i) {
        if (facts.IsRegisterPairLxs(i) || facts.IsRegisterPairLx(i)) {
            lines[static_cast<size_t>(i)].locked = true;
            lines[static_cast<size_t>(i) + 1].locked = true;
            ++i;
        }
    }
}

void FuseRegisterPairs(Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    for (int i = 0; static_cast<size_t>(i) < lines.size(); ++i) {
        Line& line = lines[static_cast<size_t>(i)];
        int32_t value = 0;
        if (facts.IsRegisterPairLi(i, value)) {
            const uint32_t bits = static_cast<uint32_t>(value);
            // Two short loads are no longer than one DLIS.
            if (value != 0 && (value < -32768 || value > 32767) && (bits & 0xFFFFu) < 256 && (bits >> 16) < 256) {
                ++i;
                continue;
            }
            const std::string pair = PairName(WholeRegisterOperand(line.operand1));
            line.opcode = value == 0 ? OpDXOR : value >= -32768 && value <= 32767 ? OpDLIS : OpDLI;
            line.operand1 = pair;
            line.operand2 = value == 0 ? pair : IntToString(value);
            context.RebuildLine(line);
            context.EmptyLine(lines[static_cast<size_t>(i) + 1]);
            ++i;
            continue;
        }
        if (line.opcode == OpLI) {
            // A single load of a constant's address keeps that constant where it is.
            context.MarkLocked(line.operand2);
            continue;
        }
        if (facts.IsRegisterPairLw(i)) {
            const Line& next = lines[static_cast<size_t>(i) + 1];
            const int destination = std::min(WholeRegisterOperand(line.operand1), WholeRegisterOperand(next.operand1));
            const int source = std::min(WholeRegisterOperand(line.operand2), WholeRegisterOperand(next.operand2));
            line.opcode = OpDLR;
            line.operand1 = PairName(destination);
            line.operand2 = PairName(source);
            context.RebuildLine(line);
            context.EmptyLine(lines[static_cast<size_t>(i) + 1]);
            // DLXI DR1,..; DLR DR0,DR1 loads DR0 directly when nothing reads DR1 afterwards.
            const int before = PreviousInstruction(lines, i);
            if (before >= 0) {
                Line& load = lines[static_cast<size_t>(before)];
                const bool sourceDead = !context.IsRegisterNeeded(i + 2, source, false) &&
                                        !context.IsRegisterNeeded(i + 2, source + 1, false);
                if ((load.opcode == OpDLA || load.opcode == OpDLXI) && load.operand1 == line.operand2 && sourceDead) {
                    load.operand1 = line.operand1;
                    context.RebuildLine(load);
                    context.EmptyLine(lines[static_cast<size_t>(i)]);
                }
            }
            ++i;
            continue;
        }
        // A pair loaded word by word, the lower register from the higher word: one 32-bit load
        // and a swap of the two words. Pairs stored word by word stay as they are.
        if (line.opcode == OpLX && facts.IsRegisterPairLx(i)) {
            Line& next = lines[static_cast<size_t>(i) + 1];
            const std::string pair = PairName(WholeRegisterOperand(line.operand1));
            line.opcode = OpDLX;
            line.operand1 = pair;
            line.operand2 = next.operand2;
            context.RebuildLine(line);
            next.opcode = OpSWAP;
            next.operand1 = pair;
            next.operand2.clear();
            context.RebuildLine(next);
            ++i;
            continue;
        }
        // A pair loaded word by word from the frame, the lower register from the lower offset: one
        // 32-bit load. The pair loads all move the low word at the lower address into the lower
        // register (DLXS as DLX does), so no swap follows, unlike the indexed pair above whose
        // lower register takes the higher word.
        if (line.opcode == OpLXS && facts.IsRegisterPairLxs(i) && WholeRegisterOperand(line.operand1) % 2 == 0) {
            Line& next = lines[static_cast<size_t>(i) + 1];
            int32_t first = 0;
            int32_t second = 0;
            ReadFrameOffset(line.operand2, first);
            ReadFrameOffset(next.operand2, second);
            const std::string pair = PairName(WholeRegisterOperand(line.operand1));
            line.opcode = OpDLXS;
            line.operand1 = pair;
            line.operand2 = first < second ? line.operand2 : next.operand2;
            context.RebuildLine(line);
            context.EmptyLine(next);
            ++i;
            continue;
        }
        if (line.opcode == OpDLXI) {
            FoldCopiedAddress(i, function, context);
            continue;
        }
        if (line.opcode >= OpDCMP && line.opcode <= OpDRDIO) {
            bool changed = false;
            auto toPair = [&changed](std::string& operand) {
                const int reg = WholeRegisterOperand(operand);
                if (reg >= 0) {
                    operand = PairName(reg);
                    changed = true;
                }
            };
            toPair(line.operand1);
            if (line.opcode < OpDNOT)
                toPair(line.operand2);
            if (changed)
                context.RebuildLine(line);
        }
    }
}

} // namespace qor
