// The build pane's Call Stack tab (shell/frame/FrameCallStack.h) over the debug session's frames: made
// once the session exists. The list is filled again whenever the debug views are refreshed with
// the stack (after every halt and at the session's end) and when its tab is chosen.
#include "shell/frame/FrameCallStack.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameShell.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"

namespace qor {

void CMainFrame::AttachCallStack() {
    BuildPaneModel& pane = buildPane_->Model();
    FrameCallStackParts parts(*debugSession_, *debugShell_, prompt_);
    parts.openDocument = [this](const std::string& path) { return app_.OpenDocumentFile(path) != 0; };
    parts.selectFunction = [this](const std::string& name) { debugSession_->SelectFunction(name); };
    parts.refreshWatches = [&pane] { pane.RefreshDebugViews(false); };
    callStack_ = std::make_unique<FrameCallStack>(std::move(parts));

    buildPane_->unwindCallStack = [this] { callStack_->Unwind(); };
    buildPane_->callStackRows = [this] { return callStack_->FillList(); };
    buildPane_->callStackRowChosen = [this](size_t row) { return callStack_->SelectRow(row); };
    buildPane_->saveCallStack = [this](FileChooserIf& chooser, const std::string& projectName) {
        callStack_->SaveStack(chooser, projectName);
    };
    pane.refreshDebugViews = [this, watches = std::move(pane.refreshDebugViews)](bool withStack) {
        if (watches)
            watches(withStack);
        if (withStack)
            buildPane_->FillCallStackList();
    };
}

} // namespace qor
