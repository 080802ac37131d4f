// The three fixed step sequences of one C file: the load phase after splitting, the passes of
// each function, and the write phase. The order is fixed; the options only switch steps on and
// off. Steps are reached through the pass registry, so a step that is not built yet is skipped
// (and shown as such in a trace) instead of being imitated.
#include "optimiser/COptim.h"
#include "optimiser/PassRegistry.h"

namespace qor {

namespace {

// Each round of the jump-range fixing can only turn short jumps into long ones, so it settles
// after at most one round per jump; the bound only guards against a step that never settles.
int JumpRangeRoundLimit(const Function& function) {
    return static_cast<int>(function.lines.size()) + 2;
}

} // namespace

void COptim::TraceStep(const PassEntry& entry, const PassArguments& arguments) {
    std::string line = std::string(phase_) + " " + (entry.scope == PassScope::File || !current ? "-" : current->name) +
                       " " + entry.name;
    if (entry.argument)
        line += " " + std::string(entry.argument) + "=" + std::to_string(arguments.value);
    if (entry.scope == PassScope::Region)
        line += " region " + std::to_string(arguments.region) + " lines " + std::to_string(arguments.first) + "-" +
                std::to_string(arguments.last);
    if (!entry.run)
        line += ": not built";
    passTrace->push_back(std::move(line));
}

bool COptim::RunStep(PassId id, PassArguments arguments) {
    if (!selectedPasses.test(static_cast<size_t>(id)))
        return false;
    const PassEntry& entry = PassOf(id);
    if (passTrace)
        TraceStep(entry, arguments);
    return entry.run && entry.run(*this, arguments);
}

template <typename Body>
void COptim::ForEachRegion(Body body) {
    // The line count is read again each round: a step may insert or empty lines.
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index) {
        PassArguments arguments;
        if (regionMap.GetRegion(index, arguments.region, arguments.first, arguments.last))
            body(arguments);
    }
}

void COptim::RunLoadPhase() {
    phase_ = "load";
    auto eachFunction = [this](auto step) {
        for (const std::unique_ptr<Function>& function : functions) {
            current = function.get();
            step();
        }
        current = nullptr;
    };
    eachFunction([this] { RunStep(PassId::JumpPatterns); });
    if (isCxxx)
        eachFunction([this] { RunStep(PassId::CxxxPatterns); });
    if (options.enabled && options.patternMatch)
        eachFunction([this] { RunStep(PassId::PatternMatch); });
    eachFunction([this] {
        RunStep(PassId::AnalyseLxs);
        RunStep(PassId::AnalyseFrame);
        if (options.farPointerRewrite)
            RunStep(PassId::FarPointers);
        if (options.checkCalls)
            RunStep(PassId::CallMethods);
        RunStep(PassId::Compact);
        RunStep(PassId::CollectReferences);
    });
}

void COptim::RunPasses() {
    RunPasses(LxsThreshold(defines));
}

