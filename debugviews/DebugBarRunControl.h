// The debug bar joined to the Kyv run control of a session: the bar's commands (Go, the steps,
// Kyv Reset, pause, step out, run to cursor, next statement, the breakpoint toggle) go to the
// assembler-level run control, which hands them to the source-level one in project mode; the
// bar's poll asks the run control for the break and hands its analysis back. The windows the run
// control moves (markers, listing switch, status line) are reached through the debugger views'
// shell.
#pragma once
#include "debug/session/DebugMenuRules.h"
#include "debug/session/KyvRunViewsIf.h"
#include "debug/session/KyvSourceRunIf.h"
#include "platform/CommandRouter.h"

#include <functional>
#include <string>

namespace qor {

class DebugBarModel;
class IShell;
class KyvCallStackIf;
class KyvRunControl;
class KyvSession;
class KyvSourceRunControl;
class PromptIf;
class SourceLocationResolver;

// The windows as both run controls see them, over the shell and the bar.
class DebugBarRunViews : public KyvRunViewsIf, public KyvSourceViewsIf {
public:
    static constexpr int ExecutionMarker = 23;
    static constexpr int KyvBreakpointMarker = 13;

    DebugBarRunViews(DebugBarModel& bar, IShell& shell, PromptIf& prompt,
                     std::function<bool(const std::string&)> openDocument)
        : bar_(bar), shell_(shell), prompt_(prompt), openDocument_(std::move(openDocument)) {}

    // Where the running program's trace bytes go; none: dropped.
    std::function<void(uint8_t byte, double stamp)> traceByte;
    std::function<void(const BreakpointLocation& location)> toggleWyxBreakpoint;

    // KyvRunViewsIf
    void ClearIpMarkers() override;
    void ShowStatus(std::string_view text) override;
    bool EscapePressed() override;
    void PutTraceByte(uint8_t byte, double stamp) override;
    void StartPollTimer() override;
    void RefreshViewsAfterStop() override;
    void RefreshDisplay() override;
    bool ActiveViewIsListing() const override;
    void ToggleSourceListing(int32_t lineIndex) override;
    void MarkExecutionLine(const std::string& file, int32_t line, int32_t lineIndex, bool openFile) override;
    void MarkBreakpoint(const TargetBreakpoint& breakpoint) override;
    void UnmarkBreakpoint(const TargetBreakpoint& breakpoint) override;
    void RestoreBreakpointMarkers() override;
    void ToggleWyxBreakpoint(const BreakpointLocation& location) override;

    // KyvSourceViewsIf
    bool ActiveViewIsSource() const override;
    void SwitchToListing(int32_t listingLine) override;
    void SwitchToSource() override;
    bool ShowExecutionLine(const std::string& file, int32_t line) override;
    void ShowListingLine(int32_t listingLine) override;
    void RefreshDebugViews(bool withStack) override;
    void AfterStep() override;
    void HideHoverTip() override;
    void RefreshWyxCores() override;
    void RefreshDebugBar() override;
    void ShowStatus(const std::string& text) override;
    bool ShiftHeld() const override { return shiftHeld && shiftHeld(); }

    std::function<bool()> shiftHeld;

private:
    bool ShowInActiveView(int32_t line);

    DebugBarModel& bar_;
    IShell& shell_;
    PromptIf& prompt_;
    std::function<bool(const std::string&)> openDocument_;
};

struct DebugBarRunParts {
    DebugBarModel& bar;
    IShell& shell;
    KyvRunControl& run;
    KyvSession& session;
    // Project mode: the source-level run control and the call stack; null in stand-alone mode.
    KyvSourceRunControl* source = nullptr;
    KyvCallStackIf* stack = nullptr;
    // Resolves the caret line for the breakpoint toggle and run to cursor.
    SourceLocationResolver* locations = nullptr;
};

// Sets the bar's run-control and poll hooks to the session's run control; DisconnectRunControl
// empties them again when the session ends (a hook left empty does nothing).
void ConnectRunControl(const DebugBarRunParts& parts);
void DisconnectRunControl(DebugBarModel& bar);

// What the Debug menu's rules read, from the bar, the shell and the run control.
DebugMenuState MenuState(const DebugBarRunParts& parts);

// One command of the bar carried out by the run control.
void RunControlCommand(const DebugBarRunParts& parts, CommandId command);

} // namespace qor
