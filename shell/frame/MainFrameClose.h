// What the main frame does when it is asked to close, before its windows go: the debug session
// stops, the project (or else the stand-alone assembler project) closes, and the window and pane
// placement is kept in the profile values that the exit writes back.
#pragma once
#include "shell/app/WindowPlacement.h"
#include "shell/services/BuildServiceIf.h"
#include "shell/services/MainFrameServices.h"

namespace qor {

struct PaneCloseState {
    bool floating = false;
    int32_t left = 0, top = 0; // of its floating frame
};

struct FrameCloseState {
    WindowShow show = WindowShow::Normal;
    ScreenRect windowRect;
    PaneCloseState debugBar, buildPane, outputPane;
};

void CloseMainFrame(FrameProjectIf& frame, BuildServiceIf& build, ProfileSettings& settings,
                    const FrameCloseState& state);

} // namespace qor
