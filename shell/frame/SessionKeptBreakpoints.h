// The project file's breakpoints once the frame has a debugger: its Kyv breakpoints are the debug
// session's (read into them on a project load, written from them on a save), and the views mark
// them through the debugger. Its Wyx breakpoints are the bar's Wyx breakpoint store's for the
// programs the store knows; those of programs not registered yet (a project opened before its
// first build) are kept as read, written back on a save, and join the store once it registers
// their program. Before the frame attaches the session they are kept as read, like a headless
// program's.
#pragma once
#include "debug/target/ProjectBreakpoints.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxProjectBreakpoints.h"
#include "project/HeadlessProjectServices.h"
#include "shell/services/DebuggerServiceIf.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class SessionKeptBreakpoints : public KeptBreakpoints {
public:
    // The session's breakpoint list (its target's while one runs) and the debugger that marks
    // them; what was read before goes over to the list.
    void Attach(std::function<TargetBreakpointList&()> breakpoints, DebuggerServiceIf* debugger,
                wyx::WyxBreakpointStore* wyxStore = nullptr) {
        const std::vector<KyvBreakpoint> read = KeptBreakpoints::Kyv();
        KeptBreakpoints::ClearKyv();
        breakpoints_ = std::move(breakpoints);
        debugger_ = debugger;
        if (breakpoints_)
            AddProjectBreakpoints(read, breakpoints_());
        wyxStore_ = wyxStore;
        AdoptPendingWyx();
    }

    // The store registered its programs again: kept Wyx breakpoints of programs it now knows
    // move into it.
    void AdoptPendingWyx() {
        if (!wyxStore_)
            return;
        const std::vector<WyxBreakpoint> pending = KeptBreakpoints::Wyx();
        KeptBreakpoints::ClearWyx();
        for (const WyxBreakpoint& record : pending)
            AddWyx(record);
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

    void ClearWyx() override {
        if (wyxStore_)
            wyxStore_->Clear();
        KeptBreakpoints::ClearWyx();
    }
    // False when the store does not know the program (the record is kept) or the record is
    // unusable (dropped; a project file edited by hand).
    bool AddWyx(const WyxBreakpoint& breakpoint) override {
        if (!wyxStore_)
            return KeptBreakpoints::AddWyx(breakpoint);
        std::string unusable;
        if (wyx::AddProjectWyxBreakpoint(*wyxStore_, breakpoint, unusable))
            return true;
        if (unusable.empty())
            KeptBreakpoints::AddWyx(breakpoint);
        return false;
    }
    std::vector<WyxBreakpoint> Wyx() const override {
        if (!wyxStore_)
            return KeptBreakpoints::Wyx();
        std::vector<WyxBreakpoint> records = wyx::ProjectWyxBreakpoints(*wyxStore_);
        const std::vector<WyxBreakpoint> pending = KeptBreakpoints::Wyx();
        records.insert(records.end(), pending.begin(), pending.end());
        return records;
    }

private:
    std::function<TargetBreakpointList&()> breakpoints_;
    DebuggerServiceIf* debugger_ = nullptr;
    wyx::WyxBreakpointStore* wyxStore_ = nullptr;
};

} // namespace qor
