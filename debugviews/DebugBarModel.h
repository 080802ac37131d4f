// The Wyx debug bar without its window: the Kyv run state and the bar's flags, which pages and
// controls show and which are enabled, the status line with the link's prefix, the register
// fields with their red change mark, the reset before a session, the refresh of every page and
// the 100 ms poll that finds the breaks of the Kyv and of the Wyx cores.
//
// The bar talks to the target only through one link command at a time: every command that uses
// the link runs through RunLinkCommand, and while one is in flight (its waits yield to paint and
// timer events) a poll tick or a second debug command is skipped, not nested. The link's waits
// reach the bar through its CQorComIf, which yields and answers ESC.
//
// What belongs to the Kyv and Wyx run control, the build pane, the memory views and the trace
// is reached through DebugBarHooks; a hook left empty does nothing.
#pragma once
#include "debug/link/CQorComIf.h"
#include "debug/session/DebugMenuRules.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreControl.h"
#include "platform/CommandRouter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qor {

class IShell;
class PromptIf;
class TargetAccess;
class TimerHostIf;

// What the model asks of the bar's window: its controls by id.
class DebugBarViewIf {
public:
    virtual ~DebugBarViewIf() = default;
    virtual bool HasControl(int id) const = 0;
    virtual bool IsControlShown(int id) const = 0;
    virtual void ShowControl(int id, bool shown) = 0;
    virtual void EnableControl(int id, bool enabled) = 0;
    virtual std::string ControlText(int id) const = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    // 0x0000FF red, 0 black (the colour word's byte order: blue, green, red from the top).
    virtual void SetTextColour(int id, uint32_t colour) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    // Entries of a list control; 0 for any other control.
    virtual int ControlItemCount(int id) const = 0;
    // A register field shows the value in its own format (the even Kyv fields with their odd
    // partner, Wyx R6/R7 56 bits wide when `extended`); false when the control is no register
    // field, and the bar then shows the value as hexadecimal text. The bar colours it.
    virtual bool SetFieldValue(int id, uint64_t value, uint64_t partner, bool extended) {
        (void)id, (void)value, (void)partner, (void)extended;
        return false;
    }
    // The entries of a list control and the one selected (-1 none).
    virtual void SetListEntries(int id, const std::vector<std::string>& entries) { (void)id, (void)entries; }
    virtual void SelectListEntry(int id, int entry) { (void)id, (void)entry; }
};

// The other debugger parts a poll tick and a refresh hand over to.
struct DebugBarHooks {
    // The Kyv run control: drains the link; true when the Kyv stopped.
    std::function<bool()> waitKyvBreak;
    // After a Kyv break: true when a trap was served and the Kyv runs again.
    std::function<bool()> resumeAfterTrap;
    std::function<void()> readSynthesisSlot;
    std::function<void(bool skipRedraw)> updateKyvPosition;
    // Project mode: the build pane's handling of the break; false when it resumed the target.
    std::function<bool()> projectBreak;
    // Stand-alone mode: the stop examined (trap record or "Kyv: Unexpected break..."); true
    // when the trap record asks for a quiet stop.
    std::function<bool()> examineStandaloneStop;
    std::function<void()> updateWyxCoreStates;
    std::function<void()> markCurrentLine;
    std::function<void()> hideHoverTip;
    std::function<void(int slot)> showWyxCoreLine;
    std::function<void()> refreshMemoryViews;
    std::function<void()> refreshWatch;
    std::function<void(bool rebuildCallStack)> refreshDebugViews;
    std::function<void()> fillWyxCoreCombo;
    // The user chose an entry of the program combo (the program a load or step acts on).
    std::function<void(int entry)> wyxProgramChosen;
    std::function<void()> pollTraceFifo;
    // Where a stopped Wyx core's program counter is looked up.
    wyx::WyxSourceLookup wyxLookup;

    // The commands other parts carry out: the Kyv and Wyx run control (go, steps, resets, pause,
    // breakpoints, run to cursor, next statement, Wyx load), the link test dialog, the device
    // programmer, and the end of the session through the frame's Start Target.
    std::function<void(CommandId id)> runControl;
    std::function<void()> linkTest;
    std::function<void()> openProgrammer;
    std::function<void()> stopSession;
    // The active source view shows Wyx code.
    std::function<bool()> activeSourceIsWyx;
    // The debugger's state the Debug menu's rules read (step out, run to cursor); none: those
    // commands stay undecided.
    std::function<DebugMenuState()> menuState;
    // Project mode: the build pane's Kyv breakpoints.
    std::function<bool()> projectKyvBreakpointsExist;
    std::function<void()> removeProjectKyvBreakpoints;
};

