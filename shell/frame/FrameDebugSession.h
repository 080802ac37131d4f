// The frame's debug session: what Start Target starts and stops. A session makes the link on the
// configured COM port, the target access over it, the Kyv session, the assembler- and
// source-level run control, the call stack's run hooks and the Wyx cores' target, joins them to
// the debug bar (its commands, its poll, the Debug menu's rules) and then, with a project open,
// runs the project's start (load, keys, run to main); without one it links the chip and loads
// the stand-alone program of the open assembler listing. Stopping takes everything apart again
// in the reverse order and leaves the bar with no target.
//
// Headless: the windows are reached through the debugger views' shell, the bar's model and the
// functions of the parts, so tests run it against the simulated target.
#pragma once
#include "buildsys/BuildCommandHandlers.h"
#include "buildsys/ProgramImage.h"
#include "debug/session/DebugSessionHostIf.h"
#include "debug/session/DebugSessionSettings.h"
#include "debug/session/KyvSession.h"
#include "debug/session/KyvSessionHostIf.h"
#include "debug/target/CallStackModel.h"
#include "debug/target/TargetBreakpointList.h"
#include "debugviews/DebugBarRunControl.h"
#include "debugviews/DebugBarWyxCores.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qor {

class CBuild;
class ClockIf;
class CStep;
class DebugBarIf;
class DebugBarModel;
class IShell;
class MSComm;
class ProgramSymbolDirectory;
class PromptIf;
class SerialPortOpenerIf;
class SourceLocationResolver;
class SourceViewIf;
class TimerHostIf;

// What one session is started with: the Kyv session's link and mode, and in project mode the
// project's start settings.
struct FrameSessionSetup {
    KyvSessionSettings kyv;
    DebugSessionSettings start;
    // A project without C sources: no XDATA stack to check, no call stack to unwind.
    bool assemblerProject = false;
    // Stand-alone mode: the lines and addresses of the program last assembled on its own, by
    // which the session marks the line where the core stands and steps by line.
    const ProgramSymbolDirectory* programSymbols = nullptr;
    // Stand-alone mode: where the program's build placed the trace FIFO, for a program that
    // names none itself.
    std::optional<uint32_t> traceFifo;
};

struct FrameDebugSessionParts {
    FrameDebugSessionParts(DebugBarModel& bar, IShell& shell, PromptIf& prompt, const ClockIf& clock,
                           TimerHostIf& timers, SerialPortOpenerIf& opener, CBuild& debug, CStep& listing)
        : bar(bar), shell(shell), prompt(prompt), clock(clock), timers(timers), opener(opener), debug(debug),
          listing(listing) {}

    DebugBarModel& bar;
    IShell& shell;
    PromptIf& prompt;
    const ClockIf& clock;
    TimerHostIf& timers;
    SerialPortOpenerIf& opener;
    // The build pane's debug information and the listing queries over it.
    CBuild& debug;
    CStep& listing;
    // Resolves the caret line for the breakpoint toggle and run to cursor; may be null.
    SourceLocationResolver* locations = nullptr;
    // What the build pane's load of a project's Wyx program asks of the debug bar (its core
    // selection) and of the source views (the core's line shown); null: a project's Wyx
    // programs cannot be loaded.
    DebugBarIf* wyxBar = nullptr;
    SourceViewIf* sourceViews = nullptr;
    std::function<bool(const std::string& path)> openDocument;
    // What the next session starts with; none: nothing can start (it has told why).
    std::function<std::optional<FrameSessionSetup>()> setup;
    // The frame's Start Target toggle, run at once: the bar's stop before the device programmer,
    // and (posted) the end the session itself asks for.
    std::function<void()> endSession;
    // The build pane's function selector shows the function; the output pane after a start.
    std::function<void(const std::string& name)> selectFunction;
    std::function<void()> showOutputAfterStart;
    // The watch lists (and with the flag the call stack's window) show the halted core again.
    std::function<void(bool withStack)> refreshDebugViews;
    // The watch lists' target: the session's once it starts, none once it ends.
    std::function<void(TargetAccess* target)> sessionTargetChanged;
    // The Wyx programs of the program symbol directory go to the bar's store: a stand-alone
    // program's as its session starts, a project's once its start has loaded the debug information.
    std::function<void()> registerWyxPrograms;
    // The trace capture; each may be left unset while the program has no capture. The image
    // check may patch the program's trace call sites (and add the trace driver); a false with an
    // empty message has told the user itself.
    std::function<void(const FrameSessionSetup& setup, TargetAccess& target)> traceSessionStarted;
    std::function<void()> traceSessionEnded;
    std::function<bool(ProgramImage& image, std::string& message)> checkTraceImage;
    // The stand-alone program's image check copied the trace driver behind it.
    std::function<bool()> traceDriverLoaded;
    std::function<void()> traceTargetLoaded;
    std::function<void()> resetTrace;
    std::function<void(uint8_t byte, double stamp)> traceByte;
    // The serial link test dialog on the session's link (QORCxxx chips, Kyv halted).
    std::function<void(MSComm& link)> linkTest;
};

