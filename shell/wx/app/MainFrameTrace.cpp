// The frame's trace capture (shell/FrameTrace.h): made once the build pane and the assembler's
// program symbol directory exist, its engine shown by the build pane's Trace page, whose list
// the 100 ms drain fills. The debug session takes its hooks (MainFrameDebugSession.cpp).
#include "debugviews/wx/TracePane.h"
#include "shell/wx/CBuildPane.h"
#include "shell/wx/app/MainFrame.h"

namespace qor {

void CMainFrame::AttachTrace() {
    trace_ = std::make_unique<FrameTrace>(
        FrameTraceParts{prompt_, timers_, buildPane_->Model().Debug().Info(), sourceBuild_->Directory()});
    buildPane_->AttachTrace(&trace_->Engine());
    trace_->drainList = [this] {
        TracePane* pane = buildPane_->Trace();
        return pane && pane->List().Drain();
    };
    trace_->clearList = [this] {
        if (TracePane* pane = buildPane_->Trace())
            pane->List().ClearRows();
    };
}

} // namespace qor
