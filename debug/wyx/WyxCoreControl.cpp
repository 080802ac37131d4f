// Which program each Wyx core holds and in which state, resetting and halting a core, Go, and the
// words that failed operations left to write back.
#include "debug/wyx/WyxCoreControl.h"

#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxWord.h"
#include "platform/Prompt.h"

namespace qor::wyx {
namespace {

// Bit 3 of this I/O register lets a halted QORCxxx core be debugged.
constexpr uint8_t WyxDebugIo = 168;
constexpr uint16_t WyxDebugEnable = 8;
// A core whose word 3 is not 0 holds some program.
constexpr uint16_t ProgramPresenceWord = 3;

} // namespace

// The three objects are held by reference, so they must outlive this one. There is no target until
// SetSession lends one.
WyxCoreControl::WyxCoreControl(WyxBreakpointStore& store, WyxCoreViewsIf& views, PromptIf& prompt)
    : store_(store), views_(views), prompt_(prompt) {}

// This asks about the target, not about a Wyx core, whose state is in its slot. A true result also
// means target_ is not null, which OnWyxReset relies on.
bool WyxCoreControl::Halted() const {
    return target_ != nullptr && target_->Halted();
}

uint16_t WyxCoreControl::Memory(const WyxCoreSlot& slot) const {
    return static_cast<uint16_t>(slot.Core() | WyxBreakpointStore::CoreMemory);
}

// Gives the space argument for the core's control words: core 1 gives 0x881. Memory does the same
// for the core's program words.
uint16_t WyxCoreControl::Control(const WyxCoreSlot& slot) const {
    return static_cast<uint16_t>(slot.Core() | ControlSpace);
}

uint32_t WyxCoreControl::ReadCoreWord(const WyxCoreSlot& slot, uint16_t address) const {
    if (target_ == nullptr)
        return UnknownValue;
    const uint32_t word = target_->ReadWyx(address, Memory(slot));
    // A failed read becomes UnknownValue, so callers have one value to test for both a lost word
    // and a missing target.
    return WyxWordArrived(word) ? word : UnknownValue;
}

uint32_t WyxCoreControl::CoreStatus(const WyxCoreSlot& slot) const {
    if (target_ == nullptr)
        return UnknownValue;
    return target_->Link().Commands().ReadXtMem(0, Control(slot));
}

bool WyxCoreControl::StartCore(const WyxCoreSlot& slot) {
    // The control space goes into the upper half of the address, with word 0 in the lower half:
    // core 1 gives 0x08810000.
    return target_ != nullptr && target_->Link().WriteWord(static_cast<uint32_t>(Control(slot)) << 16, StartValue);
}

void WyxCoreControl::WriteBack(const WyxCoreSlot& slot, uint16_t address, uint32_t word) {
    if (target_ != nullptr && target_->WriteWyx(address, Memory(slot), word))
        return;
    // The core number is stored rather than the slot, so the retry does not depend on what the
    // slot holds by then. A missing target queues the word too.
    pending_.push_back({slot.Core(), address, word});
}

bool WyxCoreControl::RestorePendingWords() {
    if (pending_.empty())
        return true;
    if (target_ == nullptr || !target_->Link().Linked())
        return false;
    // Words refused again are collected in their old order, so one failure does not stop the
    // others from being tried.
    std::vector<PendingWord> left;
    for (const PendingWord& p : pending_) {
        if (!target_->WriteWyx(p.address, static_cast<uint16_t>(p.core | WyxBreakpointStore::CoreMemory), p.word))
            left.push_back(p);
    }
    pending_ = std::move(left);
    return pending_.empty();
}

void WyxCoreControl::ReadHaltedCore(WyxCoreSlot& slot) {
    if (chip_.cores > 0 && target_ != nullptr) {
        // The registers are read before the halt is acknowledged. If that read fails,
        // ReadRegisters invalidates them, and the redraw below shows no stale values.
        slot.ReadRegisters(*target_);
        target_->ReadWyxBreakData(Acknowledge, slot.Core());
        slot.FindSourceLine(lookup_);
    }
    views_.RefreshDisplay();
}

int WyxCoreControl::GetSelectedWyxCore() const {
    return views_.SelectedSlot();
}

// Goes by the combo's text, not by the selected slot, so it can name a program that the core does
// not hold yet.
WyxProgram* WyxCoreControl::FindSelectedWyxProgram() {
    return store_.FindProgram(views_.ProgramComboText());
}

void WyxCoreControl::FillWyxProgramCombo() {
    // These two entries must stay first and in this order: SelectionIndex returns 0 for no
    // program, 1 for an unknown one and the program's index plus 2 otherwise.
    std::vector<std::string> entries = {"<unassigned>", "<unknown>"};
    for (const auto& program : store_.Programs())
        entries.push_back(program->Name());
    views_.SetProgramEntries(entries);
    store_.ForEachCore([](WyxCoreSlot& slot) { slot.SetState(WyxCoreSlot::NoProgram); });
    views_.SelectProgramEntry(0);
}

void WyxCoreControl::UpdateWyxCoreStates() {
    if (target_ == nullptr || !target_->Link().Linked() || chip_.cores <= 0 ||
        (chip_.projectMode && !chip_.projectHasWyxPrograms))
        return;
    RestorePendingWords();
    bool changed = false;
    const int cores = std::min(chip_.cores, WyxBreakpointStore::SlotCount);
    for (int i = 0; i < cores; ++i) {
        WyxCoreSlot& slot = store_.Slot(i);
        if (slot.Program() == nullptr) {
            if (slot.State() >= WyxCoreSlot::Attached)
                slot.SetState(WyxCoreSlot::NoProgram);
            bool found = false;
            for (const auto& program : store_.Programs()) {
                if (program->bank < 0)
                    continue;
                // A program is recognized by its signature at its bank address; the first match
                // wins. Attaching it also plants its breakpoints in the core.
                if (ReadCoreWord(slot, static_cast<uint16_t>(program->bank)) == program->signature) {
                    slot.AttachProgram(program.get(), target_);
                    changed = true;
                    found = true;
                    break;
                }
            }
            if (!found) {
                const uint32_t word = ReadCoreWord(slot, ProgramPresenceWord);
                const bool holdsSome = word != 0 && word != UnknownValue;
                // SetState stands left of the || so that it still runs when changed is already
                // true. A presence word that could not be read counts as no program.
                changed = slot.SetState(holdsSome ? WyxCoreSlot::UnknownProgram : WyxCoreSlot::NoProgram) || changed;
            }
            if (i == views_.SelectedSlot())
                views_.SelectProgramEntry(slot.SelectionIndex());
        } else if (slot.Program()->bank >= 0) {
            const WyxProgram& program = *slot.Program();
            const uint32_t word = ReadCoreWord(slot, static_cast<uint16_t>(program.bank));
            // A failed read proves nothing, so the slot then keeps its program. Only a word that
            // arrived and differs leads to another program or to none.
            if (word != UnknownValue && word != program.signature) {
                if (WyxProgram* other = store_.FindProgramByNumber(word))
                    slot.AttachProgram(other, target_);
                else
                    slot.SetState(word != 0 ? WyxCoreSlot::UnknownProgram : WyxCoreSlot::NoProgram);
                changed = true;
            }
        }
        // The status is read after the program is settled, because a fresh attachment leaves the
        // slot in Attached, which is refined here.
        const uint32_t status = CoreStatus(slot);
        if (status == UnknownValue)
            continue;
        // Both bits must be set, and this test comes first: 0x1C0 counts as running although the
        // break bit is set. For an Attached slot, 0x100 gives AtBreak and 0x40 gives Stopped.
        if ((status & RunningBits) == RunningBits) {
            slot.SetState(WyxCoreSlot::Running);
            views_.StartPoll();
        } else if (slot.State() == WyxCoreSlot::Attached) {
            slot.SetState((status & HaltedAtBreak) != 0 ? WyxCoreSlot::AtBreak : WyxCoreSlot::Stopped);
        }
    }
    if (changed)
        views_.FillWyxCoreCombo();
}

void WyxCoreControl::ResetWyxCores() {
    store_.ForEachCore([this](WyxCoreSlot& slot) {
        const WyxProgram* program = slot.Program();
        if (program == nullptr)
            return;
        // Clearing the signature makes the next UpdateWyxCoreStates see a mismatch, unless the
        // program has been written into the core again by then. The slot keeps its program until
        // that check.
        if (program->bank >= 0 && target_ != nullptr)
            target_->WriteWyx(static_cast<uint16_t>(program->bank), Memory(slot), 0);
        slot.ClearLastBreak();
    });
}

void WyxCoreControl::InitWyxCore(int index) {
    if (index < 0 || index >= WyxBreakpointStore::SlotCount || target_ == nullptr)
        return;
    WyxCoreSlot& slot = store_.Slot(index);
    if (slot.State() <= WyxCoreSlot::NoProgram)
        return;
    // This must come before the break is planted: a leftover word still waiting for address 0
    // would otherwise be missing from the word saved below, and its later write would overwrite
    // the break.
    RestorePendingWords();
    const uint8_t core = slot.Core();
    const uint32_t replaced = target_->SetWyxBreak(0, core);
    // -1 means that the old word is not known, and nothing is written back at the end.
    slot.savedBreakWord = WyxWordArrived(replaced) ? static_cast<int32_t>(replaced) : -1;
    target_->ReadWyxBreakData(0xC0, core);
    const uint32_t status = CoreStatus(slot);
    // The warning does not end the call, since the word replaced at address 0 still has to be put
    // back.
    if (status == UnknownValue || (status & HaltedAtBreak) == 0)
        prompt_.MessageBox(InitFailedText, "", PromptButtons::Ok, PromptIcon::Warning);
    if (chip_.cxxx) {
        const uint32_t io = target_->Link().ReadIo(WyxDebugIo);
        // Only a 16-bit value is taken as a register content; the OR keeps its other bits as they
        // were.
        if (io <= 0xFFFF)
            target_->Link().WriteIo(WyxDebugIo, static_cast<uint16_t>(io | WyxDebugEnable));
    }
    slot.SetState(WyxCoreSlot::AtBreak);
    ReadHaltedCore(slot);
    views_.RefreshWatch();
    views_.HideHoverTip();
    const WyxProgram* program = slot.Program();
    // The break at address 0 stays if the program has a breakpoint there. Otherwise the old word
    // returns, and WriteBack queues it if the link refuses it.
    if (slot.savedBreakWord >= 0 && (program == nullptr || program->FindBreakpoint(0) == nullptr))
        WriteBack(slot, 0, static_cast<uint32_t>(slot.savedBreakWord));
    slot.savedBreakWord = -1;
}

void WyxCoreControl::OnWyxReset() {
    if (!Halted())
        return;
    const int index = GetSelectedWyxCore();
    if (index < 0 || index >= WyxBreakpointStore::SlotCount)
        return;
    WyxCoreSlot& slot = store_.Slot(index);
    // Reset is a pulse: the reset value is written to control word 0 and then taken away again.
    target_->WriteWyx(0, Control(slot), ResetValue);
    target_->WriteWyx(0, Control(slot), 0);
    slot.SetState(WyxCoreSlot::AtBreak);
    // SetState ignores AtBreak for a slot without a program, so the state is tested again here.
    // The question comes last, so it is asked only when a reload is possible.
    if (slot.State() > WyxCoreSlot::NoProgram && !IsWyxImageDeflated() &&
        prompt_.MessageBox(ReloadQuestion, "", PromptButtons::YesNo, PromptIcon::Question) == PromptYes) {
        // A completed load from the binary file reaches InitWyxCore through AttachLoadedProgram,
        // so it is not repeated here.
        OnWyxLoad();
        return;
    }
    InitWyxCore(index);
    views_.RefreshDisplay();
    if (FindSelectedWyxProgram() != nullptr)
        ShowWyxCoreLine(false);
}

void WyxCoreControl::OnCoreSelChange() {
    int index = GetSelectedWyxCore();
    if (index < 0) {
        views_.SelectSlot(0);
        index = 0;
    }
    if (index >= WyxBreakpointStore::SlotCount)
        return;
    // The program combo has to follow the slot first, because FindSelectedWyxProgram reads its
    // text.
    views_.SelectProgramEntry(store_.Slot(index).SelectionIndex());
    views_.RefreshDisplay();
    ShowWyxCoreLine(false);
    if (chip_.projectMode)
        views_.RefreshDebugViews(true);
    views_.RefreshWyxBreakpointMarkers();
    views_.HideHoverTip();
}

void WyxCoreControl::GoWyx() {
    const int index = GetSelectedWyxCore();
    if (!Halted() || index < 0 || index >= WyxBreakpointStore::SlotCount)
        return;
    WyxCoreSlot& slot = store_.Slot(index);
    if (slot.State() != WyxCoreSlot::AtBreak)
        return;
    // Starting on a planted break would halt the core at once, so one instruction is stepped
    // first. With breakpoints at 5 and 6, Go from 5 ends at 6; with one at 5 alone, the core runs
    // on.
    if (store_.FindCoreBreakpoint(index, static_cast<int32_t>(slot.registers.pc)) != nullptr) {
        StepWyx(false, false, false);
        if (store_.FindCoreBreakpoint(index, static_cast<int32_t>(slot.registers.pc)) != nullptr) {
            slot.SetState(WyxCoreSlot::AtBreak);
            views_.RefreshDisplay();
            return;
        }
    }
    StartCore(slot);
    slot.SetState(WyxCoreSlot::Running);
    views_.StartPoll();
    views_.RefreshDisplay();
}

} // namespace qor::wyx