// The bar's commands: menu and accelerator ids and the bar's own buttons.
namespace DebugBarCommandId {
inline constexpr CommandId StepInto = 32786, StepOver = 32787, Go = 32788, KyvReset = 32789;
inline constexpr CommandId WyxRemoveAllBreakpoints = 32794, DeviceProgram = 32810, ToggleBreakpoint = 32812;
inline constexpr CommandId KyvRemoveAllBreakpoints = 32817, ShowNextStatement = 32839, StepOut = 32841;
inline constexpr CommandId RunToCursor = 32843, LinkTest = 32889;
inline constexpr CommandId RemoveAllKyvButton = 10133, ToggleBreakpointButton = 10134, GoButton = 10135;
inline constexpr CommandId KyvResetButton = 10136, StepOverButton = 10137, StepIntoButton = 10138;
inline constexpr CommandId KyvPause = 10160, RemoveAllWyxProgramBreakpoints = 10330, WyxReset = 10333;
inline constexpr CommandId WyxLoad = 10335;
} // namespace DebugBarCommandId

// A key of the bar's accelerator table as the menus show it.
struct DebugBarAccelerator {
    CommandId id;
    const char* key;
};
const std::vector<DebugBarAccelerator>& DebugBarAccelerators();

struct DebugBarServices {
    IShell& shell;
    PromptIf& prompt;
    TimerHostIf& timers;
};

// The ids of the bar's pages and the controls each rule touches.
namespace DebugBarControlIds {
std::vector<int> KyvPage();
std::vector<int> WyxPage();
std::vector<int> SynthesisPage();
} // namespace DebugBarControlIds

class DebugBarModel;

// The link's callback: a lost link redraws the bar, a wait asks whether ESC was pressed.
class CDbgComIf : public CQorComIf {
public:
    explicit CDbgComIf(DebugBarModel& bar) : bar_(bar) {}
    void OnLinkLost() override;
    bool AbortRequested() override;

private:
    DebugBarModel& bar_;
};

class DebugBarModel {
public:
    enum RunState : int { NoSession = 0, Idle = 1, StepFailed = 2, Running = 3, Halted = 4 };
    static constexpr uint32_t PollTimer = 1;
    static constexpr uint32_t PollInterval = 100;
    static constexpr uint32_t Red = 0x0000FF;
    static constexpr uint32_t Black = 0;
    // Wyx core slot states the bar acts on.
    static constexpr int WyxHalted = 3;
    static constexpr int WyxRunning = 4;
    static constexpr uint32_t WyxBreakHalted = 0x100;
    static constexpr uint16_t WyxAcknowledge = 0x80;
    static constexpr uint32_t NoWyxChipFlags = 0;
    static constexpr int32_t FamilyCxxx = 0xCFFF;

    explicit DebugBarModel(const DebugBarServices& services);
    ~DebugBarModel();
    DebugBarModel(const DebugBarModel&) = delete;
    DebugBarModel& operator=(const DebugBarModel&) = delete;

    DebugBarHooks& Hooks() { return hooks_; }
    // The window that shows the bar; null while there is none (nothing is drawn then).
    void SetView(DebugBarViewIf* view);
    DebugBarViewIf& View() { return *view_; }
    CDbgComIf& ComIf() { return comIf_; }
    wyx::WyxBreakpointStore& Store() { return store_; }

    // The target of the running session (lent by the session; null outside one).
    void SetSession(TargetAccess* access);
    TargetAccess* Session() const { return access_; }
    // The name the link reports for the debug interface's device; empty for none.
    void SetLinkDeviceName(std::string name) { deviceName_ = std::move(name); }

    int GetRunState() const { return runState_; }
    void SetRunState(int state);

    // The bar's flags.
    bool programLoaded = false;
    bool liveArm = false;
    bool kyvRegistersValid = false;
    bool registerBank = false;
    bool stepOutPossible = false;
    bool stopRequested = false;
    bool InPoll() const { return inPoll_; }
    // The device programmer runs: the abort pump leaves the keyboard alone.
    void SetInPoll(bool inPoll) { inPoll_ = inPoll; }
    bool PollArmed() const { return pollArmed_; }
    // Interrupt levels found at the last Kyv break (QORCxxx chips in project mode).
    int InterruptLevel() const { return interruptLevel_; }
    bool InterruptLevelActive(int level) const { return level >= 1 && level <= 3 && levelFlags_[level - 1]; }

    // The core combo's selection (0-15; -1 none).
    int SelectedWyxCore() const { return selectedCore_; }
    void SelectWyxCore(int slot) { selectedCore_ = slot; }

