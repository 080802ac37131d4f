// What the build and the assembler project ask of the watch pane, the debugger's docked pane
// with its build, trace and project tabs. The debugger views implement it; tests use
// FakeWatchPane.
#pragma once

namespace qor {

class WatchPaneIf {
public:
    virtual ~WatchPaneIf() = default;

    // A project document is modified, or the program's image is missing or older than a
    // project file.
    virtual bool IsImageOutOfDate() const = 0;
    // The build output lines that begin with "!E".
    virtual int CountBuildErrors() const = 0;
    virtual void RefreshWatch() = 0;
    virtual void ShowBuildTab() = 0;
    virtual void ShowTraceTab() = 0;
    // Every open project source read-only while the flag is set (a debug session runs),
    // writable otherwise.
    virtual void SetSourcesReadOnly(bool readOnly) = 0;
    // Fills the project tab: target, symbols of the program symbol directory, modules.
    virtual void FillProjectSymbols() = 0;
};

} // namespace qor
