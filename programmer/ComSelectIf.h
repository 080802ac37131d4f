// The flash context of the COM-port chooser: it only probes which port reaches a board, so it
// shows no progress, status or results, never stops on its own, takes the connection as made and
// starts at address 0. A question is answered with its safe answer (No, Cancel or OK) instead
// of being shown.
#pragma once
#include "programmer/FlashDriverIf.h"

namespace qor {

class ComSelectIf : public FlashDriverIf {
public:
    ComSelectIf(MSComm& link, const TargetProfile& profile, FlashWindowIf* chooser)
        : FlashDriverIf(link, profile), chooser_(chooser) {}

    int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) override;
    bool PollAbort() override { return false; }
    bool ConnectTarget() override { return true; }
    int GetStartAddress() override { return 0; }
    void ShowStartAddress(int) override {}
    int QueryOffset() override { return 0; }
    FlashWindowIf* GetOwnerWindow() override { return chooser_; }

private:
    FlashWindowIf* chooser_;
};

} // namespace qor
