// The project file's breakpoints once the frame has a debugger: its Kyv breakpoints are the debug
// session's (read into them on a project load, written from them on a save), and the views mark
// them through the debugger. The Wyx programs' breakpoints stay kept as read. Before the frame
// attaches the session they are kept as read, like a headless program's.
#pragma once
#include "debug/target/ProjectBreakpoints.h"
#include "project/HeadlessProjectServices.h"
#include "shell/DebuggerServiceIf.h"

#include <functional>

namespace qor {

class SessionKeptBreakpoints : public KeptBreakpoints {
public:
    // The session's breakpoint list (its target's while one runs) and the debugger that marks
    // them; what was read before goes over to the list.
    void Attach(std::function<TargetBreakpointList&()> breakpoints, DebuggerServiceIf* debugger) {
        const std::vector<KyvBreakpoint> read = KeptBreakpoints::Kyv();
        KeptBreakpoints::ClearKyv();
        breakpoints_ = std::move(breakpoints);
        debugger_ = debugger;
        if (breakpoints_)
            AddProjectBreakpoints(read, breakpoints_());
    }

    void ClearKyv() override {
        if (breakpoints_)
            breakpoints_().Clear();
        else
            KeptBreakpoints::ClearKyv();
    }
    void AddKyv(const KyvBreakpoint& breakpoint) override {
        if (breakpoints_)
            AddProjectBreakpoints({breakpoint}, breakpoints_());
        else
            KeptBreakpoints::AddKyv(breakpoint);
    }
    void ShowKyvMarkers() override {
        if (debugger_)
            debugger_->RestoreBreakpointMarkers();
    }
    std::vector<KyvBreakpoint> Kyv() const override {
        return breakpoints_ ? ProjectBreakpoints(breakpoints_()) : KeptBreakpoints::Kyv();
    }

private:
    std::function<TargetBreakpointList&()> breakpoints_;
    DebuggerServiceIf* debugger_ = nullptr;
};

} // namespace qor
