/*
 * Runs and steps the halted core in terms of source lines and shows where it ended up. Runs go
 * through KyvRunControl; the line tables then turn the new IP into currentFile_ and currentLine_,
 * from which the next Go or step starts. KyvStepInstructions finds the next stop address,
 * KyvStepLine repeats it until ShowKyvPosition can show a place, and PollKyvBreak handles a free
 * run that stopped. The step-out flag in the run control ties the two views together: a step into
 * assembler code sets it, and the way back to the source clears it.
 */
#include "debug/session/KyvSourceRunControl.h"

#include "common/Numbers.h"
#include "debug/session/KyvRuntimeMessage.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/TargetAccess.h"
#include "platform/Prompt.h"

namespace qor {
namespace {

constexpr int HaltedState = static_cast<int>(RunState::Halted);
// Keeps the low 19 bits, so two addresses that differ only above them compare as equal.
constexpr uint32_t MailboxAddressMask = 0x7FFFF;
// Run-time messages lie below this address.
constexpr uint32_t MessageAddressLimit = 0x80000;

bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

} // namespace

KyvSourceRunControl::KyvSourceRunControl(KyvRunControl& run, TargetAccess& access, PromptIf& prompt,
                                         KyvProgramLinesIf& lines, KyvSourceViewsIf& views, KyvCallStackIf& stack)
    : run_(run), access_(access), prompt_(prompt), lines_(lines), views_(views), stack_(stack) {
    answers_.fill(HardwareAnswer::Ask);
}

uint32_t KyvSourceRunControl::Ip() {
    return access_.GetCoreRegister(CoreRegister::IP);
}

bool KyvSourceRunControl::Halted() const {
    return access_.RunState() >= HaltedState;
}

bool KyvSourceRunControl::Qorc() const {
    return access_.FamilyId() == FamilyCodeCxxx;
}

bool KyvSourceRunControl::ShowCurrentLine() {
    if (views_.ShowExecutionLine(currentFile_, currentLine_))
        return true;
    // Said once per file: every step through it would say it again.
    if (missingShown_.insert(currentFile_).second)
        Tell(std::string(SourceNotFoundText) + currentFile_);
    return false;
}

void KyvSourceRunControl::Tell(const std::string& text, const std::string& caption) {
    prompt_.MessageBox(text, caption, PromptButtons::Ok, PromptIcon::None);
}

bool KyvSourceRunControl::HasSourceLine(uint32_t address) {
    const KyvLineEntry entry = lines_.EntryAt(address);
    return entry.sourceLine > 0 && !entry.file.empty();
}

// On QORCxxx two more patterns count, with the low three bits free: 0xD6C8 to 0xD6CF and 0xD7C8 to
// 0xD7CF.
bool KyvSourceRunControl::IsCallForm(uint16_t word) const {
    if (word == 0xD0CF || word == 0xC24C)
        return true;
    return Qorc() && ((word & 0xFFF8) == 0xD6C8 || (word & 0xFFF8) == 0xD7C8);
}

// Gives the program's own word even where a breakpoint is set: memory there may hold the trap
// instead, and decoding that would send a step to the wrong address. The steps give up when the
// result is UnknownValue.
uint32_t KyvSourceRunControl::InstructionWord(uint32_t address) {
    const TargetBreakpoint* breakpoint = access_.FindBreakpoint(static_cast<int32_t>(address));
    if (breakpoint && breakpoint->savedWord != TargetBreakpoint::None)
        return static_cast<uint32_t>(breakpoint->savedWord);
    return access_.ReadMemoryWord(address);
}

KyvSourceRunControl::HardwareAnswer KyvSourceRunControl::RememberedAnswer(int slot) const {
    return slot >= 0 && slot < static_cast<int>(answers_.size()) ? answers_[static_cast<size_t>(slot)]
                                                                 : HardwareAnswer::Ask;
}

// ---- Go and runs ----------------------------------------------------------------------------

void KyvSourceRunControl::KyvGo() {
    if (!Halted())
        return;
    if (!Qorc() && access_.CountBreakpoints(std::nullopt) == 0 &&
        prompt_.MessageBox("No Breakpoint set. Continue?", "", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    stack_.RestoreTopFrame();
    views_.ShowStatus("Target Kyv running...");
    uint32_t ip = Ip();
    if (ip == UnknownValue)
        return;
    // Running from an address with a breakpoint would meet its trap at once, so the core is first
    // moved off it by a step, unless the breakpoint's line still has to be shown.
    if (const TargetBreakpoint* breakpoint = access_.FindBreakpoint(static_cast<int32_t>(ip))) {
        const TargetBreakpoint* stopAt = nullptr;
        if (currentLine_ < breakpoint->sourceLine) {
            // The breakpoint's line was not shown yet: show it, run nothing.
            stopAt = breakpoint;
        } else {
            bool hit = false;
            if (!KyvStepInstructions(false, hit, false)) {
                AfterKyvStep(true);
                return;
            }
            AfterKyvStep(false);
            const uint32_t stepped = Ip();
            if (stepped == ip || stepped == UnknownValue)
                return;
            if (const TargetBreakpoint* next = access_.FindBreakpoint(static_cast<int32_t>(stepped))) {
                access_.ResetRegisterCache(run_.RegisterBank());
                views_.RefreshDebugBar();
                stopAt = next;
            }
            ip = stepped;
        }
        if (stopAt) {
            currentFile_ = stopAt->sourceFile;
            currentLine_ = stopAt->sourceLine;
            ShowCurrentLine();
            views_.RefreshDebugViews(true);
            views_.ShowStatus("Ready");
            return;
        }
    }
    if (!run_.RunKyvFrom(ip))
        return;
    views_.RefreshDebugBar();
    // No line is current while the core runs free; -1 also keeps a later step from searching for a
    // next line from the old position.
    currentLine_ = -1;
    const KyvRunSetup& setup = run_.Setup();
    run_.SetLiveArm(setup.traceConfigured && access_.FamilyId() != FamilyCodeA42x &&
                    access_.FamilyId() != FamilyCodeA43x);
}

bool KyvSourceRunControl::KyvRunToAddress(uint32_t address, bool quiet) {
    stack_.RestoreTopFrame();
    const uint32_t ip = Ip();
    if (ip == UnknownValue)
        return false;
    if (ip == address) {
        if (!quiet && !views_.ActiveViewIsListing() && currentLine_ >= 0)
            ShowCurrentLine();
        return true;
    }
    bool hit = false;
    if (!run_.RunKyvUntil(ip, address, hit))
        return false;
    access_.ResetRegisterCache(run_.RegisterBank());
    if (!quiet) {
        views_.HideHoverTip();
        ShowKyvPosition(true, false);
    }
    return true;
}

bool KyvSourceRunControl::OnKyvRunToCursor(const std::string& file, int32_t line, bool listing) {
    if (!Halted())
        return false;
    const std::optional<uint32_t> address = lines_.FirstAddressOfLine(file, line, listing);
    if (!address) {
        Tell(std::string(NoCodeAtCursorText) + (listing ? "the listing" : file));
        return false;
    }
    // Set before the run because KyvRunToAddress shows the current line when the core is already
    // at the target; after a real run ShowKyvPosition works out the position anew.
    if (!listing)
        SetCurrentPosition(file, line);
    return KyvRunToAddress(*address, false);
}

// ---- Steps ----------------------------------------------------------------------------------

bool KyvSourceRunControl::KyvStepInstructions(bool over, bool& hitBreakpoint, bool sourceLevel) {
    // The walk reads ahead from the IP without running anything: `a` is the instruction looked at
    // and `c` the address that follows it in program flow. With one-word instructions at 0x500 to
    // 0x502 that have no lines and a source line at 0x503, `c` moves through 0x501 and 0x502 to
    // 0x503, and the core then makes a single run there.
    const uint32_t ip = Ip();
    if (ip == UnknownValue)
        return false;
    const bool stepInto = !over;
    const CpuClass& chip = run_.Setup().chip ? *run_.Setup().chip : CpuClass::Generic();
    uint32_t a = ip;
    uint32_t c = ip;
    for (int round = 0;; ++round) {
        // Straight-line code without lines is crossed in one run; a program of nothing else
        // would never end the walk.
        if (round == KyvRunControl::MaxLineStepInstructions)
            return false;
        hitBreakpoint = access_.FindBreakpoint(static_cast<int32_t>(a)) != nullptr;
        const uint32_t word = InstructionWord(a);
        if (word == UnknownValue)
            return false;
        c = run_.NextKyvAddress(static_cast<uint16_t>(word), a, over);
        if (c == UnknownValue)
            return false;
        // A call into code without listing lines (the run-time library) is run as a whole.
        if (stepInto && IsCallForm(static_cast<uint16_t>(word)) && lines_.EntryAt(c).listingLine == 0)
            c = a + 2;
        // A jump to itself has no next address to stop at. Nothing is run, and the result is
        // reported as a breakpoint hit so that ShowKyvPosition can open the listing if there is no
        // source line.
        if (c == a) {
            Tell("Cannot Step/Run on Jump $ statement");
            hitBreakpoint = true;
            return true;
        }
        if (sourceLevel && stepInto) {
            if (views_.ActiveViewIsListing())
                break;
            const int32_t targetListing = lines_.EntryAt(c).listingLine;
            if (!HasSourceLine(c) && targetListing > 0) {
                int32_t sourceLine = -1;
                const std::string file = lines_.SourceNearListingLine(targetListing, sourceLine);
                if (!EndsWithNoCase(file, ".c") && !EndsWithNoCase(file, ".h")) {
                    // Into assembler code: the instructions are shown in the listing, from
                    // where the core stands.
                    views_.SwitchToListing(lines_.EntryAt(ip).listingLine);
                    // The core has not moved yet; the flag lets OnKyvStepOut, or a later step
                    // over, return to the source view.
                    run_.SetStepOutPossible(true);
                    return true;
                }
            }
        } else if (views_.ActiveViewIsListing()) {
            break;
        }
        if (HasSourceLine(c))
            break;
        const uint32_t nextWord = InstructionWord(c);
        if (nextWord == UnknownValue)
            return false;
        // The walk ends in front of a flow instruction, so the core stands on it when the next
        // call works out where it leads.
        if (IsKyvFlowInstruction(static_cast<uint16_t>(nextWord), stepInto, chip))
            break;
        a = c;
    }
    bool hit = false;
    uint32_t from = ip;
    if (c == ip) {
        // The walk came back to where the core stands: one instruction first, so the trap at
        // the stop address is not met at once.
        const uint32_t word = InstructionWord(ip);
        if (word == UnknownValue)
            return false;
        from = run_.NextKyvAddress(static_cast<uint16_t>(word), ip, over);
        if (from == UnknownValue || !run_.RunKyvUntil(ip, from, hit))
            return false;
        if (from == c)
            return true;
    }
    return run_.RunKyvUntil(from, c, hit);
}

void KyvSourceRunControl::AfterKyvStep(bool refresh) {
    access_.ResetRegisterCache(run_.RegisterBank());
    views_.AfterStep();
    stack_.CheckStacks();
    views_.RefreshDebugViews(refresh);
}

bool KyvSourceRunControl::KyvStepLine(bool over) {
    if (!Halted())
        return false;
    stack_.RestoreTopFrame();
    if (views_.ActiveViewIsSource() && currentLine_ >= 0) {
        uint32_t address = 0;
        const int32_t next = lines_.NextCodeLine(currentFile_, currentLine_, address);
        if (next >= 0 && address == Ip()) {
            // The core already stands on the next line's code.
            currentLine_ = next;
            ShowCurrentLine();
            views_.RefreshDebugViews(true);
            return true;
        }
    }
    const CpuClass* chip = run_.Setup().chip;
    const bool extendedStack = chip && (chip->flags & CpuFlag::ExtendedStack) != 0;
    for (int left = MaxLineSteps; left > 0 && Halted(); --left) {
        bool hit = false;
        if (!KyvStepInstructions(over, hit, true)) {
            AfterKyvStep(true);
            return false;
        }
        // On these chips code without a listing line is stepped through rather than shown, unless
        // a breakpoint was hit on the way.
        if (extendedStack && !hit && lines_.EntryAt(Ip()).listingLine == 0)
            continue;
        if (ShowKyvPosition(over, hit)) {
            AfterKyvStep(false);
            return true;
        }
    }
    // Reached with the core halted when the steps were used up without a place to show. The old
    // line is dropped so that the next step does not start from it.
    if (Halted()) {
        currentLine_ = -1;
        Tell("Attempt to step outside program\nPlease reset");
    }
    return false;
}

void KyvSourceRunControl::OnKyvStepOut() {
    if (!Halted())
        return;
    // KyvStepInstructions sets this flag when it opens the listing for assembler code, so stepping
    // out here means going back to the source view and stepping over from there, without using the
    // call stack.
    if (run_.StepOutPossible()) {
        run_.SetStepOutPossible(false);
        views_.SwitchToSource();
        KyvStepLine(true);
        return;
    }
    stack_.RestoreTopFrame();
    if (stack_.FrameCount() < 3)
        return;
    // The caller goes on behind its call, which takes one word or two by its form.
    const std::optional<uint32_t> callSite = stack_.FrameAddress(1);
    if (!callSite)
        return;
    const uint32_t call = InstructionWord(*callSite);
    if (call == UnknownValue)
        return;
    // Asked as a step over, so the result is the address behind the call and not the called
    // routine.
    const uint32_t back = run_.NextKyvAddress(static_cast<uint16_t>(call), *callSite, true);
    if (back == UnknownValue || !KyvRunToAddress(back, false))
        return;
    for (int left = MaxLineSteps; left > 0 && Halted(); --left) {
        bool hit = false;
        // Showing comes first: the return address may lie in a line that can already be shown, and
        // a step is made only if not. A failed step also ends the loop.
        if (ShowKyvPosition(true, false) || !KyvStepInstructions(true, hit, true)) {
            AfterKyvStep(false);
            return;
        }
    }
}

// Turns the IP into a shown place and tells whether there was one; KyvStepLine goes on stepping as
// long as this is false. `tryListing` allows the change from listing back to source, and
// `hitBreakpoint` makes code without a source line open the listing instead of failing.
bool KyvSourceRunControl::ShowKyvPosition(bool tryListing, bool hitBreakpoint) {
    const uint32_t ip = Ip();
    if (ip == UnknownValue)
        return false;
    const KyvLineEntry entry = lines_.EntryAt(ip);
    if (views_.ActiveViewIsListing()) {
        int32_t line = -1;
        const std::string file = lines_.SourceOfListingLine(entry.listingLine, line);
        if (tryListing && run_.StepOutPossible() && !file.empty()) {
            currentFile_ = file;
            currentLine_ = line;
            run_.SetStepOutPossible(false);
            views_.SwitchToSource();
            ShowCurrentLine();
            views_.RefreshDebugViews(true);
            views_.RefreshWyxCores();
            return true;
        }
        views_.ShowListingLine(entry.listingLine);
        return entry.listingLine > 0;
    }
    if (entry.sourceLine > 0 && !entry.file.empty()) {
        const TargetBreakpoint* breakpoint = access_.FindBreakpoint(static_cast<int32_t>(ip));
        currentLine_ = breakpoint ? breakpoint->sourceLine : entry.sourceLine - 1;
        currentFile_ = entry.file;
        if (!ShowCurrentLine())
            return false;
        views_.RefreshDebugViews(true);
        views_.RefreshWyxCores();
        return true;
    }
    if (hitBreakpoint) {
        views_.SwitchToListing(entry.listingLine);
        return true;
    }
    return false;
}

void KyvSourceRunControl::ShowNextStatement() {
    if (!Halted() || currentFile_.empty())
        return;
    if (views_.ActiveViewIsSource()) {
        const int32_t listingLine = lines_.EntryAt(Ip()).listingLine;
        int32_t line = -1;
        if (lines_.SourceOfListingLine(listingLine, line).empty()) {
            views_.SwitchToListing(listingLine);
            return;
        }
    }
    ShowCurrentLine();
    views_.HideHoverTip();
}

// ---- Breaks ---------------------------------------------------------------------------------

bool KyvSourceRunControl::GetRuntimeError(uint32_t& messageAddress, uint32_t& callerAddress) {
    // There are two ways to a message. With the mark in DR7 its address is in R0 (low) and R1
    // (high) and the caller is the IP; otherwise the address is in two IRAM words at a known
    // symbol and the caller is the word at the stack pointer. Low 0x1234 and high 0x0002 give
    // 0x21234.
    auto reg = [this](int index) { return access_.GetCoreRegister(index); };
    callerAddress = Ip();
    if (reg(CoreRegister::DR7) == RuntimeErrorMark) {
        const uint32_t low = reg(CoreRegister::R0), high = reg(CoreRegister::R0 + 1);
        if (low > 0xFFFF || high > 0xFFFF)
            return false;
        messageAddress = low + (high << 16);
    } else if (const std::optional<uint32_t> symbol = lines_.SymbolAddress(RuntimeMessageSymbol)) {
        const uint32_t low = access_.ReadIramWord(static_cast<uint16_t>(*symbol));
        const uint32_t high = access_.ReadIramWord(static_cast<uint16_t>(*symbol + 1));
        const uint32_t sp = reg(CoreRegister::SP);
        if (low > 0xFFFF || high > 0xFFFF || sp == UnknownValue)
            return false;
        messageAddress = low + (high << 16);
        callerAddress = access_.ReadIramWord(static_cast<uint16_t>(sp));
    } else {
        return false;
    }
    // An address that is zero, too high or outside the constants is not taken for a message, which
    // keeps stray values from being printed as text. callerAddress may be changed by then, so it
    // counts only when the result is true.
    return messageAddress != 0 && messageAddress < MessageAddressLimit && lines_.IsConstantAddress(messageAddress);
}

// Overwrites the break code once a break was recognised, so PollKyvBreak does not find the same
// code again on its next call.
void KyvSourceRunControl::Acknowledge() {
    access_.WriteIramWord(MailboxCode, CodeAcknowledged);
}

void KyvSourceRunControl::SourceOfAddress(uint32_t address) {
    int32_t line = -1;
    currentFile_ = lines_.SourceNearListingLine(lines_.EntryAt(address).listingLine, line);
    currentLine_ = currentFile_.empty() ? -1 : line;
}

// Decides which address to show after a hardware break. `shown` starts as the trap address and
// becomes the breakpoint's own address if the user or a remembered answer wants that, or if the
// trap lies outside the project. False means that the mailbox could not be read.
bool KyvSourceRunControl::HardwareBreak(uint32_t& shown) {
    Acknowledge();
    const uint32_t trap = access_.ReadIramWord(MailboxAddress);
    const uint32_t status = access_.ReadIramWord(MailboxHardwareStatus);
    shown = trap;
    if (trap == UnknownValue || status == UnknownValue)
        return false;
    int slot = -1;
    for (int s = 0; s < static_cast<int>(answers_.size()); ++s) {
        // Bit 4 + s belongs to slot s, so status 0x20 points to slot 1. A slot without an address
        // is passed over, and the lowest match wins.
        if ((status & (1u << (4 + s))) != 0 && access_.HardwareSlot(s) != 0) {
            slot = s;
            break;
        }
    }
    if (slot < 0)
        return true;
    const uint32_t breakAddress = access_.HardwareSlot(slot);
    HardwareAnswer answer = answers_[static_cast<size_t>(slot)];
    if (answer == HardwareAnswer::Ask) {
        auto where = [this](uint32_t address) {
            int32_t line = -1;
            const std::string file = lines_.SourceNearListingLine(lines_.EntryAt(address).listingLine, line);
            return std::pair{file, line};
        };
        const auto [breakFile, breakLine] = where(breakAddress);
        const auto [trapFile, trapLine] = where(trap);
        std::string text = "Hardware Break at address " + HexToStringWidth(breakAddress, 5) + " (" + breakFile + ":" +
                           std::to_string(breakLine + 1) + ")\r\ntrapped at " + HexToStringWidth(trap, 5);
        if (!trapFile.empty()) {
            text += " (" + trapFile + ":" + std::to_string(trapLine + 1) +
                    ")\r\nLocate cursor to Trap address instead of Breakpoint position?\r\n(hold SHIFT to remember "
                    "your choice for this breakpoint)";
            const bool yes = prompt_.MessageBox(text, "Hardware Breakpoint", PromptButtons::YesNo,
                                                PromptIcon::Question) == PromptYes;
            answer = yes ? HardwareAnswer::TrapAddress : HardwareAnswer::BreakpointPosition;
        } else {
            text += " (outside project)\r\nCursor placed at breakpoint position.\r\n(hold SHIFT to dismiss this "
                    "message for this breakpoint)";
            prompt_.MessageBox(text, "Hardware Breakpoint", PromptButtons::Ok, PromptIcon::Information);
            answer = HardwareAnswer::BreakpointPosition;
        }
        // Looked at after the box has closed, so the key has to be held while answering. The
        // answer is kept by slot number, and later breaks of that slot skip the box.
        if (views_.ShiftHeld())
            answers_[static_cast<size_t>(slot)] = answer;
    }
    if (answer == HardwareAnswer::BreakpointPosition)
        shown = breakAddress;
    return true;
}

void KyvSourceRunControl::ShowRuntimeError(uint32_t ip) {
    uint32_t messageAddress = 0, caller = ip;
    if (!GetRuntimeError(messageAddress, caller)) {
        Tell("Kyv: Unexpected break at address: " + HexToStringWidth(ip & 0xFFFF, 4) + "\nPlease Reset");
        SourceOfAddress(ip);
        return;
    }
    const std::string raw =
        KyvRuntimeMessage::Read([this](uint32_t at) { return access_.ReadMemoryWord(at); }, messageAddress);
    const std::string message =
        KyvRuntimeMessage::Expand(raw, [this](int index) { return access_.GetCoreRegister(index); });
    std::string text = "Kyv: Runtime Error at address: " + HexToStringWidth(caller & 0xFFFF, 4);
    const std::string symbol = lines_.CodeSymbolAt(caller);
    if (!symbol.empty())
        text += " (" + symbol + ")";
    Tell(text + "\n" + message + "\nPlease Reset");
    SourceOfAddress(caller);
}

// The listing takes over when no source position is known. A source file that fails to open is
// added to missingShown_, so ShowCurrentLine does not announce it a second time.
bool KyvSourceRunControl::ShowBreakPosition(int32_t listingLine) {
    if (views_.ActiveViewIsListing()) {
        views_.ShowListingLine(listingLine);
    } else if (currentFile_.empty() || currentLine_ < 0) {
        views_.SwitchToListing(listingLine);
    } else if (!views_.ShowExecutionLine(currentFile_, currentLine_)) {
        Tell("Unable to open File:\r\n" + currentFile_, "Error locating to breakpoint");
        missingShown_.insert(currentFile_);
    }
    views_.RefreshDebugViews(true);
    return true;
}

// Finds out why a free run stopped and shows the place. A breakpoint from the table is checked
// first, then the mailbox code, and last a runtime error. The result is true only for a quiet
// break.
bool KyvSourceRunControl::PollKyvBreak() {
    const uint32_t ip = Ip();
    stack_.CheckStacks();
    if (ip == UnknownValue)
        return false;
    if (const TargetBreakpoint* breakpoint = access_.FindBreakpoint(static_cast<int32_t>(ip))) {
        currentFile_ = breakpoint->sourceFile;
        currentLine_ = breakpoint->sourceLine;
        const int32_t listingLine =
            breakpoint->listingLine >= 0 ? breakpoint->listingLine : lines_.EntryAt(ip).listingLine;
        ShowBreakPosition(listingLine);
        return false;
    }
    bool quiet = false;
    uint32_t shown = ip;
    // The mailbox code is read on QORCxxx only; elsewhere it stays unknown, so a stop without a
    // breakpoint goes to the runtime error branch.
    const uint32_t code = Qorc() ? access_.ReadIramWord(MailboxCode) : UnknownValue;
    if ((code == CodeBreak || code == CodeQuietBreak) &&
        (access_.ReadIramWord(MailboxAddress) & MailboxAddressMask) == (ip & MailboxAddressMask)) {
        // The mailbox holds the word that belongs at the break address. It is put back into the
        // code before the break is acknowledged, and an unreadable word leaves the code as it is.
        const uint32_t word = access_.ReadIramWord(MailboxWord);
        if (word <= 0xFFFF)
            access_.WriteMemoryWord(ip, static_cast<uint16_t>(word));
        Acknowledge();
        quiet = code == CodeQuietBreak;
        SourceOfAddress(ip);
    } else if (code == CodeHardwareBreak) {
        HardwareBreak(shown);
        SourceOfAddress(shown);
    } else if (code == CodeTrapBreak) {
        Acknowledge();
        shown = access_.ReadIramWord(MailboxAddress);
        SourceOfAddress(shown);
    } else if (code == CodeNmiTrap) {
        Acknowledge();
        const uint32_t cause = access_.ReadIramWord(MailboxNmiCause);
        shown = access_.ReadIramWord(MailboxAddress);
        // The causes are tried from the top bit down and the first match names the break: 0x9000
        // has both 0x8000 and 0x1000 set and is titled as a bus access.
        const char* title = "NMI Trap Breakpoint";
        if (cause != UnknownValue && (cause & 0x8000) != 0)
            title = "Bus Access trapped";
        else if (cause != UnknownValue && (cause & 0x1000) != 0)
            title = "I/O Port Access trapped";
        else if (cause != UnknownValue && (cause & 0x0200) != 0)
            title = "IRAM Access trapped";
        Tell("At address " + HexToStringWidth(shown, 5), title);
        SourceOfAddress(shown);
    } else {
        ShowRuntimeError(ip);
        shown = ip;
    }
    // If the mailbox gave no address, the listing line is taken from the IP.
    ShowBreakPosition(lines_.EntryAt(shown == UnknownValue ? ip : shown).listingLine);
    return quiet;
}

} // namespace qor
