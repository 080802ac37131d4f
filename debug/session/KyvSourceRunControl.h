// Running and stepping the Kyv core at source level in project mode: Go, run to an address and
// to the cursor, step into and over by source line, step out through the call stack, the
// display of the stop position, and the analysis of a break the debug bar's poll found (the
// breakpoints, the QORCxxx monitor's mailbox, the run-time library's fatal errors).
//
// It works over the assembler-level run control (KyvRunControl), which runs the core from one
// address to another with temporary traps. The selected call-stack frame is put back before
// every run and step, so the core never continues at a frame the user only looked at.
#pragma once
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSourceRunIf.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace qor {

class PromptIf;
class TargetAccess;

// A source file the debug information names that cannot be opened (followed by its path).
inline constexpr std::string_view SourceNotFoundText = "Source file not found:\r\n";
// Run to cursor on a line the loaded program has no code for (followed by the file).
inline constexpr std::string_view NoCodeAtCursorText = "No code of the loaded program at the cursor line of\r\n";

class KyvSourceRunControl : public KyvProjectRunIf {
public:
    // A line step gives up after this many instruction runs without reaching a line.
    static constexpr int MaxLineSteps = 1000;
    // The QORCxxx monitor's mailbox in internal RAM and its break codes.
    static constexpr uint16_t MailboxCode = 0x83E0;
    static constexpr uint16_t MailboxAddress = 0x83E1;
    static constexpr uint16_t MailboxWord = 0x83E2;
    static constexpr uint16_t MailboxHardwareStatus = 0x83E3;
    static constexpr uint16_t MailboxNmiCause = 0x83E4;
    static constexpr uint16_t CodeBreak = 0x4142;
    static constexpr uint16_t CodeQuietBreak = 0x4132;
    static constexpr uint16_t CodeHardwareBreak = 0x414F;
    static constexpr uint16_t CodeTrapBreak = 0x4158;
    static constexpr uint16_t CodeNmiTrap = 0x414E;
    static constexpr uint16_t CodeAcknowledged = 0x4149;
    // DR7 holds this when the core stopped in the run-time error handler.
    static constexpr uint32_t RuntimeErrorMark = 0xC0DEBDBD;
    static constexpr const char* RuntimeMessageSymbol = "CRTKYV$FATAL$Message";
    // What a hardware breakpoint's break shows, remembered when SHIFT was held.
    enum class HardwareAnswer { Ask, BreakpointPosition, TrapAddress };

    KyvSourceRunControl(KyvRunControl& run, TargetAccess& access, PromptIf& prompt, KyvProgramLinesIf& lines,
                        KyvSourceViewsIf& views, KyvCallStackIf& stack);

    // The position shown with the execution marker: a file and a 0-based line (-1 none).
    const std::string& CurrentFile() const { return currentFile_; }
    int32_t CurrentLine() const { return currentLine_; }
    void SetCurrentPosition(std::string file, int32_t line) {
        currentFile_ = std::move(file);
        currentLine_ = line;
    }

    // KyvProjectRunIf: the debug bar hands these over in project mode.
    void KyvGo() override;
    bool KyvStepLine(bool over) override;

    bool KyvRunToAddress(uint32_t address, bool quiet);
    // Runs to the first code address of a line of the active view (a listing line when
    // `listing`); false when the line has no code or the run failed.
    bool OnKyvRunToCursor(const std::string& file, int32_t line, bool listing);
    bool KyvStepInstructions(bool over, bool& hitBreakpoint, bool sourceLevel);
    void AfterKyvStep(bool refresh);
    void OnKyvStepOut();
    bool ShowKyvPosition(bool tryListing, bool hitBreakpoint);
    // The command Show next statement: the current line again.
    void ShowNextStatement();

    // The core stopped in the run-time library's fatal-error handler: where its message lies
    // and who called the handler.
    bool GetRuntimeError(uint32_t& messageAddress, uint32_t& callerAddress);
    // The break the poll found; true only for the monitor's quiet stop.
    bool PollKyvBreak();

    HardwareAnswer RememberedAnswer(int slot) const;

private:
    uint32_t Ip();
    bool Halted() const;
    bool Qorc() const;
    bool HasSourceLine(uint32_t address);
    bool IsCallForm(uint16_t word) const;
    uint32_t InstructionWord(uint32_t address);
    void SourceOfAddress(uint32_t address);
    void Acknowledge();
    void Tell(const std::string& text, const std::string& caption = "");
    bool HardwareBreak(uint32_t& shown);
    void ShowRuntimeError(uint32_t ip);
    bool ShowBreakPosition(int32_t listingLine);
    // Shows the current line; a file that cannot be opened is named to the user.
    bool ShowCurrentLine();

    KyvRunControl& run_;
    TargetAccess& access_;
    PromptIf& prompt_;
    KyvProgramLinesIf& lines_;
    KyvSourceViewsIf& views_;
    KyvCallStackIf& stack_;
    std::string currentFile_;
    int32_t currentLine_ = -1;
    // The source files already reported as not found.
    std::set<std::string> missingShown_;
    std::array<HardwareAnswer, 4> answers_{};
};

} // namespace qor
