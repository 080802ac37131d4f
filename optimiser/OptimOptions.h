// The switches that decide which optimisations run: the level the C settings page chooses, the
// single passes the optimiser's settings dialog picks instead (level -1), and the few project
// values that gate the mandatory conversions. The project keeps them in its configuration; a
// build turns the level into pass switches before the first C file is loaded.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace qor {

class BuildDefines;
struct ProjectConfiguration;

// The optimisation level that keeps the switches as the user picked them.
inline constexpr int32_t CustomOptimLevel = -1;

struct OptimOptions {
    // 0 none, 1 local, 2 branch, 3 function, 4 full; CustomOptimLevel for picked passes.
    int32_t level = 2;
    int32_t showOriginalCode = 0;
    int32_t disableWarnings = 0;
    // The target lacks the frame-relative LXS/STXS instructions; worked out at every build.
    int32_t emulateLxs = 0;
    // 0: only the mandatory conversions run.
    int32_t enabled = 1;
    // Register following over one region (0) or the whole function (1).
    int32_t scope = 1;
    // A store drops only the aliases of its own address.
    int32_t byContent = 0;
    int32_t xpush = 1;
    int32_t liLxStx = 1;
    int32_t lwRemoval = 1;
    int32_t lxsStxs = 1;
    int32_t patternMatch = 1;
    int32_t pushPopRemoval = 1;
    int32_t scrambleRegisters = 1;
    int32_t registerFollow1 = 1;
    int32_t registerFollow2 = 1;
    // Kept and shown; no step reads it.
    int32_t generateReport = 0;
    int32_t liCmpCpi = 1;
    int32_t ifSwitchMove = 1;
    // Kept and shown; no step reads it.
    int32_t cleanup1 = 1;
    int32_t cleanup2 = 1;
    int32_t uselessStxs = 1;
    int32_t unreachableCode = 1;

    // The first value of the project's optimiser settings; copied into `enabled` before the
    // level is applied, so it only counts for a level outside -1..4.
    int32_t projectOptimise = 0;
    // Gates the far-pointer rewriting of the load phase.
    int32_t farPointerRewrite = 1;
    // Gates the call-method check of the load phase and the call-parameter check.
    int32_t checkCalls = 1;

    // The level's presets over the pass switches; the custom level only enables the optimiser.
    void ApplyLevel();
    // What a build does before its first C file: `enabled` from the project value, then the
    // level, and whether LXS/STXS must be emulated from the chip's flag word.
    void PrepareForBuild(uint32_t targetFlags);

    bool operator==(const OptimOptions&) const = default;
};

// The flag of the chip profile's flag word that says the chip has LXS/STXS.
inline constexpr uint32_t TargetFlagHasLxs = 0x100;

// The build switch that sets the LXS conversion's threshold.
inline constexpr const char* LxsThresholdSymbol = "_QORLAN_BUILD_LXS_OPTIMIZATION_THRESHOLD_";

// The threshold: 0 when the switch is not defined (or there are no build symbols), 1 when it is
// defined without value, else its value read as a decimal number with an optional sign that
// ends at the first other character.
int32_t LxsThreshold(const BuildDefines* defines);

// The optimiser items of the configuration's "[OPTIMIZE]" section, in the order of its second
// line: each entry names the switch, or is null for the three placeholders that are always 1.
inline constexpr size_t OptimizerDebugItems = 22;
extern const std::array<int32_t OptimOptions::*, OptimizerDebugItems> OptimizerDebugLayout;

// The options the configuration holds. Switches of a configuration never set by the dialog
// (all zero) read as the presets of a new project.
OptimOptions OptimOptionsFromConfiguration(const ProjectConfiguration& configuration);
// Writes the options back into the configuration, the placeholders as 1.
void StoreOptimOptions(const OptimOptions& options, ProjectConfiguration& configuration);

} // namespace qor
