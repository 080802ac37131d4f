// The Wyx cores' run control on the debug bar: the program combo the session start fills, the
// program named by its selection, the bar's hooks and commits reaching the control, the
// selection of a core, and the bar's Wyx commands (Wyx Reset, the load button, Go and the steps
// while the active source is Wyx code) moving a core of the simulated target.
#include "debugviews/DebugBarWyxCores.h"

#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debugviews/support/RecordingBarView.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace qor {
namespace {

TEST(DebugBarWyxCores, ProgramComboAndCoreSelection) {
    test::RecordingShell shell;
    ManualClock clock;
    QueuedTimerHost timers(clock);
    ScriptedPrompt prompt;
    DebugBarModel bar({shell, prompt, timers});
    DebugBarWyxCores cores(bar, prompt);
    EXPECT_EQ(bar.WyxControl(), &cores.Control());
    EXPECT_TRUE(static_cast<bool>(bar.Hooks().updateWyxCoreStates));

    bar.Store().SetProgram("ALGO", "", 0, 0, -1, 0);
    bar.Store().SetProgram("MIX", "", 0, 0, 4, 0x77);
    bar.Store().Slot(1).SetState(wyx::WyxCoreSlot::UnknownProgram);
    cores.Control().FillWyxProgramCombo();
    EXPECT_EQ(cores.ProgramComboText(), "<unassigned>");
    EXPECT_EQ(bar.Store().Slot(1).State(), wyx::WyxCoreSlot::NoProgram);
    cores.SelectProgramEntry(3);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), bar.Store().FindProgram("MIX"));
    cores.SelectProgramEntry(7);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), nullptr);
    // The user's choice in the combo, which the window hands to the bar, names the program the
    // load and the steps take; a choice of nothing names none.
    ASSERT_TRUE(static_cast<bool>(bar.Hooks().wyxProgramChosen));
    bar.Hooks().wyxProgramChosen(2);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), bar.Store().FindProgram("ALGO"));
    bar.Hooks().wyxProgramChosen(-1);
    EXPECT_EQ(cores.Control().FindSelectedWyxProgram(), nullptr);

    // With nothing selected, choosing a core takes slot 0 and its program entry.
    bar.SelectWyxCore(-1);
    bar.Store().Slot(0).AttachProgram(bar.Store().FindProgram("ALGO"), nullptr);
    cores.Control().OnCoreSelChange();
    EXPECT_EQ(bar.SelectedWyxCore(), 0);
    EXPECT_EQ(cores.ProgramComboText(), "ALGO");
}

// A QORC242 halted in its monitor, core #63 (slot 0) holding ALGO and halted at 0x10, the bar
// in a session with the core selected.
class DebugBarWyxCommands : public ::testing::Test {
protected:
    test::HaltedTarget target{"QORC242"};
    test::RecordingShell shell;
    test::RecordingBarView view;
    ManualClock clock;
    QueuedTimerHost timers{clock};
    ScriptedPrompt& prompt = target.sim.Prompt();
    DebugBarModel bar{{shell, prompt, timers}};
    DebugBarWyxCores cores{bar, prompt};
    TargetProfile profile = test::Profile("QORC242");
    bool wyxSource = false;
    std::vector<CommandId> kyvCommands;
    // Each word of ALGO a line of its own; its image the first six words of the binary file.
    struct Positions : wyx::WyxPositionsIf {
        wyx::WyxPosition PositionOf(const std::string&, uint32_t address, bool) const override {
            return {static_cast<int32_t>(address), "algo.wyx", static_cast<int32_t>(address)};
        }
        bool FindImage(const std::string& name, int32_t& offset, int32_t& length) const override {
            offset = 0;
            length = 6;
            return name == "ALGO";
        }
    } positions;

