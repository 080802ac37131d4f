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

#include <array>

namespace qor {

namespace {

using S = PassScope;

// Hands back the result of COptim::Compact, though the three sequences run this step without
// looking at what it returns.
bool RunCompact(COptim& optim, PassArguments&) {
    return optim.Compact();
}

// Runs as the last load step of each function, right after Compact, so the names are collected
// from the lines that are left.
bool RunCollectReferences(COptim& optim, PassArguments&) {
    CollectReferences(*optim.current, optim.functionNames, optim.symbols, optim.moduleName, optim.services);
    return false;
}

bool RunLowerPseudo(COptim& optim, PassArguments&) {
    return LowerPseudoInstructions(*optim.current, optim.services);
}

// The jump index opened here lives until the function returns, so it covers the whole walk and is
// gone before the next step runs.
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

// Reached only with the far-pointer option, and after the frame analysis, which is given the same
// facts and values.
bool RunFarPointers(COptim& optim, PassArguments&) {
    RewriteFarPointers(*optim.current, optim.facts, optim.values, optim.services);
    return false;
}

bool RunCallMethods(COptim& optim, PassArguments&) {
    // Without a symbol table there is nothing to resolve the callees against, so the step leaves
    // the function as it is.
    if (optim.symbols)
        ResolveCallMethods(*optim.current, *optim.symbols, optim.moduleName, optim.services);
    return false;
}

bool RunAnalyseLoads(COptim& optim, PassArguments& arguments) {
    // The mode comes from the caller: RunPasses gives 0 before and after the first register
    // following, and 1 after the copy removal and again after the region clean-up. No jump index
    // is opened here; the two calls with 0 run inside the one RunPasses holds.
    optim.loads.Analyse(arguments.value);
    return false;
}

// Works on one region for each call. The jump index is held by RunPasses around all regions, so
// opening one here would add nothing.
bool RunRegisterFollow(COptim& optim, PassArguments& arguments) {
    return FollowRegisters(arguments.region, arguments.first, arguments.last, *optim.current, optim.values,
                           optim.services);
}

bool RunCompareImmediate(COptim& optim, PassArguments&) {
    return MergeCompareImmediate(*optim.current, optim.facts, optim.services);
}

// Needs only the region's lines, not its number, unlike the other region steps.
bool RunLiLxStx(COptim& optim, PassArguments& arguments) {
    return OptimizeLiLxStx(arguments.first, arguments.last, *optim.current, optim.facts, optim.services);
}

// RunPasses opens the jump index for this step, so a new caller has to bring its own if the
// liveness queries are to share one.
bool RunCodeMove(COptim& optim, PassArguments&) {
    return MoveIfSwitchCode(*optim.current, optim.facts, optim.values, optim.services);
}

bool RunScramble(COptim& optim, PassArguments&) {
    // Renaming never changes where a jump goes: the liveness queries share one index of the
    // labels' lines.
    const JumpLandingScope landings(optim.jumpLandings);
    return ScrambleRegisters(*optim.current, optim.facts, optim.values, optim.services);
}

// Comes right after the following of the same region in RunPasses, under the same jump index.
bool RunXPush(COptim& optim, PassArguments& arguments) {
    return MergeXPush(arguments.region, arguments.first, arguments.last, *optim.current, optim.facts, optim.values,
                      optim.services);
}

bool RunCxxxSymbolRegisters(COptim& optim, PassArguments&) {
    return TrackCxxxSymbolRegisters(*optim.current, optim.services);
}

// Needs no services, only the function's lines. It runs on Cxxx after the jump ranges of that
// function have been dealt with.
bool RunLongAccess(COptim& optim, PassArguments&) {
    return RewriteLongAccess(*optim.current);
}

// The one file step: RunWritePhase sets current to null before it, so this function must not
// dereference current as the others do. It passes the whole function list instead.
bool RunUncalledFunctions(COptim& optim, PassArguments&) {
    return RemoveUncalledFunctions(optim.functions, optim.current, optim.symbols, optim.services);
}

// A step that reports nothing returns false: only the jump-range fixing is repeated until it
// settles, so nothing reads whether the others changed a line, and copying every text before a step
// to compare it afterwards would cost more than many of the steps themselves.
template <void (*Sweeps)(Function&, PassContext&, PeepholeState&)>
bool RunPatternTables(COptim& optim, PassArguments&) {
    // The sweep is a template argument, so each table gets a plain function of its own that fits
    // PassFunction, with no state to carry. The peephole state is dereferenced here and must exist
    // before a pattern step runs.
    Sweeps(*optim.current, optim.services, *optim.peephole);
    return false;
}

// Has its own wrapper because ApplyCxxxTable also takes the facts and so does not fit the
// signature RunPatternTables expects.
bool RunCxxxPatterns(COptim& optim, PassArguments&) {
    ApplyCxxxTable(*optim.current, optim.facts, optim.services, *optim.peephole);
    return false;
}

// One row serves two places: the passes of each function, and, except on Cxxx, the write steps
// after the unreachable code is gone.
bool RunPushPop(COptim& optim, PassArguments&) {
    RemovePushPop(*optim.current, optim.facts, optim.services);
    return false;
}

// Follows the pseudo lowering in both the enabled and the disabled write steps, so it also sees
// the instructions the lowering leaves.
bool RunEmulateExtended(COptim& optim, PassArguments&) {
    EmulateExtendedInstructions(*optim.current, optim.services);
    return false;
}

bool RunTraceCalls(COptim& optim, PassArguments&) {
    CheckTraceCalls(*optim.current, optim.services);
    return false;
}

bool RunCallParameters(COptim& optim, PassArguments&) {
    CheckCallParameters(*optim.current, optim.facts, optim.services);
    return false;
}

// Not to be confused with COptim::RunRegisterCopies, which opens the jump index and then reaches
// this function through the table. Running the step directly leaves that index out.
bool RunRegisterCopies(COptim& optim, PassArguments&) {
    RemoveRegisterCopies(*optim.current, optim.facts, optim.services);
    return false;
}

// This is the function behind PassId::UselessStxs, whose step name is "useless-code".
bool RunUselessCode(COptim& optim, PassArguments&) {
    // Lines are only removed, never given a jump or a label, and leave the function together at
    // the end: the liveness queries share one index of the labels' lines.
    const JumpLandingScope landings(optim.jumpLandings);
    RemoveUselessCode(*optim.current, optim.facts, optim.services);
    return false;
}

// The value is the conversion threshold: the one looked up from the defines when the optimiser is
// enabled, and a fixed 1 when it is disabled and only the LXS emulation is on.
bool RunLxsConversion(COptim& optim, PassArguments& arguments) {
    // The conversion inserts lines but makes no jump and no label: the liveness queries share one
    // index of the labels' lines.
    const JumpLandingScope landings(optim.jumpLandings);
    ConvertLxs(*optim.current, optim.facts, optim.services, arguments.value);
    return false;
}

// Any value but 0 turns the second walk on. PassArguments starts with 0, so RunPasses sets 1 for
// each region; it also holds the jump index and the load sweep that this call shares.
bool RunRegionCleanup(COptim& optim, PassArguments& arguments) {
    CleanUpRegion(arguments.region, arguments.first, arguments.last, arguments.value != 0, *optim.current, optim.facts,
                  optim.values, optim.loads, optim.jumpLandings, optim.services);
    return false;
}

// The stage goes with the place in the order: 1 in the enabled steps, before the pseudo lowering,
// and 0 in the disabled ones, after it.
bool RunLatePatterns(COptim& optim, PassArguments& arguments) {
    ApplyLateTables(*optim.current, optim.facts, optim.services, *optim.peephole, arguments.value);
    return false;
}

bool RunUnreachableCode(COptim& optim, PassArguments&) {
    RemoveUnreachable(*optim.current, optim.dataLines, optim.services);
    return false;
}

// The result matters here: RunWritePhase repeats the step while it returns true. A function of 10
// lines has a limit of 12, so a twelfth true ends the loop with an error.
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
    // Swapping the rows of CallMethods (6) and Compact (7) puts id 7 at index 6 and fails. A
    // forgotten row fails too: the array keeps its size, and its last entry then has id 0 instead
    // of 30.
    for (size_t i = 0; i < Passes.size(); ++i)
        if (static_cast<size_t>(Passes[i].id) != i)
            return false;
    return true;
}
// Checked while compiling, so a misplaced row stops the build instead of running the wrong step.
static_assert(RowsInIdOrder(), "PassOf indexes the table by id");

} // namespace

