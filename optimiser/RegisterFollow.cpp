// The register following passes: one region walked from the entry table the load analysis left,
// each line either dropped (its value is in place), turned into a move (another register holds
// the value) or simplified on the values the table knows.
#include "optimiser/RegisterFollow.h"

#include "common/Numbers.h"
#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterValueTable.h"

#include <vector>

namespace qor {

namespace {

// The lines that multiply by a factor through shifts and adds; all but the last are inserted in
// front of the UMUL, the last replaces it. "n" stands for the other factor's register.
struct MultiplySteps {
    int factor;
    int firstShift;
    int secondShift;
};
constexpr MultiplySteps Multiplies[] = {
    {3, 1, 0}, {5, 2, 0}, {9, 3, 0}, {17, 4, 0}, {6, 1, 1}, {10, 2, 1}, {12, 1, 2}, {18, 3, 1}, {20, 2, 2}, {24, 1, 3},
};

// The constant a value text stands for.
bool KnownNumber(const std::string& value, int32_t& number) {
    return !value.empty() && EvalNumber(value, number);
}

// The rewrites of a line on the values the table knows, in one function.
class Simplifier {
public:
    Simplifier(Function& function, RegisterValueTable& values, PassContext& context)
        : function_(function), values_(values), context_(context) {}

    // 1 when the line (or the lines around it) changed on what the register table knows.
    int SimplifyWithKnownRegisters(int line);

private:
    // The UMUL by a known factor as shifts and adds; 1 when it was rewritten.
    int SimplifyMultiply(int index);
    // A switch of DP0's page to the page it already has, with the PUSH and POP around it, removed.
    int SimplifyPageSwitch(int index);

