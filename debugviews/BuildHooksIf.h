// What the debugger views ask of the build and its line tables: where a source or listing line
// produced code, the way back from a code address to the linked listing and the source, the
// project-mode load of a Wyx program and the refresh of the build pane's debugger lists. An
// adapter over CBuild and CStep implements it; tests use RecordingBuildHooks. The program
// image itself is the build's ProgramImage, which the views use as it is.
#pragma once
#include "buildsys/SourceLocationList.h"

#include <cstdint>
#include <string>

namespace qor {

class BuildHooksIf {
public:
    virtual ~BuildHooksIf() = default;

    // Appends every code location the line produced (a listing line when `isListing`); nothing
    // when the line holds no code.
    virtual void ResolveSourceLine(const std::string& file, int32_t line, bool isListing,
                                   SourceLocationList& locations) = 0;
    // The line-table key (the linked listing's line) of a code address of the named Wyx program
    // or, for an empty name, of the Kyv program; -1 when none.
    virtual int32_t LineIndexToAddress(int32_t address, const std::string& moduleName) = 0;
    // The source file of a line-table key with its line in `line`; empty when it has none.
    virtual std::string SourceOfAddress(int32_t key, int32_t& line) = 0;
    // Loads the selected Wyx program into the selected core from the Kyv image in target memory.
    // False when no project is open, the image is deflated or empty, or no program is selected.
    virtual bool LoadWyxProgram() = 0;
    // With `rebuildCallStack` the call stack is unwound again; then the watch lists are
    // evaluated again when they show and the target is halted.
    virtual void RefreshDebugViews(bool rebuildCallStack) = 0;
};

} // namespace qor
