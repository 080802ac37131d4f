// The Wyx debug bar as the build, the listing queries and the assembler project ask of it
// (DebugBarIf), over the bar's model. The listing queries exist before the bar does, so the bar
// and the debugger views' seams are attached later; until then the bar answers as one without a
// session (run state 0, no core selected, no position resolved).
#pragma once
#include "debug/views/DebugBarIf.h"

#include <optional>

namespace qor {

class BuildHooksIf;
class DebugBarModel;
class IShell;
class ProgramSymbolDirectory;

struct DebugBarAdapterParts {
    DebugBarModel& bar;
    // What resolving a source position goes through (debugviews/SourceLocations.h).
    IShell& shell;
    BuildHooksIf& build;
    const ProgramSymbolDirectory& symbols;
};

class DebugBarAdapter : public DebugBarIf {
public:
    void Attach(const DebugBarAdapterParts& parts) { parts_.emplace(parts); }

    int RunState() const override;
    int SelectedWyxCore() const override;
    int WyxCoreState(int slot) const override;
    std::string WyxCoreProgram(int slot) const override;
    // The bar chooses programs by their core: the program of the selected core.
    std::string SelectedWyxProgram() const override;
    bool CheckUserAbort(bool quiet) override;
    // A source line (never a listing line), several locations left to the user.
    bool ResolveSourceLocation(const std::string& file, int32_t line, BreakpointLocation& location) override;

private:
    std::optional<DebugBarAdapterParts> parts_;
};

} // namespace qor
