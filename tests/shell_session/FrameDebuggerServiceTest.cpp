// The shell's debugger service over the frame's debug session on the simulated target: a margin
// breakpoint set before Start Target stops the core on Go; the execution position after the stop
// at main; the debug information read and dropped; the COM port, trap and verification commands
// through the frame's command map reaching the windows handed in; the Wyx core slots and
// breakpoints of the debug bar as the views see them.
#include "shell/frame/FrameDebuggerService.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/Numbers.h"
#include "debugviews/CBuildHooks.h"
#include "debugviews/SourceLocations.h"
#include "platform/CommandRouter.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/SessionKeptBreakpoints.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qor {
namespace {

using test::Has;
namespace id = DebugBarCommandId;

constexpr CommandId ComPortCommand = 32876, TrapCommand = 32895, VerifyCommand = 32896;

// The session's rig with the service over it; the windows and the views record what reached them.
struct ServiceRig : test::SessionRig {
    ProgramSymbolDirectory symbols;
    std::unique_ptr<CBuildHooks> buildHooks;
    std::unique_ptr<SourceLocationResolver> locations;
    std::unique_ptr<FrameDebuggerService> service;
    std::vector<std::string> calls;
    int markerRefreshes = 0;
    uint32_t projectFamily = 0;
    std::function<void()> wyxProgramsRegistered;

    int registrations = 0;

    // A project session's start registers the Wyx programs, as the frame has it.
    ServiceRig()
        : SessionRig(true, [this](FrameDebugSessionParts& parts) {
              parts.registerWyxPrograms = [this] {
                  ++registrations;
                  service->RegisterWyxPrograms();
              };
          }) {
        if (!ok)
            return;
        CBuildDebuggerServices services;
        services.listing = listing.get();
        buildHooks = std::make_unique<CBuildHooks>(*debug, services);
        locations =
            std::make_unique<SourceLocationResolver>(SourceLocationServices{shell, *buildHooks, symbols, listingBar});
        FrameDebuggerServiceParts parts(*session, *bar, *debug, *listing, sim.Prompt());
        parts.locations = locations.get();
        parts.debugFiles = [this] {
            return std::optional<DebugFileLocation>(DebugFileLocation{folder + "build/app.hex", folder});
        };
        parts.projectChipFamily = [this] { return projectFamily; };
        parts.selectComPort = [this](int& com, bool& highBaud) {
            calls.push_back("SelectComPort " + std::to_string(com));
            com = 4;
            highBaud = true;
            return true;
        };
        parts.trapConfiguration = [this](TargetAccess* target) {
            calls.push_back(target ? "traps on the target" : "traps");
        };
        parts.verifyFirmware = [this](TargetAccess& target, const MapFileReader&) {
            calls.push_back(target.Halted() ? "verify halted" : "verify");
        };
        parts.placeBreakpointMarkers = [this] { calls.push_back("place breakpoint markers"); };
        parts.refreshDebugMarkers = [this] { ++markerRefreshes; };
        parts.directory = &symbols;
        parts.wyxProgramsRegistered = [this] {
            if (wyxProgramsRegistered)
                wyxProgramsRegistered();
        };
        service = std::make_unique<FrameDebuggerService>(std::move(parts));
    }
    std::string Main() const { return folder + "src/main.s"; }
    bool PollUntilHalted() {
        return test::WaitUntil([this] {
            bar->OnTimer();
            return bar->GetRunState() >= DebugBarModel::Halted;
        });
    }
};

TEST(FrameDebuggerService, ABreakpointToggledBeforeTheStartStopsTheCoreOnGo) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    rig.service->LoadDebugFile();
    ASSERT_TRUE(rig.service->DebugInfoKnowsFile(rig.Main()));

