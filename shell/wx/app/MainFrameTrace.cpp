// The frame's trace capture (shell/frame/FrameTrace.h): made once the build pane, the output pane's
// model and the assembler's program symbol directory exist, its engine shown by the build pane's Trace page
// (projects) and the output pane's Trace tab (stand-alone programs), whose lists the 100 ms drain
// fills. The debug session takes its hooks (MainFrameDebugSession.cpp).
#include "debugviews/wx/CWatchN.h"
#include "debugviews/wx/TraceListView.h"
#include "debugviews/wx/TracePane.h"
#include "platform/wx/WxPaneHost.h"
#include "shell/frame/FrameTrace.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/buildpane/CBuildPane.h"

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
    // The output pane's window may come later: its trace list then shows the rows there are.
    debugBar_->outputMade = [this](CWatchN& output) {
        output.AttachTrace(trace_->Engine(), trace_->OutputRows());
        output.traceEnabled = [this](bool on) { trace_->OnOutputEnable(on); };
        output.tracePaused = [this](bool hold) { trace_->OnOutputPause(hold); };
        output.traceCleared = [this] { trace_->OnOutputClear(); };
    };
    trace_->showOutputTraceTab = [this](bool shown) { debugBar_->Pane()->SetTraceActive(shown); };
    trace_->outputRowsChanged = [this, &rows = trace_->OutputRows()] {
        if (!debugBar_->OutputMade())
            return;
        TraceListView* view = debugBar_->Output().TraceView();
        view->SyncRowCount();
        if (rows.RowCount() > 0)
            view->EnsureVisible(rows.RowCount() - 1);
    };
    panes_->MakeOnFirstShow(OutputPane, [this] { debugBar_->Output(); });
}

} // namespace qor