void COptim::RunPasses(int lxsThreshold) {
    phase_ = "pass";
    loads.NoteInputLoads();
    if (options.lxsStxs || options.emulateLxs)
        RunStep(PassId::LxsConversion, {.value = lxsThreshold});
    if (options.liCmpCpi)
        RunStep(PassId::CompareImmediate);
    if (options.checkCalls)
        RunStep(PassId::CallParameters);
    if (options.scrambleRegisters)
        RunStep(PassId::ScrambleRegisters);
    if (options.liLxStx)
        ForEachRegion([this](PassArguments& region) { RunStep(PassId::LiLxStx, region); });
    if (options.ifSwitchMove) {
        // The code move inserts copies of loads but makes no jump and no label: one jump index
        // serves the joins of its register following.
        const JumpLandingScope landings(jumpLandings);
        RunStep(PassId::IfSwitchMove);
    }
    {
        // The load analyses, the following and the push merging insert lines but make no jump to
        // a new place and no label: one jump index serves every region's joins, and it tells the
        // second analysis whether the following changed any line it must walk again.
        const JumpLandingScope landings(jumpLandings);
        RunStep(PassId::AnalyseLoads, {.value = 0});
        ForEachRegion([this](PassArguments& region) {
            if (options.registerFollow1)
                RunStep(PassId::RegisterFollow, region);
            if (options.xpush)
                RunStep(PassId::XPush, region);
        });
        RunStep(PassId::AnalyseLoads, {.value = 0});
        if (options.registerFollow2)
            ForEachRegion([this](PassArguments& region) { RunStep(PassId::RegisterFollow, region); });
    }
    if (options.pushPopRemoval)
        RunStep(PassId::PushPop);
    if (options.lwRemoval)
        RunRegisterCopies();
    RunStep(PassId::AnalyseLoads, {.value = 1});
    // The custom level is below 2, so picked passes never include this one.
    if (isCxxx && options.level >= 2)
        RunStep(PassId::CxxxSymbolRegisters);
    if (options.cleanup2) {
        // One jump index for the whole sweep: the clean-up makes no jump. One load analysis too.
        const JumpLandingScope landings(jumpLandings);
        const LoadAnalysisSweep sweep(loads);
        ForEachRegion([this](PassArguments& region) {
            region.value = 1;
            RunStep(PassId::RegionCleanup, region);
        });
    }
    RunStep(PassId::AnalyseLoads, {.value = 1});
    RunStep(PassId::Compact);
}

void COptim::RunRegisterCopies() {
    // The copy removal renames registers and empties copies but makes no jump and no label: one
    // jump index, and one numbering of the regions, serves all its questions of liveness.
    const JumpLandingScope landings(jumpLandings);
    RunStep(PassId::RegisterCopies);
}

void COptim::RunEnabledWriteSteps(int lxsThreshold) {
    RunPasses(lxsThreshold);
    phase_ = "write";
    if (options.uselessStxs)
        RunStep(PassId::UselessStxs);
    RunStep(PassId::Compact);
    if (options.lwRemoval)
        RunRegisterCopies();
    RunStep(PassId::Compact);
    RunStep(PassId::LatePatterns, {.value = 1});
    if (options.unreachableCode)
        RunStep(PassId::UnreachableCode);
    if (options.pushPopRemoval && !isCxxx)
        RunStep(PassId::PushPop);
    RunStep(PassId::LowerPseudo);
    RunStep(PassId::EmulateExtended);
}

void COptim::RunDisabledWriteSteps() {
    if (options.emulateLxs)
        RunStep(PassId::LxsConversion, {.value = 1});
    if (options.checkCalls)
        RunStep(PassId::CallParameters);
    RunStep(PassId::LowerPseudo);
    RunStep(PassId::LatePatterns, {.value = 0});
    RunStep(PassId::EmulateExtended);
}

void COptim::RunWritePhase() {
    // The build switch is looked up once for the file, not for each function.
    const int lxsThreshold = options.enabled ? LxsThreshold(defines) : 0;
    for (const std::unique_ptr<Function>& function : functions) {
        current = function.get();
        phase_ = "write";
        if (options.enabled)
            RunEnabledWriteSteps(lxsThreshold);
        else
            RunDisabledWriteSteps();
    }
    phase_ = "write";
    for (const std::unique_ptr<Function>& function : functions) {
        current = function.get();
        RunStep(PassId::TraceCalls);
        const int limit = JumpRangeRoundLimit(*function);
        int rounds = 0;
        while (RunStep(PassId::JumpRanges)) {
            if (++rounds >= limit) {
                reports.ReportError(static_cast<int>(function->lines.size()) - 1,
                                    "jump ranges of " + function->name + " did not settle");
                break;
            }
        }
        if (isCxxx)
            RunStep(PassId::LongAccess);
    }
    current = nullptr;
    if (options.enabled && options.level >= 3)
        RunStep(PassId::UncalledFunctions);
    for (const std::unique_ptr<Function>& function : functions) {
        current = function.get();
        RunStep(PassId::Compact);
    }
    current = nullptr;
}

} // namespace qor
