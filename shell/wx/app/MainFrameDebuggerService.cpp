// The frame's debugger service (shell/frame/FrameDebuggerService.h), made once the debug session exists
// and handed to every part of the shell that reads the debugger: the frame's commands, the source
// views (and through them the debugger views' shell) and the project's load. The windows it opens
// are the COM port choice and the trap and verification windows of the target tools; the views
// mark the breakpoints and the execution line from it.
#include "debug/info/CStep.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/SourceLocations.h"
#include "debugviews/wx/CComSelect.h"
#include "shell/buildpane/TraceSourceLine.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameDebuggerService.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"

namespace qor {

namespace {

// The views go before the frame's other parts: without them there is nothing to mark.
void ForEachView(FrameDocuments* sources, const std::function<void(CQorView&)>& visit) {
    if (!sources)
        return;
    for (CQorDoc* document : sources->Documents().Documents())
        if (CQorView* view = document ? AsQorView(document->GetFirstView()) : nullptr)
            visit(*view);
}

} // namespace

void CMainFrame::AttachDebuggerService() {
    DebugBarModel& bar = *debugBar_->Bar();
    FrameDebuggerServiceParts parts(*debugSession_, bar, buildPane_->Model().Debug(), *listing_, prompt_);
    parts.locations = sessionLocations_.get();
    parts.debugFiles = [this]() -> std::optional<DebugFileLocation> {
        if (!project_.ProjectOpen())
            return std::nullopt;
        return DebugFileLocation{build_.OutputImagePath(), project_.ProjectFolder()};
    };
    parts.projectChipFamily = [this]() -> uint32_t {
        return project_.ProjectOpen() ? model_.Configuration().Profile.Cpu().familyCode : 0;
    };
    parts.selectComPort = [this](int& com, bool& highBaud) {
        return SelectComPort(this, &app_.Profile(), &debugBar_->Bar()->ComIf(), com, highBaud);
    };
    parts.trapConfiguration = [this](TargetAccess* target) { TargetTools().RunTrapConfiguration(target); };
    parts.verifyFirmware = [this](TargetAccess& target, const MapFileReader& map) {
        TargetTools().RunVerifyFirmware(&target, map);
    };
    parts.placeBreakpointMarkers = [this] {
        ForEachView(sources_.get(), [](CQorView& view) {
            view.PlaceKyvBreakpointMarkers();
            view.RefreshWyxBreakpointMarkers();
        });
    };
    parts.refreshDebugMarkers = [this] {
        ForEachView(sources_.get(), [](CQorView& view) { view.RefreshDebugMarkers(); });
    };
    parts.showSourceLine = [this](const std::string& path, int32_t line) {
        if (!app_.OpenDocumentFile(path))
            return;
        if (CQorView* view = sources_->ActiveView())
            SelectWholeSourceLine(view->Editor(), line);
    };
    parts.directory = &sourceBuild_->Directory();
    parts.wyxLocations = &debugBarState_;
    parts.wyxProgramsRegistered = [this] { projectServices_->Breakpoints().AdoptPendingWyx(); };
    debuggerService_ = std::make_unique<FrameDebuggerService>(std::move(parts));
    debuggerService_->SetTrace(&trace_->Engine());

    // The Kyv breakpoint commands of the bar in project mode act on the session's breakpoints.
    DebugBarHooks& hooks = bar.Hooks();
    hooks.projectKyvBreakpointsExist = [this] { return !debugSession_->Breakpoints().Items().empty(); };
    hooks.removeProjectKyvBreakpoints = [this] {
        if (TargetAccess* target = debugSession_->Access())
            target->ClearBreakpoints(target->Halted());
        else
            debugSession_->Breakpoints().Clear();
        debuggerService_->RestoreBreakpointMarkers();
    };

    sources_->Views().debugger = debuggerService_.get();
    projectServices_->SetDebugger(debuggerService_.get());
    projectServices_->Breakpoints().Attach([this]() -> TargetBreakpointList& { return debugSession_->Breakpoints(); },
                                           debuggerService_.get(), &bar.Store());
    frameCommands_->AttachDebugger(*debuggerService_, Commands());
}

void CMainFrame::RestoreBreakpointMarkers() {
    if (debuggerService_)
        debuggerService_->RestoreBreakpointMarkers();
}

} // namespace qor