    // The window was created: every page's controls are there, no session runs.
    void OnCreated();
    void ShowPages(bool kyv, bool wyx, bool synthesis);
    void UpdateControlStates(int selectedCore);
    // "COM%u: " + interface name + optional " [Device: %s]" + ": " + text, on the status bar.
    void ShowStatus(const std::string& text);
    std::string StatusText(const std::string& text) const;
    // Sets the text; a shown control is red while its text differs from the one it showed at the
    // last stop, black otherwise (also while either is unknown).
    void SetFieldText(int id, const std::string& text);
    // The core is about to move: what the fields show now is the last stop's, which the values of
    // the next stop are compared with, however often that stop is drawn.
    void RememberStopTexts();
    void ResetDebugState();
    void RefreshDisplay();
    // After a Kyv register field or flag box wrote the target: synthesis slot, Kyv position, the
    // current line (stand-alone), watches and hover tip.
    void RefreshAfterKyvWrite();
    // The Wyx cores' run control the Wyx page's fields and commands use; null while there is none.
    void SetWyxControl(wyx::WyxCoreControl* control) { wyxControl_ = control; }
    wyx::WyxCoreControl* WyxControl() const { return wyxControl_; }
    // The Wyx fixed-point format (5-8) and extended flag of the selected core at the last refresh.
    int CurrentFixedFormat() const { return fixedFormat_; }
    bool ExtendedAccumulators() const { return extendedFormat_; }
    void EndSession();

    // Timer 1 runs (again) and the poll is armed.
    void StartPoll();
    void StopPoll();
    // One tick of timer 1.
    void OnTimer();
    // Ticks that came while a link command was in flight and did nothing.
    int SkippedTicks() const { return skippedTicks_; }

    // A command of the bar (a button's id is taken as its command's); false when it is not the
    // bar's or another command is in flight.
    bool RunCommand(CommandId id);
    // The enable rule of a command; a command without a rule of the bar stays undecided.
    void UpdateCommand(CommandUi& ui);

    // Runs a command that uses the link; false (and nothing run) while another one is in flight.
    bool RunLinkCommand(const std::function<void()>& command);
    bool LinkBusy() const { return linkBusy_; }
    // The abort pump: lets paint and timer events run and answers whether ESC was pressed; false
    // at once while a poll tick runs.
    bool CheckUserAbort(bool quiet);

    // The chip's Wyx core count and family as the project's profile gives them.
    uint32_t ChipFlags() const;
    int32_t ChipFamily() const;
    bool HasWyxCores() const { return (ChipFlags() & 0x3F) != 0; }

private:
    // What a tick does after a Kyv break: ends, asks the Wyx cores, or only checks whether the
    // poll can stop.
    enum class BreakOutcome { EndTick, PollWyxCores, StopCheck };
    BreakOutcome HandleKyvBreak();
    bool RunCommandsAllowed() const;
    bool ActiveSourceIsWyx() const;
    bool WyxCoreSelected() const;
    // Wyx Reset and the load button: a halted Kyv and a core of the chip selected.
    bool WyxCommandsAllowed() const;
    // Wyx Reset, the load button, and Go and the steps while the active source is Wyx code, run
    // on the selected core; false for any other command.
    bool RunWyxCommand(CommandId command);
    bool LinkTestAllowed() const;
    void DeviceProgram();
    void ReadInterruptLevels();
    void PollWyxCores();
    bool AnyWyxCoreRunning() const;
    void RefreshWyxPage();
    void RefreshSynthesisPage();
    void RefreshKyvPage();
    void ShowRegister(int id, uint32_t value, int digits, uint64_t partner = 0);
    // Colours the field by its text against the last stop's.
    void MarkChange(int id);

    DebugBarServices services_;
    DebugBarViewIf* view_;
    DebugBarHooks hooks_;
    CDbgComIf comIf_;
    wyx::WyxBreakpointStore store_;
    TargetAccess* access_ = nullptr;
    wyx::WyxCoreControl* wyxControl_ = nullptr;
    std::string deviceName_;
    int runState_ = NoSession;
    bool inPoll_ = false;
    bool pollArmed_ = false;
    bool linkBusy_ = false;
    int skippedTicks_ = 0;
    int interruptLevel_ = 0;
    bool levelFlags_[3] = {false, false, false};
    int selectedCore_ = -1;
    int fixedFormat_ = 5;
    bool extendedFormat_ = false;
    // The fields' texts as shown, and as they were when the core last started moving.
    std::map<int, std::string> shownTexts_, stopTexts_;
    int stopCore_ = -1;

public:
    // The synthesis engine's current slot (chips without Wyx cores): the slot, two MA1 words,
    // four MA2, MB, MX and MY rows, ALG, IDL, JND and the next slot; UnknownValue until read.
    struct SynthesisSlot {
        int slot = 0;
        uint32_t ma1[2] = {};
        uint32_t ma2[4] = {}, mb[4] = {}, mx[4] = {}, my[4] = {};
        uint32_t alg = 0, next = 0;
        bool idl = false, jnd = false;
    } synthesis;
};

} // namespace qor
