// The flash context of board detection: like the debug session's, it reports to the main
// window (status-bar progress, status text, boxes), asks the frame's link callback whether to
// stop and connects with the frame's port settings; it writes nothing, so its start address is 0.
#pragma once
#include "programmer/FlashDebugIf.h"

namespace qor {

class BdlFlashIf : public FlashDebugIf {
public:
    BdlFlashIf(MSComm& link, const TargetProfile& profile, PromptIf& frame, CQorComIf& comIf, FlashDebugPort port)
        : FlashDebugIf(link, profile, frame, comIf, port, 0) {}
};

} // namespace qor