    Function& function_;
    RegisterValueTable& values_;
    PassContext& context_;
};

int Simplifier::SimplifyWithKnownRegisters(int index) {
    Line& line = function_.lines[static_cast<size_t>(index)];
    const int source = IsByteRegister(line.operand2) ? -1 : OperandRegister(line.operand2);
    const int target = IsByteRegister(line.operand1) ? -1 : OperandRegister(line.operand1);
    int32_t value = 0;
    switch (line.opcode) {
    case OpCMP:
    case OpADD:
    case OpAND:
    case OpOR:
    case OpSUB: {
        if (target < 0 || source < 0 || !KnownNumber(values_.RegisterValue(source), value) || value < 0 || value > 255)
            return 0;
        const int opcode = line.opcode;
        line.opcode = opcode == OpCMP ? OpCPI : opcode == OpAND ? OpANI : opcode == OpOR ? OpORI : OpADI;
        line.operand2 = IntToString(opcode == OpSUB ? -value : value);
        context_.RebuildLine(line);
        return 1;
    }
    case OpSTW:
        return line.operand2 == "DP0H" ? SimplifyPageSwitch(index) : 0;
    case OpJRZ:
    case OpJRNZ: {
        if (target < 0 || !KnownNumber(values_.RegisterValue(target), value))
            return 0;
        const bool jumps = (value == 0) == (line.opcode == OpJRZ);
        if (!jumps) {
            context_.EmptyLine(line);
            return 1;
        }
        line.opcode = OpSJMP;
        line.operand1 = line.operand2;
        line.operand2.clear();
        context_.RebuildLine(line);
        return 1;
    }
    case OpSHL: {
        std::vector<Line>& lines = function_.lines;
        if (target < 0 || !KnownNumber(line.operand2, value) || index + 1 >= static_cast<int>(lines.size()))
            return 0;
        Line& next = lines[static_cast<size_t>(index) + 1];
        const int copy = OperandRegister(next.operand1);
        if (next.opcode != OpLW || next.label || IsByteRegister(next.operand1) || IsByteRegister(next.operand2) ||
            OperandRegister(next.operand2) != target || copy < 0 || copy == target ||
            context_.IsRegisterNeeded(index + 2, target, true))
            return 0;
        // Shifting the copy instead leaves the original register unchanged and no longer needed.
        const std::string shift = line.operand2;
        line.opcode = OpLW;
        line.operand1 = next.operand1;
        line.operand2 = RegisterName(target);
        next.opcode = OpSHL;
        next.operand2 = shift;
        context_.RebuildLine(line);
        context_.RebuildLine(next);
        values_.registers[static_cast<size_t>(copy)] = values_.NewUnknownValue(true);
        values_.registers[static_cast<size_t>(target)] = values_.NewUnknownValue(true);
        return 1;
    }
    case OpUMUL:
        return SimplifyMultiply(index);
    default:
        return 0;
    }
}

int Simplifier::SimplifyMultiply(int index) {
    Line& line = function_.lines[static_cast<size_t>(index)];
    const int other = IsByteRegister(line.operand1) ? -1 : OperandRegister(line.operand1);
    if (other < 0 || other == 7)
        return 0;
    // The table holds the product "k*x" after the line: k is what R7 held before it.
    const std::string product = values_.RegisterValue(7);
    const size_t star = product.find('*');
    int32_t factor = 0;
    if (star == std::string::npos || star == 0 || !EvalNumber(std::string_view(product).substr(0, star), factor))
        return 0;
    const std::string n = RegisterName(other);
    if (factor == 0 || factor == 1) {
        line.opcode = factor == 0 ? OpLI : OpLW;
        line.operand1 = "R7";
        line.operand2 = factor == 0 ? "0" : n;
        context_.RebuildLine(line);
        return 1;
    }
    if (!context_.options.emulateLxs)
        return 0;
    for (const MultiplySteps& steps : Multiplies) {
        if (steps.factor != factor)
            continue;
        const bool isProtected = line.isProtected;
        int at = index;
        context_.InsertInstruction(at, OpLW, "R7", n, isProtected);
        context_.InsertInstruction(at, OpSHL, "R7", IntToString(steps.firstShift), isProtected);
        if (steps.secondShift != 0)
            context_.InsertInstruction(at, OpADD, "R7", n, isProtected);
        Line& last = function_.lines[static_cast<size_t>(at)];
        last.opcode = steps.secondShift != 0 ? OpSHL : OpADD;
        last.operand1 = "R7";
        last.operand2 = steps.secondShift != 0 ? IntToString(steps.secondShift) : n;
        context_.RebuildLine(last);
        return 1;
    }
    return 0;
}

int Simplifier::SimplifyPageSwitch(int index) {
    std::vector<Line>& lines = function_.lines;
    const int count = static_cast<int>(lines.size());
    const Line& line = lines[static_cast<size_t>(index)];
    const int reg = IsByteRegister(line.operand1) ? -1 : OperandRegister(line.operand1);
    if (reg < 0)
        return 0;
    const std::string value = values_.RegisterValue(reg);
    const auto textAt = [&](int at) { return at >= 0 && at < count ? lines[static_cast<size_t>(at)].text : ""; };
    const auto bracketed = [&](int push, int pop) { return textAt(push) == " PUSH DP0" && textAt(pop) == " POP DP0"; };
    // Page 0 is what DP1 always addresses on chips whose DP1H reads 0; on Cxxx chips it may not.
    const bool pageZero = value == "0" && !context_.isCxxx;
    if (value != "*DP0H" && !pageZero)
        return 0;
    for (const int before : {1, 2}) {
        const int push = index - before;
        const int pop = index + 4 - before;
        if (!bracketed(push, pop))
            continue;
        // With page 0 the accesses after the switch go through DP1 instead; each of them must
        // be an access of the form "DP0+...", or the page would matter elsewhere.
        if (pageZero)
            for (int at = index + 1; at < pop; ++at) {
                const Line& access = lines[static_cast<size_t>(at)];
                const bool named = access.operand1.find("DP0") != std::string::npos ||
                                   access.operand2.find("DP0") != std::string::npos;
                if (named && !access.operand2.starts_with("DP0+"))
                    return 0;
            }
        context_.EmptyLine(lines[static_cast<size_t>(push)]);
        context_.EmptyLine(lines[static_cast<size_t>(index)]);
        context_.EmptyLine(lines[static_cast<size_t>(pop)]);
        if (!pageZero)
            return 1;
        for (int at = index + 1; at < pop; ++at) {
            Line& access = lines[static_cast<size_t>(at)];
            if (!access.operand2.starts_with("DP0+"))
                continue;
            access.operand2.replace(0, 3, "DP1");
            context_.RebuildLine(access);
        }
        return 1;
    }
    return 0;
}

} // namespace

bool FollowRegisters(int region, int first, int last, Function& function, RegisterValueTable& values,
                     PassContext& context) {
    std::vector<Line>& lines = function.lines;
    context.StartRegionValues(region);
    Simplifier simplifier(function, values, context);
    bool changed = false;
    for (int i = first; i <= last && i < static_cast<int>(lines.size()); ++i) {
        int suggested = OpLW;
        const int result = context.FollowLine(i, &suggested, 0);
        Line& line = lines[static_cast<size_t>(i)];
        if (result == 8) {
            context.EmptyLine(line);
            changed = true;
        } else if (result >= 0) {
            line.opcode = suggested;
            line.operand2 = RegisterName(result);
            context.RebuildLine(line);
            changed = true;
        } else {
            const size_t before = lines.size();
            if (simplifier.SimplifyWithKnownRegisters(i)) {
                changed = true;
                // Inserted lines stand in front of the one simplified; the walk goes on after it.
                i += static_cast<int>(lines.size() - before);
            }
        }
    }
    if (changed)
        function.modified = true;
    return changed;
}

} // namespace qor