class FrameDebugSession : public DebugSessionIf, public KyvSessionHostIf, public DebugSessionHostIf {
public:
    explicit FrameDebugSession(FrameDebugSessionParts parts);
    ~FrameDebugSession() override;
    FrameDebugSession(const FrameDebugSession&) = delete;
    FrameDebugSession& operator=(const FrameDebugSession&) = delete;

    // DebugSessionIf: Start Target.
    bool StartSession() override;
    void StopSession() override;

    bool Active() const { return live_ != nullptr; }
    // The session's parts while one runs; null otherwise.
    TargetAccess* Access();
    KyvRunControl* Run();
    KyvSourceRunControl* SourceRun();
    CallStackModel& CallStack() { return callStack_; }
    DebugBarWyxCores& WyxCores() { return wyx_; }
    DebugBarRunViews& Views() { return views_; }
    // The Kyv breakpoints: the session's target keeps them while one runs; between sessions
    // they wait here, unarmed, for the next start.
    TargetBreakpointList& Breakpoints();

    // The source views mark the breakpoints and where the cores stand again: after the start,
    // after every command of the bar and every stop the poll found, and at the end.
    std::function<void()> viewMarkersChanged;

    // The active view shows Wyx code: a source file whose debug information names a Wyx
    // program, or a line of the application's listing that lies in one. Go and the steps then
    // move the selected Wyx core.
    bool ActiveSourceIsWyx() const;

    // Unwinds the halted core's stack again (project mode; the image is read when first needed).
    void RebuildCallStack();

    // KyvSessionHostIf
    void ResetDebugState() override;
    void FillWyxProgramCombo() override;
    void ResetWyxCores() override;
    void UpdateWyxCoreStates() override;
    void ReadSynthesisSlot() override;
    void ShowOutputAfterStart() override;
    void EndSession() override;
    void PostLoadProgram() override;
    bool InstrumentTrace(ProgramImage& image) override;
    void StartTrace() override;
    bool LoadApplication() override;
    void CheckFirmwareKeys() override;

    // DebugSessionHostIf
    bool InitTarget() override;
    void SetApplicationLoaded(bool loaded) override;
    void MarkKyvStopped() override;
    void ResetStepState() override;
    void SelectFunction(const std::string& name) override;
    bool ShowExecutionLine(const std::string& file, int32_t line) override;
    void RefreshKyvPosition() override;
    bool WarningSeen(const std::string& key) override;
    void MarkWarningSeen(const std::string& key) override;
    bool CheckTraceImage(ProgramImage& image, std::string& message) override;
    void TraceTargetLoaded() override;
    void ResetTrace() override;

private:
    struct Live;
    bool StartProject();
    bool StartStandalone();
    void ConnectStandaloneWyx(Live& live);
    void ConnectWyxViews();
    // The bar's state after a command of the session's own.
    void SyncBar();
    void ViewMarkersChanged();
    // The source-level run control's position becomes the one the session start reached.
    void FollowStartPosition();
    StackGuards Guards() const;

    FrameDebugSessionParts parts_;
    DebugBarRunViews views_;
    DebugBarWyxCores wyx_;
    CallStackModel callStack_;
    TargetBreakpointList keptBreakpoints_;
    std::unique_ptr<Live> live_;
    // The session start's once-per-project warnings, by project folder and key.
    std::set<std::string> warningsSeen_;
    // A start that fails is ended by Start Target itself, not by the session's EndSession.
    bool starting_ = false;
};

} // namespace qor
