// Run control of the Wyx cores for the debug bar: which program runs in which core, loading a
// program's binary image into a core, resetting, starting and single-stepping a core with
// temporary breaks, and writing its registers by executing an injected instruction on the
// halted core. The core slots and programs are the bar's WyxBreakpointStore; the target is the
// session's TargetAccess, lent while a session runs.
//
// Every operation that plants a temporary word in a core (the step's break, the scratch words
// 4-7 and the jump at the program counter of an injected instruction) writes the old words back
// before it ends, whatever its outcome. A word the link could not write back then (the line was
// lost) is kept and written at the start of the next operation on a live link, so a core never
// keeps a stray break or a changed scratch word once the link is back.
//
// One file per job: WyxCoreControl.cpp (states, reset, halt, go), WyxCoreLoad.cpp (loading a
// binary image), WyxCoreStep.cpp (steps and the core's line), WyxCoreInjection.cpp (injected
// instructions and register writes).
#pragma once
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreViewsIf.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {
class PromptIf;
class TargetAccess;
} // namespace qor

namespace qor::wyx {

// The chip and mode the session runs: how many Wyx cores the chip has (the low 6 bits of its
// class flags), whether it is a QORCxxx (family 0xCFFF), and the bar's mode.
struct WyxChip {
    int cores = 0;
    bool cxxx = false;
    bool projectMode = false;
    // Project mode: the project's debug information holds Wyx programs.
    bool projectHasWyxPrograms = false;
};

class WyxCoreControl {
public:
    // Instruction words and control values of the cores.
    static constexpr uint32_t JumpTo = 0x30A800;  // OR the 11-bit target
    static constexpr uint32_t SetBase = 0x312000; // OR the new Base
    static constexpr uint32_t BreakWord = 0x500801;
    static constexpr uint16_t ControlSpace = 0x880;
    static constexpr uint16_t StartValue = 0xC0;
    static constexpr uint16_t ResetValue = 0x4000;
    static constexpr uint32_t RunningBits = 0xC0;
    static constexpr uint32_t HaltedAtBreak = 0x100;
    static constexpr uint16_t Acknowledge = 0x80;
    static constexpr uint32_t WaitMilliseconds = 1000;
    // The scratch words of an injected instruction.
    static constexpr uint16_t FirstScratchWord = 4;
    static constexpr uint16_t InstructionWord = 6;
    static constexpr uint16_t ReturnWord = 7;
    static constexpr int MaxStepRounds = 99;
    // The messages of the failures.
    static constexpr const char* JumpToSelfText = "Cannot Step/Run on Jump $ statement";
    static constexpr const char* StepFailedText = "Step failed, please reset and reload Wyx";
    static constexpr const char* InitFailedText = "Wyx init failed...";
    static constexpr const char* ReloadQuestion = "Reload Wyx program?";

    WyxCoreControl(WyxBreakpointStore& store, WyxCoreViewsIf& views, PromptIf& prompt);

    // The session's target (null outside one), the chip, where positions and images are looked
    // up, the assembler project's binary file and the register lookup of a halted core.
    void SetSession(TargetAccess* target, const WyxChip& chip) {
        target_ = target;
        chip_ = chip;
    }
    void SetPositions(const WyxPositionsIf* positions) { positions_ = positions; }
    void SetBinaryFile(std::string path) { binaryFile_ = std::move(path); }
    void SetSourceLookup(const WyxSourceLookup& lookup) { lookup_ = lookup; }

    WyxBreakpointStore& Store() { return store_; }
    const WyxChip& Chip() const { return chip_; }