    // The LCALL line of main: the views list the breakpoint and are told to mark it.
    rig.service->ToggleBreakpointAt(rig.Main(), 8, false);
    std::vector<KyvBreakpointMark> marks = rig.service->KyvBreakpoints();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].file, rig.Main());
    EXPECT_EQ(marks[0].sourceLine, 8);
    EXPECT_EQ(marks[0].key, 0x405);
    EXPECT_TRUE(Has(rig.calls, "place breakpoint markers"));
    // A line without code takes none.
    rig.service->ToggleBreakpointAt(rig.Main(), 2, false);
    EXPECT_EQ(rig.service->KyvBreakpoints().size(), 1u);

    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.session->Access()->Breakpoints().Items().size(), 1u);
    EXPECT_EQ(rig.Ip(), 0x403u);
    ASSERT_TRUE(rig.bar->RunCommand(id::Go));
    ASSERT_TRUE(rig.PollUntilHalted()) << ::testing::PrintToString(rig.sim.Transcript());
    EXPECT_EQ(rig.Ip(), 0x405u);
    EXPECT_EQ(rig.session->SourceRun()->CurrentLine(), 8);
    const KyvExecutionPosition at = rig.service->KyvExecution();
    EXPECT_EQ(at.file, rig.Main());
    EXPECT_EQ(at.line, 8);

    // Toggled again on the halted core: gone from the list and from the target's code.
    rig.service->ToggleBreakpointAt(rig.Main(), 8, false);
    EXPECT_TRUE(rig.service->KyvBreakpoints().empty());

    // The breakpoints outlive the session, unarmed.
    rig.service->ToggleBreakpointAt(rig.Main(), 9, false);
    rig.session->StopSession();
    marks = rig.service->KyvBreakpoints();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].sourceLine, 9);
    EXPECT_EQ(rig.session->Breakpoints().Items().front().savedWord, TargetBreakpoint::None);
    EXPECT_TRUE(rig.session->Breakpoints().Items().front().pending);
}

TEST(FrameDebuggerService, TheExecutionPositionFollowsTheStopsAndTheViewsAreToldEachTime) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.service->KyvExecution().line, -1);
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    KyvExecutionPosition at = rig.service->KyvExecution();
    EXPECT_EQ(at.file, rig.Main());
    EXPECT_EQ(at.line, 7);
    const int afterStart = rig.markerRefreshes;
    EXPECT_GE(afterStart, 1);

    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    at = rig.service->KyvExecution();
    EXPECT_EQ(at.line, 8);
    EXPECT_GT(rig.markerRefreshes, afterStart);

    // Moving and removing a breakpoint by its marker's key.
    rig.service->ToggleBreakpointAt(rig.Main(), 9, false);
    ASSERT_EQ(rig.service->KyvBreakpoints().size(), 1u);
    const int key = rig.service->KyvBreakpoints()[0].key;
    rig.service->MoveKyvBreakpoint(key, 12, false);
    EXPECT_EQ(rig.service->KyvBreakpoints()[0].sourceLine, 12);
    rig.service->RemoveKyvBreakpoint(key);
    EXPECT_TRUE(rig.service->KyvBreakpoints().empty());

    const int beforeStop = rig.markerRefreshes;
    rig.session->StopSession();
    at = rig.service->KyvExecution();
    EXPECT_TRUE(at.file.empty());
    EXPECT_EQ(at.line, -1);
    EXPECT_EQ(at.listingLine, -1);
    EXPECT_GT(rig.markerRefreshes, beforeStop);
}

TEST(FrameDebuggerService, TheDebugInformationIsReadAndDropped) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    EXPECT_FALSE(rig.service->DebugInfoKnowsFile(rig.Main()));
    rig.service->LoadDebugFile();
    EXPECT_TRUE(rig.service->DebugInfoKnowsFile(rig.Main()));
    EXPECT_EQ(rig.service->WyxProgramsOfFile(rig.folder + "src/filter.wyx"), std::vector<std::string>{"FILTER"});
    EXPECT_TRUE(rig.service->WyxProgramsOfFile(rig.Main()).empty());

    rig.service->DiscardDebugInfo();
    EXPECT_FALSE(rig.debug->DebugInfoLoaded());
    EXPECT_FALSE(rig.service->DebugInfoKnowsFile(rig.Main()));
    EXPECT_TRUE(rig.debug->Map().Modules().empty());

    // A build that left its map but lost its debug file: the status line says why, nothing is
    // known.
    std::filesystem::remove(rig.folder + "build/app.dbg");
    rig.service->LoadDebugFile();
    EXPECT_FALSE(rig.service->DebugInfoKnowsFile(rig.Main()));
    const std::vector<std::string>& status = rig.sim.Prompt().StatusTexts();
    ASSERT_FALSE(status.empty());
    EXPECT_NE(status.back().find("app.dbg"), std::string::npos) << status.back();

    // A project never built has no map either: nothing is wrong, nothing is said, nothing known.
    std::filesystem::remove(rig.folder + "build/app.mp");
    const size_t said = status.size();
    rig.service->LoadDebugFile();
    EXPECT_FALSE(rig.service->DebugInfoKnowsFile(rig.Main()));
    EXPECT_EQ(status.size(), said) << status.back();
}

