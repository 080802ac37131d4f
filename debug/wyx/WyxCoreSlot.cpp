// A core slot's program, run state and the breakpoints armed when a program is attached.
#include "debug/wyx/WyxCoreSlot.h"

#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxProgram.h"

namespace qor::wyx {

void WyxRegisters::Invalidate() {
    pc = UnknownValue;
    statusA = UnknownValue;
    bank = UnknownValue;
    x.fill(UnknownValue);
    r.fill(static_cast<int64_t>(UnknownValue64));
    listingLine = static_cast<int32_t>(UnknownValue);
    sourceLine = static_cast<int32_t>(UnknownValue);
}

void WyxCoreSlot::Reset() {
    registers.Invalidate();
    program_ = nullptr;
    savedBreakWord = -1;
    listingStep = false;
}

bool WyxCoreSlot::AttachProgram(WyxProgram* program, TargetAccess* session) {
    registers.Invalidate();
    if (program == nullptr) {
        const bool wasActive = state_ > Attached;
        program_ = nullptr;
        state_ = NoProgram;
        return wasActive;
    }
    program_ = program;
    state_ = Attached;
    if (session == nullptr)
        return true;
    const uint16_t memory = static_cast<uint16_t>(core_ | WyxBreakpointStore::CoreMemory);
    for (WyxBreakpoint& breakpoint : program->Breakpoints()) {
        const uint16_t address = static_cast<uint16_t>(breakpoint.address);
        const uint32_t word = session->ReadWyx(address, memory);
        // A word that did not arrive is no program word; a break word is one planted before,
        // whose saved word stays the one read then.
        if (word == UnknownValue || word == TargetAccess::WyxBreakWord)
            continue;
        breakpoint.savedWord = word;
        session->SetWyxBreak(address, core_);
    }
    return true;
}

bool WyxCoreSlot::SetState(int state) {
    if (state <= NoProgram || state == UnknownProgram) {
        const bool changed = program_ != nullptr || state_ != state;
        program_ = nullptr;
        state_ = state;
        return changed;
    }
    if (state != Attached && program_ != nullptr)
        state_ = state;
    return false;
}

int WyxCoreSlot::SelectionIndex() const {
    if (program_ != nullptr)
        return program_->Index() + 2;
    return state_ != NoProgram ? 1 : 0;
}

} // namespace qor::wyx
