/*
 * Runs the closing steps in order through the interfaces it is given and touches no window itself;
 * the caller must have gathered the placements in the state beforehand.
 */
#include "shell/frame/MainFrameClose.h"

namespace qor {

void CloseMainFrame(FrameProjectIf& frame, BuildServiceIf& build, ProfileSettings& settings,
                    const FrameCloseState& state) {
    // StartTarget also starts sessions, so it may be called only while one runs.
    if (build.DebugSessionActive())
        build.StartTarget(0);
    if (frame.ProjectOpen())
        frame.CloseProject();
    else
        frame.CloseAssemblerProject();
    KeepWindowPlacement(settings, state.show, state.windowRect);
    KeepPanePlacement(settings, KeptPane::DebugBar, state.debugBar.floating, state.debugBar.left, state.debugBar.top);
    KeepPanePlacement(settings, KeptPane::BuildPane, state.buildPane.floating, state.buildPane.left,
                      state.buildPane.top);
    KeepPanePlacement(settings, KeptPane::OutputPane, state.outputPane.floating, state.outputPane.left,
                      state.outputPane.top);
}

} // namespace qor
