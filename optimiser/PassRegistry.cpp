// The table of steps. A step is built when its row names the function that runs it.
#include "optimiser/PassRegistry.h"

#include "common/TextHelpers.h"
#include "optimiser/COptim.h"
#include "optimiser/CallParameters.h"
#include "optimiser/CallResolution.h"
#include "optimiser/CodeMove.h"
#include "optimiser/CompareImmediate.h"
#include "optimiser/ExtendedEmulation.h"
#include "optimiser/FrameAnalysis.h"
#include "optimiser/IntrinsicExpansion.h"
#include "optimiser/JumpRanges.h"
#include "optimiser/LiOffsetFolding.h"
#include "optimiser/LongAddressAccess.h"
#include "optimiser/LxsConversion.h"
#include "optimiser/PeepholeEngine.h"
#include "optimiser/PseudoLowering.h"
#include "optimiser/PushPopRemoval.h"
#include "optimiser/ReferenceCollection.h"
#include "optimiser/RegionCleanup.h"
#include "optimiser/RegisterCopies.h"
#include "optimiser/RegisterFollow.h"
#include "optimiser/ScrambleRegisters.h"
#include "optimiser/TraceCalls.h"
#include "optimiser/UncalledFunctions.h"
#include "optimiser/UnreachableCode.h"
#include "optimiser/UselessCode.h"
#include "optimiser/XPushRewrite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

namespace {

using S = PassScope;

bool RunCompact(COptim& optim, PassArguments&) {
    return optim.Compact();
}

bool RunCollectReferences(COptim& optim, PassArguments&) {
    CollectReferences(*optim.current, optim.functionNames, optim.symbols, optim.moduleName, optim.services);
    return false;
}

bool RunLowerPseudo(COptim& optim, PassArguments&) {
    return LowerPseudoInstructions(*optim.current, optim.services);
}

bool RunAnalyseLxs(COptim& optim, PassArguments&) {
    // The walk only reads the lines.
    const JumpLandingScope landings(optim.jumpLandings);
    AnalyseLxs(*optim.current, optim.dataLines, optim.facts, optim.values, optim.services);
    return false;
}

bool RunAnalyseFrame(COptim& optim, PassArguments&) {
    // The walk empties PUSH/POP pairs but makes no jump and moves no label.
    const JumpLandingScope landings(optim.jumpLandings);
    AnalyseRegionsAndLocals(*optim.current, optim.facts, optim.values, optim.services);
    return false;
}

bool RunFarPointers(COptim& optim, PassArguments&) {
    RewriteFarPointers(*optim.current, optim.facts, optim.values, optim.services);
    return false;
}

bool RunCallMethods(COptim& optim, PassArguments&) {
    if (optim.symbols)
        ResolveCallMethods(*optim.current, *optim.symbols, optim.moduleName, optim.services);
    return false;
}

bool RunAnalyseLoads(COptim& optim, PassArguments& arguments) {
    optim.loads.Analyse(arguments.value);
    return false;
}

bool RunRegisterFollow(COptim& optim, PassArguments& arguments) {
    return FollowRegisters(arguments.region, arguments.first, arguments.last, *optim.current, optim.values,
                           optim.services);
}

bool RunCompareImmediate(COptim& optim, PassArguments&) {
    return MergeCompareImmediate(*optim.current, optim.facts, optim.services);
}

bool RunLiLxStx(COptim& optim, PassArguments& arguments) {
    return OptimizeLiLxStx(arguments.first, arguments.last, *optim.current, optim.facts, optim.services);
}

bool RunCodeMove(COptim& optim, PassArguments&) {
    return MoveIfSwitchCode(*optim.current, optim.facts, optim.values, optim.services);
}

bool RunScramble(COptim& optim, PassArguments&) {
    // Renaming never changes where a jump goes: the liveness queries share one index of the
    // labels' lines.
    const JumpLandingScope landings(optim.jumpLandings);
    return ScrambleRegisters(*optim.current, optim.facts, optim.values, optim.services);
}

bool RunXPush(COptim& optim, PassArguments& arguments) {
    return MergeXPush(arguments.region, arguments.first, arguments.last, *optim.current, optim.facts, optim.values,
                      optim.services);
}

bool RunCxxxSymbolRegisters(COptim& optim, PassArguments&) {
    return TrackCxxxSymbolRegisters(*optim.current, optim.services);
}

bool RunLongAccess(COptim& optim, PassArguments&) {
    return RewriteLongAccess(*optim.current);
}

bool RunUncalledFunctions(COptim& optim, PassArguments&) {
    return RemoveUncalledFunctions(optim.functions, optim.current, optim.symbols, optim.services);
}

// The texts of the current function's lines, to tell whether a step that reports nothing changed them.
std::vector<std::string> LineTexts(const COptim& optim) {
    std::vector<std::string> texts;
    texts.reserve(optim.current->lines.size());
    for (const Line& line : optim.current->lines)
        texts.push_back(line.text);
    return texts;
}

// Whether the step changed the function's texts, compared in place rather than copied again.
bool TextsChanged(const COptim& optim, const std::vector<std::string>& before) {
    const std::vector<Line>& lines = optim.current->lines;
    if (lines.size() != before.size())
        return true;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].text != before[k])
            return true;
    return false;
}

