// Stepping a halted Wyx core: each round decodes the instruction at the program counter, plants
// a temporary break where the core stops next (unless a breakpoint of the program is there
// already), runs the core to it and takes the break away again. A source-line step goes on
// round by round until the core leaves the line, at most 99 rounds; a step into a line with
// several instructions switches the view to the listing and goes on there.
//
// A failed round (the core did not halt within the wait, or the link was lost) still writes the
// replaced word back; what the link cannot take then waits in the pending words.
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debug/wyx/WyxDecoder.h"
#include "debug/wyx/WyxWord.h"
#include "platform/Prompt.h"

namespace qor::wyx {
namespace {

constexpr uint32_t AddressMask = 0xFFFF;

bool SameLine(const WyxPosition& a, const WyxPosition& b) {
    return a.file == b.file && a.line == b.line;
}

} // namespace

WyxPosition WyxCoreControl::PositionOf(const WyxCoreSlot& slot, uint32_t address, bool start) const {
    if (positions_ == nullptr || slot.Program() == nullptr)
        return {};
    return positions_->PositionOf(slot.Program()->Name(), address, start);
}

void WyxCoreControl::StepWyx(bool over, bool lineMode, bool showLine) {
    const int index = GetSelectedWyxCore();
    if (!Halted() || index < 0 || index >= WyxBreakpointStore::SlotCount || FindSelectedWyxProgram() == nullptr)
        return;
    WyxCoreSlot& slot = store_.Slot(index);
    if (slot.Program() == nullptr || slot.registers.pc == UnknownValue)
        return;
    RestorePendingWords();
    const bool listing = views_.ActiveViewIsListing();
    const WyxPosition start = PositionOf(slot, slot.registers.pc, true);
    int rounds = MaxStepRounds + 1;
    for (;;) {
        if (--rounds == 0) {
            slot.listingStep = false;
            return;
        }
        bool again = false;
        if (!StepRound(slot, over, lineMode, listing, start, again))
            return;
        if (again)
            continue;
        if (!chip_.projectMode)
            views_.RefreshWatch();
        views_.HideHoverTip();
        if (showLine && !ShowWyxCoreLine(false))
            continue;
        break;
    }
    if (chip_.projectMode)
        views_.RefreshDebugViews(false);
}

bool WyxCoreControl::StepRound(WyxCoreSlot& slot, bool over, bool lineMode, bool listing, const WyxPosition& start,
                               bool& again) {
    WyxProgram& program = *slot.Program();
    const uint8_t core = slot.Core();
    const uint32_t pc = slot.registers.pc & AddressMask;
    const WyxBreakpoint* atPc = program.FindBreakpoint(static_cast<int32_t>(pc));
    const uint32_t word = atPc != nullptr ? atPc->savedWord : ReadCoreWord(slot, static_cast<uint16_t>(pc));
    const WyxDecodeContext context{slot.registers,
                                   [this, &slot](uint16_t address) { return ReadCoreWord(slot, address); }, chip_.cxxx};
    const uint32_t next = NextWyxAddress(word, pc, context, over) & AddressMask;
    if (next == pc) {
        prompt_.MessageBox(JumpToSelfText, "", PromptButtons::Ok, PromptIcon::Warning);
        slot.listingStep = false;
        return false;
    }
    const WyxPosition pos = PositionOf(slot, next, false);
    if (pos.lineIndex != -1 && !listing && SameLine(pos, start) && !over && lineMode) {
        slot.listingStep = true;
        views_.ToggleSourceListing(start.lineIndex);
        return false;
    }

    const bool breakpointAhead = program.FindBreakpoint(static_cast<int32_t>(next)) != nullptr;
    if (!breakpointAhead) {
        const uint32_t replaced = target_->SetWyxBreak(static_cast<uint16_t>(next), core);
        slot.savedBreakWord = WyxWordArrived(replaced) ? static_cast<int32_t>(replaced) : -1;
        if (replaced == BreakWord)
            prompt_.MessageBox("Wyx: Unexpected break at address: " + HexString4(next) + "\nPlease Reset", "",
                               PromptButtons::Ok, PromptIcon::Warning);
    }
    if (atPc != nullptr)
        target_->WriteWyx(static_cast<uint16_t>(pc), Memory(slot), atPc->savedWord);
    StartCore(slot);
    const uint32_t status = target_->WaitWyxBreak(WaitMilliseconds, core);
    if (atPc != nullptr && !WyxWordArrived(target_->SetWyxBreak(static_cast<uint16_t>(pc), core)))
        pending_.push_back({core, static_cast<uint16_t>(pc), BreakWord});
    auto removeTemporaryBreak = [&] {
        if (!breakpointAhead && slot.savedBreakWord >= 0)
            WriteBack(slot, static_cast<uint16_t>(next), static_cast<uint32_t>(slot.savedBreakWord));
        slot.savedBreakWord = -1;
    };
    if (status > 0xFFFF || (status & HaltedAtBreak) == 0) {
        prompt_.MessageBox(StepFailedText, "", PromptButtons::Ok, PromptIcon::Warning);
        slot.listingStep = false;
        removeTemporaryBreak();
        return false;
    }

    ReadHaltedCore(slot);
    if (!listing) {
        if (lineMode && (pos.line == -1 || pos.line == start.line)) {
            if (!breakpointAhead)
                again = true;
            else
                views_.ToggleSourceListing(pos.lineIndex);
        }
    } else if (!SameLine(pos, start) && slot.listingStep && lineMode) {
        slot.listingStep = false;
        if (over)
            views_.ToggleSourceListing(pos.lineIndex);
    } else if (pos.lineIndex == -1 && lineMode) {
        slot.listingStep = false;
        views_.ToggleSourceListing(pos.lineIndex);
    }
    removeTemporaryBreak();
    return true;
}

bool WyxCoreControl::ShowWyxCoreLine(bool toggle) {
    const int index = GetSelectedWyxCore();
    const WyxProgram* selected = FindSelectedWyxProgram();
    if (!Halted() || selected == nullptr || index < 0 || index >= WyxBreakpointStore::SlotCount)
        return true;
    WyxCoreSlot& slot = store_.Slot(index);
    // A stand-alone program's Wyx programs name their sources too; only a project's line
    // tables are the build pane's to show.
    if (chip_.projectMode && !selected->sourceFile.empty())
        return views_.ShowProjectWyxLocation();
    const bool atBreak = slot.State() == WyxCoreSlot::AtBreak;
    if (views_.ActiveViewIsListing()) {
        views_.ShowExecutionLine(atBreak ? slot.registers.listingLine : -1);
        return true;
    }
    const WyxPosition pos = PositionOf(slot, slot.registers.pc, false);
    slot.registers.listingLine = pos.lineIndex;
    slot.registers.sourceFile = pos.file;
    slot.registers.sourceLine = pos.line;
    if (pos.line == -1) {
        if (toggle)
            views_.ToggleSourceListing(pos.lineIndex);
        return true;
    }
    views_.OpenSource(pos.file);
    views_.ShowExecutionLine(atBreak ? pos.line : -1);
    return true;
}

} // namespace qor::wyx
