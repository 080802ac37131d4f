// The region clean-up's second walk: the lines the register following finds redundant go, a
// register copy of a known small constant loads the constant, and a frame-address load of R3
// ($LWBPADI) with a single use through DP0+R3 is folded back into one frame-relative access.
#include "optimiser/RegionCleanup.h"

#include "common/Numbers.h"
#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/LoadAnalysis.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <array>

namespace qor {

namespace {

constexpr int NoFrameLine = -1;
// The register of the frame window, which a $LWBPADI loads with a frame address.
constexpr int FrameBaseRegister = 3;

// The $LWBPADI at start removed and its use (if any) made frame-relative at base+displacement.
void MergeFrameAccess(Function& function, PassContext& context, int start, int use, int base, int displacement,
                      int kind) {
    if (context.options.emulateLxs || start < 0)
        return;
    context.EmptyLine(function.lines[static_cast<size_t>(start)]);
    if (use < 0)
        return;
    Line& line = function.lines[static_cast<size_t>(use)];
    const int64_t offset = static_cast<int64_t>(base) + displacement;
    line.opcode = kind == OpPseudoLX ? OpLXS : OpSTXS;
    line.operand2 = std::string("BP") + (offset < 0 ? "-" : "+") + std::to_string(offset < 0 ? -offset : offset);
    context.RebuildLine(line);
}

} // namespace

void FollowAndFoldRegion(int region, bool inRegion, int first, int last, Function& function, RegisterFacts& facts,
                         RegisterValueTable& values, LoadAnalysis& loads, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    if (region >= 0 && static_cast<size_t>(region) < function.regions.size())
        values.registers = function.regions[static_cast<size_t>(region)].entryValues;
    else
        values.ClearRegisterValues();
    for (int reg = 0; reg < 8; ++reg)
        if (loads.ForgottenInSweep() & RegisterBit(reg))
            values.registers[static_cast<size_t>(reg)] = values.NewUnknownValue(true);
    values.stack.clear();
    const bool foldFrame = inRegion && function.regions[static_cast<size_t>(region)].lxsRewrite;
    int frameStart = NoFrameLine;
    int frameBase = 0;
    int frameUse = NoFrameLine;
    int frameDisplacement = 0;
    int frameKind = OpNone;
    int frameUses = 0;
    bool spoiled = false;
    const auto fold = [&] {
        if (frameStart != NoFrameLine && !spoiled && frameUses <= 1) {
            MergeFrameAccess(function, context, frameStart, frameUse, frameBase, frameDisplacement, frameKind);
            loads.ForgetInSweep(FrameBaseRegister);
        }
    };
    // Whether a use of R3 can still spoil a fold: a load of the window starts the watch afresh, so
    // outside one nothing the lines do to R3 matters.
    const auto watching = [&] { return frameStart != NoFrameLine && !spoiled; };
    for (int i = first; i < last; ++i) {
        if (context.FollowLine(i, nullptr, 0) == 8) {
            context.EmptyLine(lines[static_cast<size_t>(i)]);
            continue;
        }
        Line& line = lines[static_cast<size_t>(i)];
        int32_t value = 0;
        if (foldFrame && line.opcode == OpPseudoLWBPADI && line.operand1 == "R3" && EvalNumber(line.operand2, value)) {
            fold();
            frameStart = i;
            frameBase = value;
            frameUse = NoFrameLine;
            frameUses = 0;
            spoiled = false;
            continue;
        }
        if (line.opcode == OpPseudoLX || line.opcode == OpPseudoSTX) {
            // Only "DP0+R3" with a plain number after it goes through the window.
            const std::string& address = line.operand2;
            const std::string rest = address.size() > 6 ? address.substr(6) : std::string();
            int32_t displacement = 0;
            if (address.starts_with("DP0+R3") && (rest.empty() || EvalNumber(rest, displacement))) {
                ++frameUses;
                if (frameUses > 1 || frameStart == NoFrameLine || ParseRegisterName(line.operand1) == 3) {
                    spoiled = true;
                } else {
                    frameUse = i;
                    frameKind = line.opcode;
                    frameDisplacement = displacement;
                }
                continue;
            }
        }
        std::array<int, 8> parameters{};
        if (watching() && (facts.ReadsRegister(i, 3, false) || facts.NamesRegisterPart(i, 3) ||
                           (facts.CallRegisterSets(i, &parameters, nullptr) && parameters[3])))
            spoiled = true;
        if (line.opcode == OpLW) {
            const int source = ParseRegisterName(line.operand2);
            if (source < 0)
                continue;
            int32_t known = 0;
            const std::string text = values.RegisterValue(source);
            const std::string number = text.substr(0, text.find(':'));
            if (!EvalNumber(number, known) || known < 0 || known > 255)
                continue;
            line.opcode = OpLI;
            line.operand2 = IntToString(known);
            context.RebuildLine(line);
        }
        if (!watching())
            continue;
        if (context.GetJumpTargets(i, nullptr, true)) {
            if (context.IsRegisterNeeded(i, 3, true))
                spoiled = true;
        } else if (!line.operand3.empty()) {
            const int target = context.LabelIndex(line.operand3);
            if (target < 0 || context.IsRegisterNeeded(target + 1, 3, true))
                spoiled = true;
        }
    }
    if (!spoiled && frameStart != NoFrameLine && !context.IsRegisterNeeded(last, 3, true))
        fold();
}

} // namespace qor
