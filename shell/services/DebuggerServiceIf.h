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

// A Kyv breakpoint as the editors mark it. The key finds its marker again after lines moved.
// Lines are 0-based; -1 where the breakpoint has none.
struct KyvBreakpointMark {
    int key = 0;
    std::string file;
    int sourceLine = -1;
    int listingLine = -1;
};

// A breakpoint of a Wyx program.
struct WyxBreakpointMark {
    std::string program;
    int key = 0;
    std::string file;
    int sourceLine = -1;
    int listingLine = -1;
};

// One of the debugger's Wyx core slots: its state (1 to 4 while a program is on it, 3 halted),
// the program and where the core stands.
struct WyxCoreSlot {
    int state = 0;
    std::string program;
    std::string sourceFile;
    int sourceLine = -1;
    int listingLine = -1;
};
inline constexpr int WyxCoreSlotCount = 16;
inline constexpr int WyxCoreHalted = 3;
using WyxCoreSlots = std::array<WyxCoreSlot, WyxCoreSlotCount>;

// Where the Kyv core stands: a source file and line, and the line of the linked listing (found
// from the source position or the program counter, whichever the debugger's mode trusts).
struct KyvExecutionPosition {
    std::string file;
    int line = -1;
    int listingLine = -1;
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

    // What the source views mark.
    virtual std::vector<KyvBreakpointMark> KyvBreakpoints() const = 0;
    virtual std::vector<WyxBreakpointMark> WyxBreakpoints() const = 0;
    virtual WyxCoreSlots WyxCores() const = 0;
    // -1 while no core is selected.
    virtual int SelectedWyxCore() const = 0;
    // Reads the program counter from the target when the debugger has not read it yet.
    virtual KyvExecutionPosition KyvExecution() = 0;
    // Whether the debug information has modules of the file (compared as the debugger compares
    // file names), and the Wyx programs those modules belong to.
    virtual bool DebugInfoKnowsFile(const std::string& path) const = 0;
    virtual std::vector<std::string> WyxProgramsOfFile(const std::string& path) const = 0;

    // A double click in an editor's margin: the line (0-based) of that source or listing is
    // resolved into a code location and a breakpoint toggled there.
    virtual void ToggleBreakpointAt(const std::string& path, int line, bool listing) = 0;
    // Lines were added or removed in an editor: a Kyv breakpoint follows its marker to another
    // line of that source (or listing), or goes when its marker went.
    virtual void MoveKyvBreakpoint(int key, int line, bool listing) = 0;
    virtual void RemoveKyvBreakpoint(int key) = 0;
};

} // namespace qor
