// The main frame's debug bar and output pane: made inside the windows of the "debugbar" and
// "output" panes once the debugger views' shell exists, the bar's window when its pane first
// shows or a session first fills it.
#include "shell/wx/app/MainFrame.h"

#include "debugviews/wx/CDebugWyx.h"
#include "platform/wx/WxPaneHost.h"
#include "shell/frame/FrameShell.h"
#include "shell/frame/SourceViewBuild.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"

namespace qor {

void CMainFrame::AttachDebugBar() {
    // The registers pane is as wide as the bar's right column needs (SP, DP0, DP1, XSP, BP).
    debugBar_->barMade = [this](CDebugWyx& bar) {
        bar.wholeWidthChanged = [this, &bar] { panes_->FitWidth(DebugBarPane, bar.WholeWidth()); };
        bar.wholeWidthChanged();
    };
    debugBar_->Attach(FrameDebugBarParts{*debugShell_, prompt_, timers_, sources_->Engines(), project_, model_,
                                         buildPane_->Model().Debug().Info(), sourceBuild_->Directory(),
                                         [this](const std::string& path) { return app_.OpenDocumentFile(path) != 0; },
                                         [this] { return sources_ ? sources_->ActiveView() : nullptr; }},
                      panes_->PaneWindow(DebugBarPane), panes_->PaneWindow(OutputPane));
    panes_->MakeOnFirstShow(DebugBarPane, [this] { debugBar_->BarWindow(); });
}

} // namespace qor
