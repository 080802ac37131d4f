// The trace engine's shared parts: messages, the target's state, the call opcode of the chip and
// the enable boxes; see QorTrace.h.
#include "debug/trace/QorTrace.h"

#include "common/ChipClasses.h"
#include "debug/target/ITargetAccess.h"
#include "debug/trace/TracePanesIf.h"
#include "platform/Prompt.h"

namespace qor {

namespace {
// Chips whose class code has this value in its top four bits call far.
constexpr uint32_t FarCallClass = 4;
} // namespace

QorTrace::QorTrace(PromptIf& prompt, TracePanesIf& panes) : prompt_(prompt), panes_(panes) {
    record_.reserve(RecordBufferSize);
}

void QorTrace::Message(const std::string& text) {
    prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
}

bool QorTrace::TargetReady() const {
    return target_ && target_->RunState() >= ITargetAccess::RunStateHalted;
}

uint16_t QorTrace::CallOpcode() const {
    return program_.cpu && (program_.cpu->flags >> 28) == FarCallClass ? FarCall : LongCall;
}

uint16_t QorTrace::CallMask() const {
    return CallOpcode() == FarCall ? FarCallMask : 0xFFFF;
}

void QorTrace::WriteControlBit(uint16_t bit, bool on) {
    if (!TargetReady())
        return;
    const uint32_t word = target_->ReadMemoryWord(fifoAddress_);
    if (word > 0xFFFF)
        return;
    const uint16_t control = static_cast<uint16_t>(on ? (word | bit) : (word & ~bit));
    target_->WriteMemoryWord(fifoAddress_, control);
}

void QorTrace::OnEnableCheck(bool checked) {
    watchPane_.enableChecked = checked;
    WriteControlBit(FifoEnableWatchPane, IsEnableChecked());
    if (checked)
        panes_.ShowWatchPaneTraceTab(true);
    Start();
}

void QorTrace::OnBuildPaneEnableCheck(bool checked) {
    buildPane_.enableChecked = checked;
    WriteControlBit(FifoEnableBuildPane, checked);
    if (program_.buildUsesTrace)
        ResetFifo(true);
}

} // namespace qor
