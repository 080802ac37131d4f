// The optimiser's switches: the level presets, what a build prepares, the LXS threshold and the
// switches' home in the project configuration, through the project file's item notation.
#include "optimiser/OptimOptions.h"
#include "buildsys/BuildDefines.h"
#include "project/ProjectConfiguration.h"
#include "project/ProjectFileItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qor {
namespace {
using O = OptimOptions;

// Every pass switch a level may set, with its value at levels 1 to 4 (level 0 leaves them).
struct PresetRow {
    const char* name;
    // A pointer to member lets one loop set or check each switch as `options.*row.member`, so a
    // new preset switch needs just one more row here.
    int32_t O::*member;
    // Indexed by level minus one: level 3 reads element 2. Level 0 has no column, so readers must
    // handle it before indexing.
    std::array<int32_t, 4> levels1to4;
};

const PresetRow PresetTable[] = {
    {"scope", &O::scope, {0, 0, 1, 1}},
    {"byContent", &O::byContent, {0, 0, 0, 1}},
    {"unreachableCode", &O::unreachableCode, {0, 0, 0, 1}},
    {"ifSwitchMove", &O::ifSwitchMove, {0, 0, 1, 1}},
    {"registerFollow2", &O::registerFollow2, {0, 0, 1, 1}},
    {"xpush", &O::xpush, {0, 1, 1, 1}},
    {"liLxStx", &O::liLxStx, {0, 1, 1, 1}},
    {"lwRemoval", &O::lwRemoval, {0, 1, 1, 1}},
    {"lxsStxs", &O::lxsStxs, {0, 1, 1, 1}},
    {"scrambleRegisters", &O::scrambleRegisters, {0, 1, 1, 1}},
    {"registerFollow1", &O::registerFollow1, {0, 1, 1, 1}},
    {"cleanup1", &O::cleanup1, {0, 1, 1, 1}},
    {"cleanup2", &O::cleanup2, {0, 1, 1, 1}},
    {"uselessStxs", &O::uselessStxs, {0, 1, 1, 1}},
    {"liCmpCpi", &O::liCmpCpi, {1, 1, 1, 1}},
    {"pushPopRemoval", &O::pushPopRemoval, {1, 1, 1, 1}},
    {"patternMatch", &O::patternMatch, {1, 1, 1, 1}},
};

// Options whose every pass switch holds `value`, with a report asked for.
O AllSwitches(int32_t value) {
    O options;
    // Switches outside the table, such as `farPointerRewrite`, keep the defaults of a fresh
    // object.
    for (const PresetRow& row : PresetTable)
        options.*row.member = value;
    // Set so that the tests can see `ApplyLevel` clear it.
    options.generateReport = 1;
    return options;
}

TEST(OptimOptions, LevelsSetTheirPresetsAndLeaveTheRest) {
    for (int32_t level = 0; level <= 4; ++level) {
        // Starting from 0 shows that a preset switches passes on. Starting from 7, a value in no
        // preset, shows that levels 1 to 4 overwrite what was there and that level 0 leaves it
        // alone.
        for (int32_t before : {0, 7}) {
            O options = AllSwitches(before);
            options.level = level;
            // Neither 0 nor 1, so both expected results prove that `enabled` was written.
            options.enabled = 5;
            options.ApplyLevel();
            EXPECT_EQ(options.enabled, level == 0 ? 0 : 1) << level;
            EXPECT_EQ(options.generateReport, 0) << level;
            // For `xpush` started at 7, level 0 expects 7, level 1 expects 0 and level 2 expects
            // 1. The condition also keeps level 0 from indexing the array with -1.
            for (const PresetRow& row : PresetTable)
                EXPECT_EQ(options.*row.member, level == 0 ? before : row.levels1to4[static_cast<size_t>(level - 1)])
                    << row.name << " at level " << level;
        }
    }
}

TEST(OptimOptions, CustomAndUnknownLevelsKeepThePickedSwitches) {
    O custom = AllSwitches(0);
    custom.xpush = 1;
    custom.level = CustomOptimLevel;
    custom.enabled = 0;
    // Copied before the call, so comparing whole objects shows that `enabled` and `generateReport`
    // are the only compared fields that change.
    O expected = custom;
    custom.ApplyLevel();
    expected.enabled = 1;
    expected.generateReport = 0;
    EXPECT_EQ(custom, expected);

    // A level outside -1..4 keeps the project value that the build copies into `enabled`.
    O unknown = AllSwitches(1);
    unknown.level = 9;
    // Differs from the 1 that a custom or preset level would put into `enabled`, so the check
    // below tells the two paths apart.
    unknown.projectOptimise = 0;
    unknown.PrepareForBuild(TargetFlagHasLxs);
    EXPECT_EQ(unknown.enabled, 0);
    EXPECT_EQ(unknown.generateReport, 0);
    EXPECT_EQ(unknown.xpush, 1);
}

TEST(OptimOptions, TheBuildDerivesLxsEmulationFromTheChipFlags) {
    // One object serves all three calls, so the second must also reset the 1 left by the first.
    // The masks 0x0FF and 0x1FF differ only in bit 0x100.
    O options;
    options.PrepareForBuild(0x0FF);
    EXPECT_EQ(options.emulateLxs, 1);
    options.PrepareForBuild(0x1FF);
    EXPECT_EQ(options.emulateLxs, 0);
    options.PrepareForBuild(TargetFlagHasLxs);
    EXPECT_EQ(options.emulateLxs, 0);
}

TEST(OptimOptions, LxsThresholdFromTheBuildSwitch) {
    EXPECT_EQ(LxsThreshold(nullptr), 0);
    BuildDefines undefined;
    EXPECT_EQ(LxsThreshold(&undefined), 0);
    // Leading digits count and trailing text is ignored, while text without a number gives 0.
    // 4294967297 is 2^32 + 1, so keeping its low 32 bits leaves 1.
    const struct {
        const char* text;
        int32_t threshold;
    } cases[] = {
        {"", 1}, {"12", 12}, {"-3", -3}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"0", 0}, {"4294967297", 1},
    };
    for (const auto& c : cases) {
        // A fresh set for each case keeps an earlier definition from affecting the next.
        BuildDefines defines;
        defines.DefineText(LxsThresholdSymbol, c.text);
        EXPECT_EQ(LxsThreshold(&defines), c.threshold) << c.text;
    }
}

