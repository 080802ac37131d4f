// The target tools' side of the main frame: the trap settings of the open project and the
// windows of the trap configuration and the firmware verification.
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/target/WxTargetToolWindows.h"

namespace qor {

void CMainFrame::AttachTargetTools() {
    targetWindows_ = std::make_unique<WxTargetToolWindows>(this);
    targetTools_ = std::make_unique<TargetToolCommands>(projectServices_->Traps(), *targetWindows_);
}

} // namespace qor
