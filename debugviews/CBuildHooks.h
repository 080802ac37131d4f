// The build's line tables and debugger commands as the debugger views reach them: the build
// pane's CBuild answers for source lines and the Wyx load, its listing queries (CStep) for the
// way back from a code address, and its refresh hook for the debugger lists. The frame builds
// one with the same services it hands the CBuild, so both see one listing and one refresh.
#pragma once
#include "debug/info/CBuild.h"
#include "debugviews/BuildHooksIf.h"

namespace qor {

class CBuildHooks : public BuildHooksIf {
public:
    CBuildHooks(CBuild& build, CBuildDebuggerServices services) : build_(build), services_(std::move(services)) {}

    void ResolveSourceLine(const std::string& file, int32_t line, bool isListing,
                           SourceLocationList& locations) override;
    // -1 without listing queries.
    int32_t LineIndexToAddress(int32_t address, const std::string& moduleName) override;
    // Empty without listing queries.
    std::string SourceOfAddress(int32_t key, int32_t& line) override;
    bool LoadWyxProgram() override;
    // Nothing happens while the frame gave no refresh.
    void RefreshDebugViews(bool rebuildCallStack) override;

private:
    CBuild& build_;
    CBuildDebuggerServices services_;
};

} // namespace qor