// The frame's command map with the service attached after the map was built.
struct CommandsRig {
    FakeBuildService build;
    ProfileSettings settings;
    ScriptedPrompt prompt;
    CommandTarget target;
    CommandRouter router;
    bool projectOpen = true;
    std::unique_ptr<FrameCommands> commands;

    explicit CommandsRig(DebuggerServiceIf& debugger) {
        FrameCommandParts parts(build, settings, prompt);
        parts.projectOpen = [this] { return projectOpen; };
        commands = std::make_unique<FrameCommands>(std::move(parts));
        commands->AddTo(target.Commands());
        router.SetFrame(&target);
        EXPECT_FALSE(router.QueryState(ComPortCommand).enabled);
        commands->AttachDebugger(debugger, target.Commands());
    }
    bool Enabled(CommandId id) { return router.QueryState(id).enabled; }
};

TEST(FrameDebuggerService, TheComPortTrapAndVerifyCommandsReachTheirWindows) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    CommandsRig frame(*rig.service);

    // The COM port window's choice becomes the setting.
    ASSERT_TRUE(frame.Enabled(ComPortCommand));
    frame.settings.com = 2;
    frame.router.Execute(ComPortCommand);
    EXPECT_EQ(frame.settings.com, 4);
    EXPECT_TRUE(frame.commands->LegacyLinkSpeed());
    EXPECT_TRUE(Has(rig.calls, "SelectComPort 2"));

    // Without a session: traps by the project's chip, no verification.
    EXPECT_FALSE(frame.Enabled(TrapCommand));
    rig.projectFamily = TrapChipId;
    EXPECT_TRUE(frame.Enabled(TrapCommand));
    EXPECT_FALSE(frame.Enabled(VerifyCommand));
    frame.router.Execute(TrapCommand);
    EXPECT_TRUE(Has(rig.calls, "traps"));
    rig.service->RunVerifyFirmware();
    EXPECT_FALSE(Has(rig.calls, "verify halted"));

    // A halted session: verification on the target; the QORB620 has no traps.
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    frame.build.sessionActive = true;
    EXPECT_TRUE(rig.service->Target().halted);
    EXPECT_TRUE(rig.service->Target().connected);
    EXPECT_FALSE(frame.Enabled(ComPortCommand));
    EXPECT_FALSE(frame.Enabled(TrapCommand));
    ASSERT_TRUE(frame.Enabled(VerifyCommand));
    frame.router.Execute(VerifyCommand);
    EXPECT_TRUE(Has(rig.calls, "verify halted"));
    rig.service->RunTrapConfiguration();
    EXPECT_TRUE(Has(rig.calls, "traps on the target"));

    rig.session->StopSession();
    EXPECT_FALSE(frame.Enabled(VerifyCommand));
}

TEST(FrameDebuggerService, TheWyxCoreSlotsAndBreakpointsAreTheBarsStore) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    wyx::WyxBreakpointStore& store = rig.bar->Store();
    const std::string source = rig.folder + "src/filter.wyx";
    store.SetProgram("FILTER", source, 0x408, 8, -1, 0);
    wyx::WyxProgram* program = store.FindProgram("FILTER");
    ASSERT_NE(program, nullptr);
    store.Slot(2).AttachProgram(program, nullptr);
    store.Slot(2).registers.sourceFile = source;
    store.Slot(2).registers.sourceLine = 3;
    store.Slot(2).registers.listingLine = 21;
    rig.bar->SelectWyxCore(2);

    const WyxCoreSlots cores = rig.service->WyxCores();
    EXPECT_EQ(cores[2].state, 1);
    EXPECT_EQ(cores[2].program, "FILTER");
    EXPECT_EQ(cores[2].sourceFile, source);
    EXPECT_EQ(cores[2].sourceLine, 3);
    // The listing queries count from 1, the editors from 0.
    EXPECT_EQ(cores[2].listingLine, 20);
    EXPECT_TRUE(cores[0].program.empty());
    EXPECT_EQ(cores[0].listingLine, -1);
    EXPECT_EQ(rig.service->SelectedWyxCore(), 2);

    wyx::StringList files;
    files.Append(source);
    store.ToggleBreakpoint("FILTER", files, 2, 4, 30);
    const std::vector<WyxBreakpointMark> marks = rig.service->WyxBreakpoints();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].program, "FILTER");
    EXPECT_EQ(marks[0].key, 2);
    EXPECT_EQ(marks[0].file, source);
    EXPECT_EQ(marks[0].sourceLine, 4);
    EXPECT_EQ(marks[0].listingLine, 30);
}

