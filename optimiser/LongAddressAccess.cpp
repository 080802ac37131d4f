// Chips of the Cxxx family address a static object directly with LXL and STXL. Where the compiler
// loads the object's address into R1-R3 and the very next line accesses memory through that
// register, and no second access goes through it before its next address load, the access takes
// the address itself. The LI stays: the register still holds the address for any other reader,
// and the passes behind drop the load once nothing reads it.
#include "optimiser/LongAddressAccess.h"

#include "common/RegisterNames.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

namespace qor {

namespace {

bool IsSymbolLoad(const Line& line, int& reg) {
    reg = ParseRegisterName(line.operand1);
    return line.opcode == OpLI && line.operand1.size() == 2 && reg >= 1 && reg <= 3 && line.operand2.starts_with('_');
}

bool IsPlainAccess(int opcode) {
    return opcode == OpLX || opcode == OpSTX;
}

// The access on the line after the LI as LXL/STXL of the LI's address; false when it does not
// qualify.
bool FuseLiIntoLongAccess(int load, Function& function, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    if (load < 0 || static_cast<size_t>(load) + 1 >= lines.size())
        return false;
    const Line& li = lines[static_cast<size_t>(load)];
    Line& access = lines[static_cast<size_t>(load) + 1];
    // Only the bare form "DP0+R1": a displacement has no place in the long address.
    if (!IsPlainAccess(access.opcode) || access.locked || access.operand2.size() != 6 ||
        access.operand2.substr(4) != li.operand1)
        return false;
    access.opcode = access.opcode == OpLX ? OpLXL : OpSTXL;
    access.operand2 = access.operand2.substr(0, 4) + li.operand2;
    context.RebuildLine(access);
    return true;
}

} // namespace

bool TrackCxxxSymbolRegisters(Function& function, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    std::array<int, 4> lastLoad{-1, -1, -1, -1};
    std::array<int, 4> used{};
    bool changed = false;
    for (int c = 0; c < static_cast<int>(lines.size()); ++c) {
        const Line& line = lines[static_cast<size_t>(c)];
        int reg = -1;
        if (IsSymbolLoad(line, reg)) {
            const size_t r = static_cast<size_t>(reg);
            if (lastLoad[r] >= 0)
                changed = FuseLiIntoLongAccess(lastLoad[r], function, context) || changed;
            lastLoad[r] = c;
            used[r] = 0;
            continue;
        }
        if (!IsPlainAccess(line.opcode) || line.operand2.size() < 6)
            continue;
        const size_t plus = line.operand2.find('+');
        reg = plus == std::string::npos ? -1 : ParseRegisterName(line.operand2.substr(plus + 1, 2));
        if (reg < 1 || reg > 3 || lastLoad[static_cast<size_t>(reg)] < 0)
            continue;
        const size_t r = static_cast<size_t>(reg);
        if (used[r]) {
            // A second access through the register: the load serves both and stays as it is.
            lastLoad[r] = -1;
            used[r] = 0;
        } else {
            used[r] = 1;
        }
    }
    for (size_t r = 1; r <= 3; ++r)
        if (lastLoad[r] >= 0)
            changed = FuseLiIntoLongAccess(lastLoad[r], function, context) || changed;
    if (changed)
        function.modified = true;
    return changed;
}

} // namespace qor