    void SetUp() override {
        ASSERT_TRUE(target.ok);
        shell.modes.debugSessionActive = true;
        shell.target.chipClass = &profile.Cpu();
        bar.SetView(&view);
        bar.SetSession(&target.Access());
        bar.programLoaded = true;
        bar.SetRunState(DebugBarModel::Halted);
        bar.Hooks().activeSourceIsWyx = [this] { return wyxSource; };
        bar.Hooks().runControl = [this](CommandId id) { kyvCommands.push_back(id); };
        bar.Store().SetProgram("ALGO", "", 0, 0, -1, 0);
        cores.Control().SetSession(&target.Access(), wyx::WyxChip{16, true, false, false});
        cores.Control().SetPositions(&positions);
        cores.SetProgramEntries({"<unassigned>", "<unknown>", "ALGO"});
        cores.SelectProgramEntry(2);
        bar.SelectWyxCore(0);
        for (const char* command : {"set-dsp 83F0010 0A0B0C", "set-dsp 83F0011 0D0E0F", "set-dsp 83F0012 0D0E0F",
                                    "set-wyx-status 3F 100", "set-wyx-break 3F E0 1000"})
            ASSERT_EQ(target.Ask(command), "ok") << command;
        wyx::WyxCoreSlot& slot = Slot();
        slot.AttachProgram(bar.Store().FindProgram("ALGO"), &target.Access());
        slot.SetState(wyx::WyxCoreSlot::AtBreak);
        ASSERT_TRUE(slot.ReadRegisters(target.Access()));
        ASSERT_EQ(slot.registers.pc, 0x10u);
    }
    wyx::WyxCoreSlot& Slot() { return bar.Store().Slot(0); }
    bool Enabled(CommandId id) {
        CommandUi ui(id);
        bar.UpdateCommand(ui);
        return ui.EnableDecided() && ui.Enabled();
    }
    // The writes of core #63's control word (word 0 of space 0x8BF), in order.
    std::vector<std::string> ControlWrites() {
        target.sim.Settle();
        std::vector<std::string> writes;
        for (const std::string& line : target.sim.Transcript())
            if (line.rfind("WDsp a=0000 b=08BF", 0) == 0)
                writes.push_back(line);
        return writes;
    }
};

TEST_F(DebugBarWyxCommands, WyxResetHaltsTheSelectedCoreAtItsStart) {
    EXPECT_TRUE(Enabled(DebugBarCommandId::WyxReset));
    prompt.Answer(PromptNo); // "Reload Wyx program?"
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::WyxReset));
    const std::vector<std::string> writes = ControlWrites();
    ASSERT_EQ(writes.size(), 2u) << "held and released";
    EXPECT_NE(writes[0].find("v=004000"), std::string::npos) << writes[0];
    EXPECT_EQ(Slot().State(), wyx::WyxCoreSlot::AtBreak);
    EXPECT_EQ(Slot().registers.pc, 0u);
    EXPECT_TRUE(kyvCommands.empty());
    // Without a core selected, or with the Kyv running, there is nothing to reset.
    bar.SelectWyxCore(-1);
    EXPECT_FALSE(Enabled(DebugBarCommandId::WyxReset));
    bar.SelectWyxCore(0);
    bar.SetRunState(DebugBarModel::Running);
    EXPECT_FALSE(Enabled(DebugBarCommandId::WyxReset));
}

TEST_F(DebugBarWyxCommands, GoAndStepMoveTheCoreWhileWyxCodeIsActive) {
    wyxSource = true;
    ASSERT_TRUE(Enabled(DebugBarCommandId::StepOver));
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::StepOverButton));
    EXPECT_EQ(Slot().registers.pc, 0x11u);
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::StepInto));
    EXPECT_EQ(Slot().registers.pc, 0x12u);
    ASSERT_EQ(target.Ask("set-wyx-stop 3F 14"), "ok");
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::Go));
    EXPECT_EQ(Slot().State(), wyx::WyxCoreSlot::Running);
    EXPECT_TRUE(bar.PollArmed());
    EXPECT_TRUE(kyvCommands.empty()) << "the Kyv stays where it is";
    EXPECT_TRUE(prompt.Messages().empty());

    // Kyv code active: the same commands go to the Kyv run control.
    wyxSource = false;
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::Go));
    EXPECT_EQ(kyvCommands, std::vector<CommandId>{DebugBarCommandId::Go});
}

TEST_F(DebugBarWyxCommands, TheLoadButtonLoadsTheSelectedProgram) {
    // Six 16-bit words of the image: four core words.
    const std::string file = test::ScratchFolder("wyx-load") + "algo.bin";
    test::WriteFileBytes(file, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));
    cores.Control().SetBinaryFile(file);
    EXPECT_TRUE(Enabled(DebugBarCommandId::WyxLoad));
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::WyxLoad));
    EXPECT_EQ(target.Dump("dsp 83F0000 4"), "030201 060504 090807 0C0B0A");
    EXPECT_EQ(Slot().registers.pc, 0u);
}

