// The debugger as the shell reaches it (DebuggerServiceIf), over the frame's debug session, the
// build pane's debug information, the debug bar's Wyx cores and Wyx breakpoint store, and the
// trace statements of the frame's trace engine.
//
// The Kyv breakpoints are the session's (its target keeps them while a session runs, the session
// between sessions), so a margin double click sets one before Start Target as well as on a halted
// core. The windows the commands open (the COM port choice, the trap and verification windows),
// the views' markers and the editor's jump to a line are the frame's and come in as functions, so
// the service runs headless.
#pragma once
#include "buildsys/SourceLocationList.h"
#include "debug/info/CBuild.h"
#include "shell/services/DebuggerServiceIf.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class CStep;
class DebugBarIf;
class DebugBarModel;
class FrameDebugSession;
class MapFileReader;
class ProgramSymbolDirectory;
class PromptIf;
class QorTrace;
class SourceLocationResolver;
class TargetAccess;

struct FrameDebuggerServiceParts {
    FrameDebuggerServiceParts(FrameDebugSession& session, DebugBarModel& bar, CBuild& debug, CStep& listing,
                              PromptIf& prompt)
        : session(session), bar(bar), debug(debug), listing(listing), prompt(prompt) {}

    FrameDebugSession& session;
    DebugBarModel& bar;
    // The build pane's debug information and the listing queries over it.
    CBuild& debug;
    CStep& listing;
    PromptIf& prompt;
    // Resolves a margin line into code (project or stand-alone); null: no breakpoint is toggled.
    SourceLocationResolver* locations = nullptr;
    // Where the active configuration's debug files lie; none while no project is open.
    std::function<std::optional<DebugFileLocation>()> debugFiles;
    // The family code of the open project's chip; 0 without a project.
    std::function<uint32_t()> projectChipFamily;
    // The COM port window: true on OK with both updated.
    std::function<bool(int& com, bool& highBaud)> selectComPort;
    // The trap window on the project's traps, then the traps programmed when `target` is halted
    // (null without a session).
    std::function<void(TargetAccess* target)> trapConfiguration;
    // The verification window on a halted target with the last link's map.
    std::function<void(TargetAccess& target, const MapFileReader& map)> verifyFirmware;
    // Every open view marks the Kyv and Wyx breakpoints, and where the cores stand, again from
    // this service.
    std::function<void()> placeBreakpointMarkers;
    std::function<void()> refreshDebugMarkers;
    // Opens the file and selects the (0-based) line.
    std::function<void(const std::string& path, int32_t line)> showSourceLine;
    // The stand-alone program's symbol directory, whose Wyx programs are registered with the
    // bar's Wyx breakpoint store whenever the debug information changes while no project is
    // open (a project's come from its debug information); null: none are.
    const ProgramSymbolDirectory* directory = nullptr;
    // Resolves the Wyx breakpoints' source lines again in the new build; null keeps them.
    DebugBarIf* wyxLocations = nullptr;
    // The store registered its programs again.
    std::function<void()> wyxProgramsRegistered;
};

class FrameDebuggerService : public DebuggerServiceIf {
public:
    explicit FrameDebuggerService(FrameDebuggerServiceParts parts);
    ~FrameDebuggerService() override;
    FrameDebuggerService(const FrameDebuggerService&) = delete;
    FrameDebuggerService& operator=(const FrameDebuggerService&) = delete;

    // The trace engine whose statements the trace commands switch; null: there are none.
    void SetTrace(QorTrace* trace) { trace_ = trace; }

    TargetState Target() const override;
    bool SelectComPort(int& com, bool& legacyLinkSpeed) override;
    void RunTrapConfiguration() override;
    void RunVerifyFirmware() override;
    void LoadDebugFile() override;
    void DiscardDebugInfo() override;
    void RestoreBreakpointMarkers() override;

    int TraceStatementCount() const override;
    int TraceStatementGroup(int index) const override;
    bool TraceStatementEnabled(int index) const override;
    void SetTraceStatementEnabled(int index, bool enabled) override;
    void GoToTraceStatementSource(int index) override;

    std::vector<KyvBreakpointMark> KyvBreakpoints() const override;
    std::vector<WyxBreakpointMark> WyxBreakpoints() const override;
    WyxCoreSlots WyxCores() const override;
    int SelectedWyxCore() const override;
    KyvExecutionPosition KyvExecution() override;
    bool DebugInfoKnowsFile(const std::string& path) const override;
    std::vector<std::string> WyxProgramsOfFile(const std::string& path) const override;

    void ToggleBreakpointAt(const std::string& path, int line, bool listing) override;
    void MoveKyvBreakpoint(int key, int line, bool listing) override;
    void RemoveKyvBreakpoint(int key) override;

    // The views mark everything again: breakpoints, execution line and halted cores.
    void RefreshViewMarkers();
    // The build's Wyx programs into the bar's store, their breakpoints checked against the build
    // (a session start, a load or a discard of the debug information).
    void RegisterWyxPrograms();

private:
    void ToggleWyxBreakpoint(const BreakpointLocation& location);
    void ToggleKyvBreakpointOutsideSession(const BreakpointLocation& location);

    FrameDebuggerServiceParts parts_;
    QorTrace* trace_ = nullptr;
};

} // namespace qor
