/*
 * Connects the run control to the call stack model, showing stack warnings and handing out return
 * frames.
 */
#include "debug/session/CallStackRunHooks.h"

#include "platform/Prompt.h"

namespace qor {

void CallStackRunHooks::CheckStacks() {
    if (!guards_)
        return;
    for (const std::string& warning : model_.CheckStacks(target_, guards_()))
        prompt_.MessageBox(warning, "", PromptButtons::Ok, PromptIcon::Warning);
}

size_t CallStackRunHooks::FrameCount() {
    // Unwinds first, so FrameAddress, which does not rebuild, reads the frames counted here.
    if (rebuild_)
        rebuild_();
    return model_.Frames().size();
}

std::optional<uint32_t> CallStackRunHooks::FrameAddress(size_t frame) {
    const CallStackFrameList& frames = model_.Frames();
    // Rejecting negatives keeps -1 from becoming 0xFFFFFFFF.
    if (frame >= frames.size() || frames[frame].instructionAddress < 0)
        return std::nullopt;
    return static_cast<uint32_t>(frames[frame].instructionAddress);
}

} // namespace qor
