// The frame's debug session (shell/frame/FrameDebugSession.h): made once the debug bar, the build pane's
// debug information and the listing queries exist, and handed to Start Target. It starts on the
// COM port of the settings with the active configuration of the open project, or without a
// project on the open assembler listing's program.
#include "common/Paths.h"
#include "debug/info/CStep.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/CBuildHooks.h"
#include "debugviews/SourceLocations.h"
#include "debugviews/WatchTreeModel.h"
#include "debugviews/wx/CommTestDialog.h"
#include "platform/ComPortOpener.h"
#include "platform/wx/WxPaneHost.h"
#include "programmer/SessionCacheFlash.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameDebuggerService.h"
#include "shell/frame/FrameShell.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/ProjectSessionSettings.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"

namespace qor {

// Assembles what a debug session needs and gives the finished session to the build service. The
// helpers the session refers to are created first, then a parts record collects them with
// callbacks into the frame, and finally the record is moved into the session. The callbacks run
// later, so they read the project, settings and panes as they are at that moment, not as they were
// here. They capture the frame and the build pane's model by reference, so both must outlive the
// session. The bar, listing, trace, shell, hooks and project services are dereferenced here and
// must already exist.
void CMainFrame::AttachDebugSession() {
    BuildPaneModel& pane = buildPane_->Model();
    portOpener_ = std::make_unique<ComPortOpener>(&app_.Profile());
    sessionLocations_ = std::make_unique<SourceLocationResolver>(
        SourceLocationServices{*debugShell_, *buildHooks_, sourceBuild_->Directory(), debugBarState_});
    sessionFlash_ =
        std::make_unique<SessionCacheFlash>(prompt_, debugBar_->Bar()->ComIf(), projectServices_->Boards().List(),
                                            DriverFolder(app_.Profile(), app_.Folders().root));
    FrameDebugSessionParts parts(*debugBar_->Bar(), *debugShell_, prompt_, sessionClock_, timers_, *portOpener_,
                                 pane.Debug(), *listing_);
    parts.locations = sessionLocations_.get();
    parts.wyxBar = &debugBarState_;
    parts.sourceViews = debugBar_->SourceViews();
    parts.openDocument = [this](const std::string& path) { return app_.OpenDocumentFile(path) != 0; };
    parts.setup = [this]() -> std::optional<FrameSessionSetup> {
        FrameSessionSetup setup;
        const ProjectConfiguration& config = model_.Configuration();
        // The setting counts ports from zero and the session from one: a stored 0 gives port 1, a
        // stored 2 gives port 3.
        setup.kyv.port = static_cast<unsigned>(app_.Settings().com + 1);
        // Without a command map the high speed stays off.
        setup.kyv.highBaud = frameCommands_ && frameCommands_->LegacyLinkSpeed();
        setup.kyv.profile = config.Profile;
        setup.kyv.projectMode = project_.ProjectOpen();
        if (setup.kyv.projectMode) {
            // Set again on each setup, because the session shares this listing object and the open
            // project may have changed since the last start.
            listing_->SetListingPath(project_.LinkedListingPath());
            setup.start = ProjectSessionSettings(config, build_.OutputImagePath(), project_.ProjectFolder(),
                                                 projectServices_->Traps(), &projectServices_->Boards().List());
            // Needs the port and speed assigned above, so it cannot move ahead of them.
            sessionFlash_->SetPort({setup.kyv.port, setup.kyv.highBaud, setup.kyv.linkOptions});
            setup.start.qspiCatalog = &sessionFlash_->Catalog();
            setup.start.cacheFlash = sessionFlash_.get();
            setup.assemblerProject = !ProjectHasCSources(model_.State().ProjectFiles);
        } else if (CQorDoc* listing = sources_->Documents().AssemblerListing()) {
            setup.kyv.listingPath = listing->Path();
            setup.programSymbols = &sourceBuild_->Directory();
            // The FIFO the build announced belongs to the program of this listing only.
            const std::optional<StandaloneProgramLayout>& layout = sourceBuild_->ProgramLayout();
            if (layout && IsSameFile(layout->listingPath, listing->Path()))
                setup.traceFifo = layout->traceFifo;
        }
        // With neither a project nor an assembler listing open, the setup still goes back, holding
        // just port, speed, profile and a false projectMode.
        return setup;
    };
    parts.endSession = [this] { build_.StartTarget(0); };
    parts.selectFunction = [this, &pane](const std::string& name) {
        std::vector<std::string> names;
        for (const FunctionListEntry& entry : pane.Debug().FunctionList())
            names.push_back(entry.name);
        pane.FillFunctionSelector(names, name);
    };
    // The choice is made when the callback runs: the build pane with a project open, otherwise the
    // output pane.
    parts.showOutputAfterStart = [this] {
        if (panes_)
            panes_->Show(project_.ProjectOpen() ? BuildPane : OutputPane, true);
    };
    // Calls the pane model rather than keeping a copy of its hook, since AttachCallStack later
    // wraps that hook to fill the call stack list too.
    parts.refreshDebugViews = [&pane](bool withStack) { pane.RefreshDebugViews(withStack); };
    // Watches show values only while a session holds the target.
    parts.sessionTargetChanged = [this](TargetAccess* target) {
        // The Watch tab's environment and the debug bar must get the same pointer, or one would go
        // on using the previous target.
        watchEnvironment_->target = target;
        debugBar_->SetWatchTarget(target);
    };
    parts.registerWyxPrograms = [this] {
        // The service joins an existing session, so it is still null when this callback is set up.
        if (debuggerService_)
            debuggerService_->RegisterWyxPrograms();
    };
    parts.linkTest = [this](MSComm& link) { ShowCommTestDialog(this, link); };
    // Has to come before the move below, which empties the parts.
    trace_->Connect(parts);
    debugSession_ = std::make_unique<FrameDebugSession>(std::move(parts));
    // The build service gets a plain pointer; the frame keeps ownership.
    build_.SetDebugSession(debugSession_.get());
}

} // namespace qor
