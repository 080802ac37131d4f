/*
 * Passes the flash driver's progress, messages, abort question and connection request on to the
 * debug session's window, link callback and port settings.
 */
#include "programmer/FlashDebugIf.h"

#include "debug/link/MSComm.h"
#include "programmer/FlashBoxButtons.h"

namespace qor {

FlashDebugIf::FlashDebugIf(MSComm& link, const TargetProfile& profile, PromptIf& frame, CQorComIf& comIf,
                           FlashDebugPort port, uint32_t startAddress)
    : FlashDriverIf(link, profile), frame_(frame), comIf_(comIf), port_(port), startAddress_(startAddress) {}

// The bar is given a range starting at 0, so values are shifted by the minimum: position 150 in
// 100 to 300 shows as 50 of 200. `shownPhase_` starts at -1, which equals neither phase, so the
// first call sets the range.
void FlashDebugIf::SetProgress(bool phase) {
    const int minimum = phase ? TotalMinimum() : StepMinimum();
    const int maximum = phase ? TotalMaximum() : StepMaximum();
    const int position = phase ? TotalPosition() : StepPosition();
    // A range sent again (SetStepRange, SetTotalRange) starts the bar again too.
    if (shownPhase_ != static_cast<int>(phase) || position == 0) {
        frame_.SetProgressRange(0, maximum - minimum);
        shownPhase_ = phase;
    }
    frame_.SetProgressPosition(position - minimum);
}

void FlashDebugIf::ShowStatus(std::string_view text) {
    frame_.SetStatusText(text);
}

int FlashDebugIf::ShowMessage(std::string_view text, std::string_view caption, unsigned flags) {
    return frame_.MessageBox(text, caption, FlashBoxButtons(flags), PromptIcon::None);
}

bool FlashDebugIf::PollAbort() {
    return comIf_.AbortRequested();
}

bool FlashDebugIf::ConnectTarget() {
    return Link().ConnectChip(&comIf_, port_.port, port_.highBaud, Profile(), port_.linkOptions,
                              MSComm::CacheSetupResource) == MSComm::LinkOk;
}

} // namespace qor
