// The options of one Kyv assembly: the build sets them between construction and Build; a few
// statements change them while the run goes on, so the parts that read them hold a reference.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// Options the build sets between construction and Build.
struct Asm16Options {
    std::string sourceFileName; // without folder
    std::string sourceFolder;   // with its trailing separator
    std::string outputFolder;
    bool genericTarget = false;
    // Set: the assembly is relocatable (true) or absolute (false) whatever the name says;
    // unset: relocatable exactly when the source name ends in ".s".
    std::optional<bool> relocatable;
    bool compilerOutput = false;
    int32_t jumpFix = 0; // nonzero: collect jump-fix locations
    bool traceEnabled = false;
    bool registerTracking = false;
    bool autoDebugRecords = false;
    bool debugLinesInObject = true;
    int32_t warningLevel = 3;
    int32_t cCallPolicy = 0;
    int32_t objectRecordFormat = 0;
    std::string variantCondition;
    std::vector<std::string> buildDefines;
};

} // namespace qor