TEST_F(DebugBarWyxCommands, LinkTestOnlyOnAHaltedQorcxxxWithADialog) {
    int opened = 0;
    EXPECT_FALSE(Enabled(DebugBarCommandId::LinkTest)) << "no dialog to open";
    bar.Hooks().linkTest = [&] {
        ++opened;
        EXPECT_TRUE(bar.LinkBusy());
    };
    EXPECT_TRUE(Enabled(DebugBarCommandId::LinkTest));
    EXPECT_TRUE(bar.RunCommand(DebugBarCommandId::LinkTest));
    EXPECT_EQ(opened, 1);
    bar.SetRunState(DebugBarModel::Running);
    EXPECT_FALSE(Enabled(DebugBarCommandId::LinkTest));
    bar.RunCommand(DebugBarCommandId::LinkTest);
    EXPECT_EQ(opened, 1);
}

// Every command of the bar (its keys, its buttons and the menu commands it carries out), in a
// halted session where its rule lets it run, does something: a Kyv command reaches the Kyv run
// control, a Wyx command the core, the others their dialog or the breakpoints. None ends in
// nothing, and none is refused by its own rule here.
TEST_F(DebugBarWyxCommands, EveryCommandOfTheBarActs) {
    namespace id = DebugBarCommandId;
    bool linkTested = false, programmerOpened = false;
    bar.Hooks().linkTest = [&] { linkTested = true; };
    bar.Hooks().openProgrammer = [&] { programmerOpened = true; };
    bar.Hooks().menuState = [] {
        DebugMenuState state;
        state.sessionActive = state.coreHalted = state.activeView = state.barToggle = true;
        state.steppedIntoListing = true;
        return state;
    };
    std::set<CommandId> commands = {id::RemoveAllKyvButton,
                                    id::ToggleBreakpointButton,
                                    id::GoButton,
                                    id::KyvResetButton,
                                    id::StepOverButton,
                                    id::StepIntoButton,
                                    id::RemoveAllWyxProgramBreakpoints,
                                    id::WyxReset,
                                    id::WyxLoad,
                                    id::DeviceProgram};
    for (const DebugBarAccelerator& key : DebugBarAccelerators())
        commands.insert(key.id);
    for (CommandId command : commands) {
        SCOPED_TRACE(command);
        // Breakpoints to remove, on both kinds of core.
        if (!target.Access().FindBreakpoint(0x410))
            target.Access().AddListingBreakpoint(0x410, 7);
        if (!bar.Store().FindProgram("ALGO")->FindBreakpoint(0x11))
            bar.Store().FindProgram("ALGO")->AddBreakpoint({}, -1, -1, 0x11);
        CommandUi ui(command);
        bar.UpdateCommand(ui);
        EXPECT_TRUE(!ui.EnableDecided() || ui.Enabled());
        kyvCommands.clear();
        linkTested = programmerOpened = false;
        target.sim.Settle();
        const size_t sent = target.sim.Transcript().size();
        const size_t kyvBreakpoints = target.Access().Breakpoints().Items().size();
        const size_t wyxBreakpoints = bar.Store().FindProgram("ALGO")->Breakpoints().size();
        // Wyx Reset: "Reload Wyx program?" No; Device Program: "This will stop debugging" Yes.
        if (command == id::WyxReset || command == id::DeviceProgram)
            prompt.Answer(command == id::WyxReset ? PromptNo : PromptYes);
        EXPECT_TRUE(bar.RunCommand(command));
        target.sim.Settle();
        const bool acted = !kyvCommands.empty() || linkTested || programmerOpened ||
                           target.sim.Transcript().size() != sent ||
                           target.Access().Breakpoints().Items().size() != kyvBreakpoints ||
                           bar.Store().FindProgram("ALGO")->Breakpoints().size() != wyxBreakpoints;
        EXPECT_TRUE(acted);
        // The Kyv and the core stand still for the next command.
        bar.SetRunState(DebugBarModel::Halted);
        Slot().SetState(wyx::WyxCoreSlot::AtBreak);
    }
}

} // namespace
} // namespace qor
