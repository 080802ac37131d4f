// The frame's stand-alone assembler project; see FrameAssemblerProject.h.
#include "shell/frame/FrameAssemblerProject.h"

#include "buildsys/StandaloneBuild.h"
#include "debugviews/ProjectPaneModel.h"

namespace qor {

namespace {

// Builds the stand-alone assembler project by handing the frame's parts to its browse services,
// host and program, and puts a finished build on the output pane. One breakpoint list, owned by
// the project object, goes to both the browse services and the program. The one browse object
// fills three slots of the services bundle that the host receives.
AssemblerBrowseParts BrowseParts(const FrameAssemblerProjectParts& parts, TargetBreakpointList& breakpoints) {
    AssemblerBrowseParts browse{breakpoints, parts.pane};
    browse.firstWatch = parts.firstWatch;
    browse.secondWatch = parts.secondWatch;
    browse.clearDebugInfo = parts.clearDebugInfo;
    browse.restoreBreakpointMarkers = parts.restoreBreakpointMarkers;
    browse.openWindows = parts.openWindows;
    browse.clearTags = parts.clearTags;
    browse.setWindowPosition = parts.setWindowPosition;
    browse.targetProfileRead = parts.targetProfileRead;
    return browse;
}

} // namespace

// Members are built in the header's declaration order, so breakpoints_ must stay ahead of browse_,
// then services_, host_ and program_, each made from earlier ones.
FrameAssemblerProject::FrameAssemblerProject(const FrameAssemblerProjectParts& parts)
    : pane_(parts.pane), showPane_(parts.showPane),
      browse_(BrowseParts(parts, breakpoints_)), services_{parts.prompt, parts.documents, browse_, browse_, browse_},
      host_({parts.project, parts.build, parts.prompt, parts.directory, services_, parts.targetProfile, parts.showPane,
             parts.forgetLocatedView, parts.resetTitle}),
      program_({host_, parts.documents, breakpoints_, parts.pane}) {}

void FrameAssemblerProject::ProgramBuilt(const StandaloneResult& result) {
    pane_.SetBuildLines(result.messages);
    pane_.FillProjectSymbols();
    pane_.ShowBuildTab();
    // An empty std::function throws when called, so the pane callback is tested first.
    if (showPane_)
        showPane_(true);
}

} // namespace qor
