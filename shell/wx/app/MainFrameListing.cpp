// The main frame's listing queries and stand-alone assembler project. The queries read the line
// tables of the debug file the build pane loads and answer Toggle Source/Listing and the
// debugger's look-ups; the assembler project, its browse information and the output pane of
// assembler projects it feeds are made once the debugger panes exist. The frame's project
// operations (open, close, a source closing) reach it from then on.
#include "buildsys/StandaloneBuild.h"
#include "debug/info/CStep.h"
#include "debugviews/CBuildHooks.h"
#include "platform/wx/WxPaneHost.h"
#include "shell/buildpane/BuildPaneDocuments.h"
#include "shell/frame/FrameAssemblerProject.h"
#include "shell/frame/FrameShell.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/dialogs/WxLocationChooser.h"

namespace qor {

void CMainFrame::AttachListingQueries() {
    CBuild& debug = buildPane_->Model().Debug();
    listing_ =
        std::make_unique<CStep>(lines_, CStepServices{debug, debugBarState_, *locationChooser_, sources_->Engines()});
    debug.SetListingTableReader(listing_.get());
    build_.AttachListing(listing_.get(), [this] { return project_.LinkedListingPath(); });
}

void CMainFrame::AttachAssemblerProject() {
    ProjectPaneModel* pane = debugBar_->Pane();
    FrameAssemblerProjectParts parts{project_, build_, prompt_, sources_->Engines(), sourceBuild_->Directory(), *pane};
    parts.firstWatch = debugBar_->FirstWatch();
    parts.secondWatch = debugBar_->SecondWatch();
    parts.targetProfile = [this] { return model_.Configuration().Profile; };
    // The program's target is the frame's while no project file is loaded.
    parts.targetProfileRead = [this](const std::string& text) {
        if (!project_.ProjectOpen())
            ParseTargetProfile(model_.Configuration().Profile, text);
    };
    parts.showPane = [this](bool shown) {
        if (panes_)
            panes_->Show(OutputPane, shown);
    };
    parts.forgetLocatedView = [this] { paneDocuments_->ForgetLocatedView(); };
    parts.resetTitle = [this] {
        standaloneEnvironment_.projectFolder.clear();
        UpdateTitle();
    };
    parts.clearDebugInfo = [this] { buildPane_->Model().Debug().ClearDebugInfoLoaded(); };
    parts.restoreBreakpointMarkers = [this] { debugShell_->RestoreBreakpointMarkers(); };
    parts.clearTags = [this] {
        sources_->TagA().Clear();
        sources_->TagB().Clear();
    };
    parts.openWindows = [this] { return projectServices_->OpenWindows(); };
    parts.setWindowPosition = [this](const std::string& path, int32_t start, int32_t end, int32_t) {
        projectServices_->Restored(path, start, end);
    };
    debugBarState_.Attach({*debugBar_->Bar(), *debugShell_, *buildHooks_, sourceBuild_->Directory()});
    assemblerProject_ = std::make_unique<FrameAssemblerProject>(parts);
    project_.AttachAssemblerProject(&assemblerProject_->Program());
}

} // namespace qor