const PassEntry& PassOf(PassId id) {
    // The id is not range-checked; it must be one of the enumerators. The reference stays valid
    // for the whole run, as the table is static.
    return Passes[static_cast<size_t>(id)];
}

namespace {

// "region-cleanup", "RegionCleanup" and "regioncleanup" name one step.
bool SameStepName(std::string_view given, std::string_view name) {
    size_t g = 0;
    size_t n = 0;
    while (true) {
        // Dashes are skipped on both sides before each comparison, so leading, trailing and
        // doubled ones do not count either.
        while (g < given.size() && given[g] == '-')
            ++g;
        while (n < name.size() && name[n] == '-')
            ++n;
        // Once one side has ended, the names are equal only if the other has ended too: "push-"
        // against "push-pop" stops with "pop" left over and fails.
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
    // The names compared are those in the table, not the enumerators: "LongAccess" finds the row
    // of CxxxSymbolRegisters, while PassId::LongAccess is found as "LongAccessForm".
    for (const PassEntry& entry : Passes)
        if (SameStepName(name, entry.name))
            return &entry;
    return nullptr;
}

// The rows come in PassId order, and the span stays valid because the table is static.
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
    // The write phase's rewriting of accesses, not the row named "LongAccess", which is an
    // optional pass.
    case PassId::LongAccess:
        return true;
    // A new step counts as a pass that can be left out until it is listed above.
    default:
        return false;
    }
}

} // namespace qor
