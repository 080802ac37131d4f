// What the shell asks of the target link and debug engine: the target's state for the enable
// rules, the COM port, trap and verification dialogs, the debug information, and the trace
// statement table behind the trace commands. Implemented by a shell adapter over the debug
// subsystem's own API; tests use FakeDebuggerService.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

struct TargetState {
    bool connected = false;
    bool halted = false;
    bool running = false;
    uint32_t chipId = 0;
};

class DebuggerServiceIf {
public:
    virtual ~DebuggerServiceIf() = default;
    virtual TargetState Target() const = 0;
    // The COM port dialog: `com` is the port number minus one; true on OK with both updated.
    virtual bool SelectComPort(int& com, bool& legacyLinkSpeed) = 0;
    virtual void RunTrapConfiguration() = 0;
    virtual void RunVerifyFirmware() = 0;
    virtual void LoadDebugFile() = 0;
    virtual void DiscardDebugInfo() = 0;
    virtual void RestoreBreakpointMarkers() = 0;

    virtual int TraceStatementCount() const = 0;
    virtual int TraceStatementGroup(int index) const = 0;
    virtual bool TraceStatementEnabled(int index) const = 0;
    virtual void SetTraceStatementEnabled(int index, bool enabled) = 0;
    // Opens the statement's source file at its line.
    virtual void GoToTraceStatementSource(int index) = 0;
};

} // namespace qor