template <void (*Sweeps)(Function&, PassContext&, PeepholeState&)>
bool RunPatternTables(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    Sweeps(*optim.current, optim.services, *optim.peephole);
    return TextsChanged(optim, before);
}

bool RunCxxxPatterns(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    ApplyCxxxTable(*optim.current, optim.facts, optim.services, *optim.peephole);
    return TextsChanged(optim, before);
}

bool RunPushPop(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    RemovePushPop(*optim.current, optim.facts, optim.services);
    return TextsChanged(optim, before);
}

bool RunEmulateExtended(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    EmulateExtendedInstructions(*optim.current, optim.services);
    return TextsChanged(optim, before);
}

bool RunTraceCalls(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    CheckTraceCalls(*optim.current, optim.services);
    return TextsChanged(optim, before);
}

bool RunCallParameters(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    CheckCallParameters(*optim.current, optim.facts, optim.services);
    return TextsChanged(optim, before);
}

bool RunRegisterCopies(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    RemoveRegisterCopies(*optim.current, optim.facts, optim.services);
    return TextsChanged(optim, before);
}

bool RunUselessCode(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    {
        // Lines are only removed, never given a jump or a label, and leave the function together
        // at the end: the liveness queries share one index of the labels' lines.
        const JumpLandingScope landings(optim.jumpLandings);
        RemoveUselessCode(*optim.current, optim.facts, optim.services);
    }
    return TextsChanged(optim, before);
}

bool RunLxsConversion(COptim& optim, PassArguments& arguments) {
    const std::vector<std::string> before = LineTexts(optim);
    {
        // The conversion inserts lines but makes no jump and no label: the liveness queries share
        // one index of the labels' lines.
        const JumpLandingScope landings(optim.jumpLandings);
        ConvertLxs(*optim.current, optim.facts, optim.services, arguments.value);
    }
    return TextsChanged(optim, before);
}

// The clean-up changes only the lines of its region, so only those are compared: a sweep over
// every region then costs the length of the function, not its square.
std::vector<std::string> RegionTexts(const COptim& optim, int first, int last) {
    const std::vector<Line>& lines = optim.current->lines;
    std::vector<std::string> texts;
    const int64_t end = std::min<int64_t>(int64_t{last} + 1, static_cast<int64_t>(lines.size()));
    texts.reserve(static_cast<size_t>(std::max<int64_t>(end - std::max(first, 0), 0)));
    for (int i = std::max(first, 0); i <= last && static_cast<size_t>(i) < lines.size(); ++i)
        texts.push_back(lines[static_cast<size_t>(i)].text);
    return texts;
}

// Whether the texts RegionTexts would take now differ from before, compared in place.
bool RegionTextsChanged(const COptim& optim, int first, int last, const std::vector<std::string>& before) {
    const std::vector<Line>& lines = optim.current->lines;
    size_t k = 0;
    for (int i = std::max(first, 0); i <= last && static_cast<size_t>(i) < lines.size(); ++i, ++k)
        if (k == before.size() || lines[static_cast<size_t>(i)].text != before[k])
            return true;
    return k != before.size();
}

bool RunRegionCleanup(COptim& optim, PassArguments& arguments) {
    const std::vector<std::string> before = RegionTexts(optim, arguments.first, arguments.last);
    CleanUpRegion(arguments.region, arguments.first, arguments.last, arguments.value != 0, *optim.current, optim.facts,
                  optim.values, optim.loads, optim.jumpLandings, optim.services);
    return RegionTextsChanged(optim, arguments.first, arguments.last, before);
}

bool RunLatePatterns(COptim& optim, PassArguments& arguments) {
    const std::vector<std::string> before = LineTexts(optim);
    ApplyLateTables(*optim.current, optim.facts, optim.services, *optim.peephole, arguments.value);
    return TextsChanged(optim, before);
}

bool RunUnreachableCode(COptim& optim, PassArguments&) {
    const std::vector<std::string> before = LineTexts(optim);
    RemoveUnreachable(*optim.current, optim.dataLines, optim.services);
    return TextsChanged(optim, before);
}

bool RunJumpRanges(COptim& optim, PassArguments&) {
    return FixJumpRanges(*optim.current, optim.services);
}