TEST(FrameDebuggerService, TheProjectFilesKyvBreakpointsAreTheSessions) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    // Read before the frame attached the session: handed over to it.
    SessionKeptBreakpoints kept;
    kept.AddKyv({rig.Main(), 8, 0x405});
    kept.Attach([&rig]() -> TargetBreakpointList& { return rig.session->Breakpoints(); }, rig.service.get());
    ASSERT_EQ(rig.service->KyvBreakpoints().size(), 1u);
    EXPECT_EQ(rig.service->KyvBreakpoints()[0].key, 0x405);
    kept.ShowKyvMarkers();
    EXPECT_TRUE(Has(rig.calls, "place breakpoint markers"));

    // One set in a margin is saved with the project.
    rig.service->LoadDebugFile();
    rig.service->ToggleBreakpointAt(rig.Main(), 9, false);
    const std::vector<KyvBreakpoint> saved = kept.Kyv();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].file, rig.Main());
    EXPECT_EQ(saved[1].line, 9);
    EXPECT_EQ(saved[1].address, 0x407);

    // A project load starts from none.
    kept.ClearKyv();
    EXPECT_TRUE(rig.service->KyvBreakpoints().empty());
}

TEST(FrameDebuggerService, TheProjectFilesWyxBreakpointsJoinTheStoreOnceItKnowsTheirProgram) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    const std::string filter = rig.folder + "src/filter.wyx";
    test::WriteFileBytes(filter, "; filter\r\n");
    wyx::WyxBreakpointStore& store = rig.bar->Store();
    SessionKeptBreakpoints kept;
    rig.wyxProgramsRegistered = [&kept] { kept.AdoptPendingWyx(); };
    // Read with a project opened before its first build: the store knows no program yet, so
    // both are kept for the next save.
    kept.AddWyx({"FILTER", {filter}, 2, 4, 30});
    kept.AddWyx({"GONE", {rig.folder + "src/gone.wyx"}, 1, 1, 10});
    kept.Attach([&rig]() -> TargetBreakpointList& { return rig.session->Breakpoints(); }, rig.service.get(), &store);
    EXPECT_TRUE(store.Programs().empty());
    EXPECT_EQ(kept.Wyx().size(), 2u);

    // The build names the program: loading its debug information registers it, and the kept
    // breakpoint joins it (a margin toggle on that program now works).
    rig.symbols.AddModule(filter, 0, 0, false, true, "FILTER", 0x408, 8);
    rig.service->LoadDebugFile();
    const wyx::WyxProgram* program = store.FindProgram("FILTER");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->Breakpoints().size(), 1u);
    std::vector<WyxBreakpoint> saved = kept.Wyx();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].program, "FILTER");
    EXPECT_EQ(saved[0].files, std::vector<std::string>{filter});
    EXPECT_EQ(saved[0].address, 2);
    EXPECT_EQ(saved[0].line, 4);
    EXPECT_EQ(saved[0].savedWord, 30);
    EXPECT_EQ(saved[1].program, "GONE");

    // A record of a known program goes straight to the store; an unusable one is dropped.
    EXPECT_TRUE(kept.AddWyx({"filter", {filter}, 5, 6, 31}));
    EXPECT_FALSE(kept.AddWyx({"FILTER", {filter}, UnknownValueSigned, 6, 31}));
    EXPECT_EQ(program->Breakpoints().size(), 2u);
    EXPECT_EQ(kept.Wyx().size(), 3u);

    // A project load starts from none.
    kept.ClearWyx();
    EXPECT_TRUE(store.Programs().empty());
    EXPECT_TRUE(kept.Wyx().empty());
}

TEST(FrameDebuggerService, AProjectSessionStartRegistersTheBuildsWyxPrograms) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    const std::string filter = rig.folder + "src/filter.wyx";
    test::WriteFileBytes(filter, "; filter\r\n");
    rig.symbols.AddModule(filter, 0, 0, false, true, "FILTER", 0x408, 8);
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_NE(rig.bar->Store().FindProgram("FILTER"), nullptr);
    // Once per start: each registration reads the whole symbol directory again.
    EXPECT_EQ(rig.registrations, 1);
    rig.session->StopSession();
}

TEST(FrameDebuggerService, WithoutATraceThereAreNoTraceStatements) {
    ServiceRig rig;
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.service->TraceStatementCount(), 0);
    EXPECT_FALSE(rig.service->TraceStatementEnabled(0));
    rig.service->SetTraceStatementEnabled(0, true);
    rig.service->GoToTraceStatementSource(0);
    EXPECT_TRUE(rig.calls.empty());
}

} // namespace
} // namespace qor
