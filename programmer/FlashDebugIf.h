// The flash context of a debug session that programs the application into external flash before
// it starts: progress and status go to the main window's status bar, questions to its message
// boxes, the stop question to the debugger's link callback, and the chip is connected with the
// session's own port settings. Writing starts at the device address the session gives.
#pragma once
#include "debug/link/CQorComIf.h"
#include "platform/Prompt.h"
#include "programmer/FlashDriverIf.h"

namespace qor {

// How the session reaches the chip.
struct FlashDebugPort {
    unsigned port = 0;
    bool highBaud = false;
    unsigned linkOptions = 0;
};

class FlashDebugIf : public FlashDriverIf {
public:
    // `frame`, `comIf` and the link must outlive the object.
    FlashDebugIf(MSComm& link, const TargetProfile& profile, PromptIf& frame, CQorComIf& comIf, FlashDebugPort port,
                 uint32_t startAddress);

    // The status-bar progress: a phase change starts the bar over its range, every call moves it.
    void SetProgress(bool phase) override;
    void ShowStatus(std::string_view text) override;
    int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) override;
    bool PollAbort() override;
    bool ConnectTarget() override;
    int GetStartAddress() override { return static_cast<int>(startAddress_); }
    void ShowStartAddress(int) override {}
    int QueryOffset() override { return 0; }
    FlashWindowIf* GetOwnerWindow() override { return nullptr; }

private:
    PromptIf& frame_;
    CQorComIf& comIf_;
    FlashDebugPort port_;
    uint32_t startAddress_;
    int shownPhase_ = -1;
};

} // namespace qor