// The "[OPTIMIZE]" section as the project file writes it: hex items, the second line the 22
// switch items, lines 3 and 4 one value each.
std::vector<std::string> OptimizeLines(const ProjectConfiguration& c) {
    // Items are identified by position alone, so this order must match the reads in
    // `ReadOptimizeLines`.
    return {JoinHexItems({c.OptimizeMode, c.COptimizationLevel, c.ShowOriginalCode, c.DisableCWarnings}),
            JoinHexItems(std::vector<int32_t>(c.OptimizerDebug.begin(), c.OptimizerDebug.end())),
            FormatHex(c.OptimizerSwitch1), FormatHex(c.OptimizerSwitch2)};
}

ProjectConfiguration ReadOptimizeLines(const std::vector<std::string>& lines) {
    ProjectConfiguration c;
    // Each `NextHex` call moves on to the next item, so the order of these assignments is the file
    // format. `at` throws if fewer than four lines are passed.
    ItemReader first(lines.at(0));
    c.OptimizeMode = first.NextHex(0);
    c.COptimizationLevel = first.NextHex(2);
    c.ShowOriginalCode = first.NextHex(0);
    c.DisableCWarnings = first.NextHex(0);
    ItemReader second(lines.at(1));
    for (int32_t& item : c.OptimizerDebug)
        item = second.NextHex(0);
    c.OptimizerSwitch1 = ReadHexLine(lines.at(2));
    c.OptimizerSwitch2 = ReadHexLine(lines.at(3));
    return c;
}

TEST(OptimOptions, TheProjectSectionGivesBackTheSameOptions) {
    O custom = AllSwitches(0);
    custom.level = CustomOptimLevel;
    custom.scope = 3; // a hidden radio of the dialog
    custom.liLxStx = 1;
    custom.uselessStxs = 1;
    custom.generateReport = 1;
    custom.showOriginalCode = 1;
    custom.disableWarnings = 1;
    custom.projectOptimise = 1;
    custom.farPointerRewrite = 0;
    custom.checkCalls = 0;
    for (const O& options : {O(), custom}) {
        ProjectConfiguration configuration;
        // The options travel through the configuration and its text form and back, so a value lost
        // at either stage makes the comparison fail.
        StoreOptimOptions(options, configuration);
        const std::vector<std::string> lines = OptimizeLines(configuration);
        EXPECT_EQ(OptimOptionsFromConfiguration(ReadOptimizeLines(lines)), options) << lines[0] << "\n" << lines[1];
    }

    // The round trip would still pass if storing and reading changed their order together, yet
    // project files already written would then be misread. The literal text pins the format: level
    // -1 appears as the 32-bit pattern FFFFFFFF.
    ProjectConfiguration configuration;
    StoreOptimOptions(custom, configuration);
    EXPECT_EQ(OptimizeLines(configuration),
              (std::vector<std::string>{"1;FFFFFFFF;1;1", "3;0;0;1;1;1;0;0;0;1;0;0;1;0;0;1;0;0;0;0;0;1", "0", "0"}));
    // Level -1 written by hand reads the same.
    const O reread =
        OptimOptionsFromConfiguration(ReadOptimizeLines({"1;-1;1;1", OptimizeLines(configuration)[1], "0", "0"}));
    EXPECT_EQ(reread, custom);
}

TEST(OptimOptions, SwitchesNeverStoredReadAsTheDefaults) {
    ProjectConfiguration configuration; // the switch items all 0: the section had no second line
    // With the custom level no preset replaces the switches, so the result shows what the zero
    // items themselves were read as: the defaults, not every pass turned off.
    configuration.COptimizationLevel = CustomOptimLevel;
    const O options = OptimOptionsFromConfiguration(configuration);
    O expected;
    expected.level = CustomOptimLevel;
    EXPECT_EQ(options, expected);
}

} // namespace
} // namespace qor