    // ---- Programs and states (WyxCoreControl.cpp) ---------------------------------------------
    // The selected slot, -1 when none; the program the program combo names, or none.
    int GetSelectedWyxCore() const;
    WyxProgram* FindSelectedWyxProgram();
    // Session start: the combo lists "<unassigned>", "<unknown>" and every program; every slot
    // state 0 (programs detached); entry 0 selected.
    void FillWyxProgramCombo();
    // After every Kyv stop and step: which program each core holds and whether it runs.
    void UpdateWyxCoreStates();
    // Before the Kyv program starts: the cores no longer pass for holding their programs.
    void ResetWyxCores();
    // Brings the slot's core to a halt at address 0 and reads its registers.
    void InitWyxCore(int slot);
    // Command 10333: resets the selected core (and may load its program again).
    void OnWyxReset();
    // Selection change of the core combo.
    void OnCoreSelChange();
    // Go with Wyx code active: the selected core runs; the poll finds its break.
    void GoWyx();
    // The core's memory word, UnknownValue when it could not be read.
    uint32_t ReadCoreWord(const WyxCoreSlot& slot, uint16_t address) const;
    // Words a failed operation could not write back, written now when the link is back; true when
    // none is left.
    bool RestorePendingWords();
    size_t PendingWords() const { return pending_.size(); }

    // ---- Loading (WyxCoreLoad.cpp) -------------------------------------------------------------
    // Button 10335: the build pane first (project mode), else the selected program's image from
    // the assembler project's binary file.
    void OnWyxLoad();
    // The selected program's image in target memory starts with the compressed-image tag.
    bool IsWyxImageDeflated();
    // After the program's words were written into the slot's core: the program attached to the
    // slot, the core brought to its first halt and the bar redrawn.
    void AttachLoadedProgram(int slot, WyxProgram& program);

    // ---- Steps (WyxCoreStep.cpp) ---------------------------------------------------------------
    // One instruction (or, with lineMode, one source line) of the selected core; `over` steps
    // over calls. `showLine` shows the core's line afterwards.
    void StepWyx(bool over, bool lineMode, bool showLine);
    // The selected core's line in the views; false when the view should switch first.
    bool ShowWyxCoreLine(bool toggle);

    // ---- Injected instructions (WyxCoreInjection.cpp) ------------------------------------------
    // Executes one instruction on the halted core of the slot through the scratch words; a
    // negative operand is not written. The words it changed are written back in any case.
    bool ExecuteWyxInstruction(WyxCoreSlot& slot, uint32_t instruction, int64_t operand1, int64_t operand2);
    // As above with Base cleared around it when operand words are given; registers read again.
    bool ExecuteWyxInstructionKeepBase(WyxCoreSlot& slot, uint32_t instruction, int64_t operand1, int64_t operand2);
    bool SetWyxXRegister(WyxCoreSlot& slot, int n, uint32_t value);
    bool SetWyxBase(WyxCoreSlot& slot, uint32_t value);
    // R0-R5 (24 bits, through word 4).
    bool SetWyxRRegister(WyxCoreSlot& slot, int n, uint32_t value);
    // R6 or R7 from the field's 64-bit value; the QORCxxx width rules applied.
    bool CommitWyxAccumulator(WyxCoreSlot& slot, int n, int64_t value);

private:
    struct PendingWord {
        uint8_t core;
        uint16_t address;
        uint32_t word;
    };
    bool Halted() const;
    uint16_t Memory(const WyxCoreSlot& slot) const;
    uint16_t Control(const WyxCoreSlot& slot) const;
    uint32_t CoreStatus(const WyxCoreSlot& slot) const;
    bool StartCore(const WyxCoreSlot& slot);
    // Writes the word back; a word the link refused is kept for RestorePendingWords.
    void WriteBack(const WyxCoreSlot& slot, uint16_t address, uint32_t word);
    // Registers, acknowledge, position and redraw after the core halted.
    void ReadHaltedCore(WyxCoreSlot& slot);
    WyxPosition PositionOf(const WyxCoreSlot& slot, uint32_t address, bool start) const;
    bool StepRound(WyxCoreSlot& slot, bool over, bool lineMode, bool listing, const WyxPosition& start, bool& again);
    void LoadBinaryImage(int slot, WyxProgram& program);

    WyxBreakpointStore& store_;
    WyxCoreViewsIf& views_;
    PromptIf& prompt_;
    TargetAccess* target_ = nullptr;
    WyxChip chip_;
    const WyxPositionsIf* positions_ = nullptr;
    std::string binaryFile_;
    WyxSourceLookup lookup_;
    std::vector<PendingWord> pending_;
};

} // namespace qor::wyx
