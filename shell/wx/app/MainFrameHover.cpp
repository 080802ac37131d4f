// The source views' hover tip in the frame: expressions evaluated on the debug session's target
// while the bar shows the Kyv core halted, in the selected Wyx core's context when the active
// view shows Wyx code of the project; the bar's steps and stops take the tip away again.
#include "debug/target/TargetAccess.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameHoverEvaluator.h"
#include "shell/wx/app/FrameDebugBar.h"
#include "shell/wx/app/FrameDocuments.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/buildpane/CBuildPane.h"

namespace qor {

void CMainFrame::AttachHover() {
    CBuild& debug = buildPane_->Model().Debug();
    FrameHoverEvaluatorParts parts{debug, debugBarState_,
                                   [this]() -> ITargetAccess* {
                                       return debugSession_ && debugSession_->Active() ? debugSession_->Access()
                                                                                       : nullptr;
                                   },
                                   [this, &debug] {
                                       std::string file;
                                       return project_.ProjectOpen() && debug.GetActiveWyxSource(file);
                                   }};
    hoverEvaluator_ = std::make_unique<FrameHoverEvaluator>(std::move(parts));
    sources_->Views().hoverEvaluator = hoverEvaluator_.get();
    debugBar_->Bar()->Hooks().hideHoverTip = [this] {
        for (WxSourceView* page : sources_->Pages())
            if (CQorView* view = page->View())
                view->HideHoverTip();
    };
}

} // namespace qor
