// The build pane's call stack as the run control uses it: the selected frame put back before
// the core runs, the stack checks after each halt (their warnings shown), and the frames of
// the halted core for step out.
#pragma once
#include "debug/session/KyvSourceRunIf.h"
#include "debug/target/CallStackModel.h"

#include <functional>

namespace qor {

class ITargetAccess;
class PromptIf;

class CallStackRunHooks : public KyvCallStackIf {
public:
    // `rebuild` unwinds the halted core's stack into the model; `guards` gives the project's
    // stack limits and the guard words the session start set.
    CallStackRunHooks(CallStackModel& model, ITargetAccess& target, PromptIf& prompt, std::function<void()> rebuild,
                      std::function<StackGuards()> guards)
        : model_(model), target_(target), prompt_(prompt), rebuild_(std::move(rebuild)), guards_(std::move(guards)) {}

    void RestoreTopFrame() override { model_.RestoreTopFrame(target_); }
    void CheckStacks() override;
    size_t FrameCount() override;
    size_t KnownFrameCount() const override { return model_.Frames().size(); }
    std::optional<uint32_t> FrameAddress(size_t frame) override;

private:
    CallStackModel& model_;
    ITargetAccess& target_;
    PromptIf& prompt_;
    std::function<void()> rebuild_;
    std::function<StackGuards()> guards_;
};

} // namespace qor
