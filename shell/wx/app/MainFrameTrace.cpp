// The frame's trace capture (shell/FrameTrace.h): made once the build pane, the output pane and
// the assembler's program symbol directory exist, its engine shown by the build pane's Trace page
// (projects) and the output pane's Trace tab (stand-alone programs), whose lists the 100 ms drain
// fills. The debug session takes its hooks (MainFrameDebugSession.cpp).
#include "debugviews/wx/CWatchN.h"
#include "debugviews/wx/TracePane.h"
#include "shell/FrameTrace.h"
#include "shell/SourceViewBuild.h"
#include "shell/wx/CBuildPane.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/MainFrame.h"

namespace qor {

void CMainFrame::AttachTrace() {
    trace_ =
        std::make_unique<FrameTrace>(FrameTraceParts{prompt_, timers_, buildPane_->Model().Debug().Info(),
                                                     sourceBuild_->Directory(), buildPane_->Model().Debug().Map()});
    buildPane_->AttachTrace(&trace_->Engine());
    trace_->hexadecimal = [this] { return buildPane_->Model().WatchFormat() == WatchFormatHex; };
    trace_->drainList = [this] {
        TracePane* pane = buildPane_->Trace();
        return pane && pane->List().Drain();
    };
    trace_->clearList = [this] {
        if (TracePane* pane = buildPane_->Trace())
            pane->List().ClearRows();
    };
    if (CWatchN* output = debugBar_->Output()) {
        output->AttachTrace(trace_->Engine(), trace_->OutputRows());
        output->traceEnabled = [this](bool on) { trace_->OnOutputEnable(on); };
        output->tracePaused = [this](bool hold) { trace_->OnOutputPause(hold); };
        output->traceCleared = [this] { trace_->OnOutputClear(); };
        trace_->showOutputTraceTab = [output](bool shown) { output->Model().SetTraceActive(shown); };
        trace_->outputRowsChanged = [output, &rows = trace_->OutputRows()] {
            output->TraceView()->SyncRowCount();
            if (rows.RowCount() > 0)
                output->TraceView()->EnsureVisible(rows.RowCount() - 1);
        };
    }
}

} // namespace qor