// clang-format off
constexpr std::array<PassEntry, PassCount> Passes = {{
    {PassId::JumpPatterns, "jump-patterns", S::Function, RunPatternTables<ApplyLoadTables>, nullptr, "jump and bit-test pattern tables"},
    {PassId::CxxxPatterns, "cxxx-patterns", S::Function, RunCxxxPatterns, nullptr, "Cxxx pattern table and locked instruction pairs"},
    {PassId::PatternMatch, "pattern-match", S::Function, RunPatternTables<PatternMatch>, nullptr, "peephole pattern matching"},
    {PassId::AnalyseLxs, "analyse-lxs", S::Function, RunAnalyseLxs, nullptr, "LXS/STXS statistics"},
    {PassId::AnalyseFrame, "analyse-frame", S::Function, RunAnalyseFrame, nullptr, "regions, locals and used registers"},
    {PassId::FarPointers, "far-pointers", S::Function, RunFarPointers, nullptr, "far-pointer and external-memory routine names"},
    {PassId::CallMethods, "call-methods", S::Function, RunCallMethods, nullptr, "call methods of the callees"},
    {PassId::Compact, "compact", S::Function, RunCompact, nullptr, "drop the emptied lines"},
    {PassId::CollectReferences, "collect-references", S::Function, RunCollectReferences, nullptr, "defined and referenced names"},
    {PassId::LxsConversion, "lxs-conversion", S::Function, RunLxsConversion, "threshold", "LXS/STXS to LX/STX"},
    {PassId::CompareImmediate, "CpiMerge", S::Function, RunCompareImmediate, nullptr, "LI/CMP to CPI"},
    {PassId::CallParameters, "call-parameters", S::Function, RunCallParameters, nullptr, "register parameters of $XCALL calls"},
    {PassId::ScrambleRegisters, "Scramble", S::Function, RunScramble, nullptr, "register scrambling"},
    {PassId::LiLxStx, "LiFold", S::Region, RunLiLxStx, nullptr, "LI offsets folded into LX/STX"},
    {PassId::IfSwitchMove, "CodeMove", S::Function, RunCodeMove, nullptr, "if/switch code move"},
    {PassId::AnalyseLoads, "analyse-loads", S::Function, RunAnalyseLoads, "check", "load analysis"},
    {PassId::RegisterFollow, "register-follow", S::Region, RunRegisterFollow, nullptr, "register following"},
    {PassId::XPush, "XpushRewrite", S::Region, RunXPush, nullptr, "XPUSH/XPUSHI rewriting"},
    {PassId::PushPop, "push-pop", S::Function, RunPushPop, nullptr, "push/pop removal"},
    {PassId::RegisterCopies, "register-copies", S::Function, RunRegisterCopies, nullptr, "LW Ri,Rj removal"},
    {PassId::CxxxSymbolRegisters, "LongAccess", S::Function, RunCxxxSymbolRegisters, nullptr, "long-address symbol registers"},
    {PassId::RegionCleanup, "region-cleanup", S::Region, RunRegionCleanup, "second-walk", "region clean-up"},
    {PassId::UselessStxs, "useless-code", S::Function, RunUselessCode, nullptr, "useless STXS removal"},
    {PassId::LatePatterns, "late-patterns", S::Function, RunLatePatterns, "stage", "late pattern tables"},
    {PassId::UnreachableCode, "unreachable-code", S::Function, RunUnreachableCode, nullptr, "unreachable code and empty statements"},
    {PassId::LowerPseudo, "lower-pseudo", S::Function, RunLowerPseudo, nullptr, "pseudo-instruction lowering"},
    {PassId::EmulateExtended, "emulate-extended", S::Function, RunEmulateExtended, nullptr, "emulation of extended instructions"},
    {PassId::TraceCalls, "trace-calls", S::Function, RunTraceCalls, nullptr, "trace call check"},
    {PassId::JumpRanges, "jump-ranges", S::Function, RunJumpRanges, nullptr, "jump range fixing"},
    {PassId::LongAccess, "LongAccessForm", S::Function, RunLongAccess, nullptr, "long-address accesses on Cxxx chips"},
    {PassId::UncalledFunctions, "uncalled-functions", S::File, RunUncalledFunctions, nullptr, "removal of functions nobody calls"},
}};
// clang-format on

constexpr bool RowsInIdOrder() {
    for (size_t i = 0; i < Passes.size(); ++i)
        if (static_cast<size_t>(Passes[i].id) != i)
            return false;
    return true;
}
static_assert(RowsInIdOrder(), "PassOf indexes the table by id");

} // namespace

const PassEntry& PassOf(PassId id) {
    return Passes[static_cast<size_t>(id)];
}

namespace {

// "region-cleanup", "RegionCleanup" and "regioncleanup" name one step.
bool SameStepName(std::string_view given, std::string_view name) {
    size_t g = 0;
    size_t n = 0;
    while (true) {
        while (g < given.size() && given[g] == '-')
            ++g;
        while (n < name.size() && name[n] == '-')
            ++n;
        if (g == given.size() || n == name.size())
            return g == given.size() && n == name.size();
        if (AsciiToLower(given[g]) != AsciiToLower(name[n]))
            return false;
        ++g;
        ++n;
    }
}

} // namespace

const PassEntry* FindPass(std::string_view name) {
    for (const PassEntry& entry : Passes)
        if (SameStepName(name, entry.name))
            return &entry;
    return nullptr;
}

std::span<const PassEntry> AllPasses() {
    return Passes;
}

bool IsModelStep(PassId id) {
    switch (id) {
    case PassId::AnalyseLxs:
    case PassId::AnalyseFrame:
    case PassId::CallMethods:
    case PassId::CallParameters:
    case PassId::Compact:
    case PassId::CollectReferences:
    case PassId::LowerPseudo:
    case PassId::LongAccess:
        return true;
    default:
        return false;
    }
}

} // namespace qor
