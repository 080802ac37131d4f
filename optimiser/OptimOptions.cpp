// The level presets, the LXS threshold and the options' home in the project configuration.
#include "optimiser/OptimOptions.h"

#include "buildsys/BuildDefines.h"
#include "project/ProjectConfiguration.h"

namespace qor {

namespace {

using O = OptimOptions;

// Which switches a level sets; the level-0 column leaves every pass switch as it is.
struct LevelPreset {
    // A pointer to member, so that one loop in ApplyLevel can write any switch. Element 0 of the
    // array beside it belongs to level 1.
    int32_t O::*member;
    std::array<int8_t, 4> levels1to4;
};

// The zeros are written too, so going from level 4 to level 2 turns scope off again while xpush
// stays on.
constexpr LevelPreset Presets[] = {
    {&O::scope, {0, 0, 1, 1}},           {&O::byContent, {0, 0, 0, 1}},
    {&O::unreachableCode, {0, 0, 0, 1}}, {&O::ifSwitchMove, {0, 0, 1, 1}},
    {&O::registerFollow2, {0, 0, 1, 1}}, {&O::xpush, {0, 1, 1, 1}},
    {&O::liLxStx, {0, 1, 1, 1}},         {&O::lwRemoval, {0, 1, 1, 1}},
    {&O::lxsStxs, {0, 1, 1, 1}},         {&O::scrambleRegisters, {0, 1, 1, 1}},
    {&O::registerFollow1, {0, 1, 1, 1}}, {&O::cleanup1, {0, 1, 1, 1}},
    {&O::cleanup2, {0, 1, 1, 1}},        {&O::uselessStxs, {0, 1, 1, 1}},
    {&O::liCmpCpi, {1, 1, 1, 1}},        {&O::pushPopRemoval, {1, 1, 1, 1}},
    {&O::patternMatch, {1, 1, 1, 1}},
};

} // namespace

// The position here is the position in the stored OptimizerDebug array, so reordering entries
// would load old projects into the wrong switches. A null entry is a placeholder without a switch.
const std::array<int32_t OptimOptions::*, OptimizerDebugItems> OptimizerDebugLayout = {
    &O::scope,
    &O::byContent,
    &O::xpush,
    nullptr,
    &O::showOriginalCode,
    &O::liLxStx,
    &O::lwRemoval,
    &O::lxsStxs,
    &O::patternMatch,
    nullptr,
    &O::pushPopRemoval,
    &O::scrambleRegisters,
    nullptr,
    &O::registerFollow1,
    &O::registerFollow2,
    &O::generateReport,
    &O::liCmpCpi,
    &O::ifSwitchMove,
    &O::cleanup1,
    &O::cleanup2,
    &O::unreachableCode,
    &O::uselessStxs,
};

// The custom level keeps the individual switches as they were set, and a level outside the known
// ones also keeps enabled. The report switch is cleared in every case, even when the configuration
// had it on.
void OptimOptions::ApplyLevel() {
    generateReport = 0;
    if (level == CustomOptimLevel) {
        enabled = 1;
        return;
    }
    if (level < 0 || level > 4)
        return;
    enabled = level == 0 ? 0 : 1;
    if (level == 0)
        return;
    // Level 3 reads element 2 of each row.
    for (const LevelPreset& preset : Presets)
        this->*preset.member = preset.levels1to4[static_cast<size_t>(level - 1)];
}

// The order matters: ApplyLevel overwrites enabled for the custom level and levels 0 to 4, so the
// project's own setting lasts only for other levels. LXS emulation is on exactly when the target
// flag is clear.
void OptimOptions::PrepareForBuild(uint32_t targetFlags) {
    emulateLxs = (targetFlags & TargetFlagHasLxs) == 0 ? 1 : 0;
    enabled = projectOptimise;
    ApplyLevel();
}

// A missing symbol gives 0 and one defined without a value gives 1. Otherwise blanks, one sign and
// the leading digits are read and the rest is ignored: " -12x" gives -12, and "abc" gives 0.
int32_t LxsThreshold(const BuildDefines* defines) {
    const std::string* text = defines ? defines->Find(LxsThresholdSymbol) : nullptr;
    if (!text)
        return 0;
    if (text->empty())
        return 1;
    size_t at = 0;
    while (at < text->size() && ((*text)[at] == ' ' || (*text)[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text->size() && ((*text)[at] == '-' || (*text)[at] == '+'))
        negative = (*text)[at++] == '-';
    // Wraps like the 32-bit value it is kept in instead of overflowing.
    uint32_t value = 0;
    // Unsigned arithmetic wraps modulo 2^32, so "4294967297" ends as 1.
    for (; at < text->size() && (*text)[at] >= '0' && (*text)[at] <= '9'; ++at)
        value = value * 10u + static_cast<uint32_t>((*text)[at] - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

OptimOptions OptimOptionsFromConfiguration(const ProjectConfiguration& configuration) {
    OptimOptions options;
    options.projectOptimise = configuration.OptimizeMode;
    options.level = configuration.COptimizationLevel;
    options.disableWarnings = configuration.DisableCWarnings;
    options.farPointerRewrite = configuration.OptimizerSwitch1;
    options.checkCalls = configuration.OptimizerSwitch2;
    // The placeholders are written as 1: anything else means the switches were never stored.
    bool stored = true;
    // A single placeholder that is not 1 rejects the whole array, and the switches then keep the
    // defaults of OptimOptions.
    for (size_t i = 0; i < OptimizerDebugItems; ++i)
        if (!OptimizerDebugLayout[i] && configuration.OptimizerDebug[i] != 1)
            stored = false;
    if (stored)
        for (size_t i = 0; i < OptimizerDebugItems; ++i)
            if (OptimizerDebugLayout[i])
                options.*OptimizerDebugLayout[i] = configuration.OptimizerDebug[i];
    // The first line's value is the one the settings page edits.
    options.showOriginalCode = configuration.ShowOriginalCode;
    return options;
}

// The counterpart of OptimOptionsFromConfiguration. The derived values enabled and emulateLxs are
// not stored, since PrepareForBuild works them out again.
void StoreOptimOptions(const OptimOptions& options, ProjectConfiguration& configuration) {
    configuration.OptimizeMode = options.projectOptimise;
    configuration.COptimizationLevel = options.level;
    configuration.ShowOriginalCode = options.showOriginalCode;
    configuration.DisableCWarnings = options.disableWarnings;
    configuration.OptimizerSwitch1 = options.farPointerRewrite;
    configuration.OptimizerSwitch2 = options.checkCalls;
    // Placeholders must be written as 1, or the next load would take the array as never stored and
    // ignore it.
    for (size_t i = 0; i < OptimizerDebugItems; ++i)
        configuration.OptimizerDebug[i] = OptimizerDebugLayout[i] ? options.*OptimizerDebugLayout[i] : 1;
}

} // namespace qor
