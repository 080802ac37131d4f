// The frame's debug session on the simulated target: Start Target with the app fixture project
// loads it and runs to main, the debug bar's commands reach the session's run control and step
// by source line, and the end takes the bar's target and hooks away again; a port that does not
// open starts nothing; without a project the chip is linked on its own. The project's settings
// as the session reads them.
#include "shell/frame/FrameDebugSession.h"
#include "common/Key128.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/session/SessionKeyCheck.h"
#include "project/ProjectFileList.h"
#include "shell/frame/ProjectSessionSettings.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qor {
namespace {

using test::Has;
using test::LinkOnKyvSim;
using test::SessionRig;
namespace id = DebugBarCommandId;

TEST(FrameDebugSession, StartTargetRunsTheProjectToMainAndTheBarStepsBySourceLine) {
    SessionRig rig(true);
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.session->StartSession())
        << ::testing::PrintToString(rig.Messages()) << ::testing::PrintToString(rig.sim.Transcript());
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    EXPECT_TRUE(rig.TranscriptHas("start=0400 stop=0403 trap"));
    // The bar works on the session's target: halted in the loaded application at main.
    EXPECT_EQ(rig.bar->Session(), rig.session->Access());
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    EXPECT_TRUE(rig.bar->programLoaded);
    EXPECT_EQ(rig.view.path, rig.folder + "src/main.s");
    EXPECT_TRUE(Has(rig.view.calls, "ShowExecutionLine 7 23")) << ::testing::PrintToString(rig.view.calls);
    ASSERT_TRUE(rig.bar->Hooks().menuState);
    EXPECT_TRUE(rig.bar->Hooks().menuState().sessionActive);
    EXPECT_TRUE(rig.bar->Hooks().menuState().coreHalted);

    // F10 from the bar: the source-level step over the line, the marker on the next line.
    rig.view.calls.clear();
    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    EXPECT_EQ(rig.Ip(), 0x405u);
    EXPECT_EQ(rig.session->SourceRun()->CurrentLine(), 8);
    EXPECT_TRUE(Has(rig.view.calls, "ShowExecutionLine 8 23")) << ::testing::PrintToString(rig.view.calls);
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    // The fixture's start-up never sets the XDATA stack pointer: the stack check after the halt
    // says so, once while it stays out of range.
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"XDATA Stack Out Of Range!"});
    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    EXPECT_EQ(rig.Ip(), 0x407u);
    EXPECT_EQ(rig.session->SourceRun()->CurrentLine(), 9);
    EXPECT_EQ(rig.Messages().size(), 1u);

    // The bar's stop (before the device programmer) is Start Target's toggle, at once.
    ASSERT_TRUE(rig.bar->Hooks().stopSession);
    rig.bar->Hooks().stopSession();
    EXPECT_EQ(rig.endRequests, 1);

    rig.session->StopSession();
    EXPECT_FALSE(rig.session->Active());
    EXPECT_EQ(rig.bar->Session(), nullptr);
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::NoSession);
    EXPECT_FALSE(rig.bar->programLoaded);
    EXPECT_FALSE(rig.bar->Hooks().runControl);
    EXPECT_FALSE(rig.bar->Hooks().waitKyvBreak);
    EXPECT_FALSE(rig.bar->Hooks().stopSession);
    EXPECT_TRUE(Has(rig.shell.calls, "ClearIpMarkers"));
    // A bar command after the end reaches nothing.
    rig.bar->RunCommand(id::StepOver);
    EXPECT_EQ(rig.endRequests, 1);
}

// A project without C sources keeps no XDATA stack: its stack pointer is never checked, and its
// call stack says that it is not unwound.
TEST(FrameDebugSession, AnAssemblerProjectStepsWithoutTheXdataStackCheck) {
    SessionRig rig(true);
    ASSERT_TRUE(rig.ok);
    rig.setup.assemblerProject = true;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    EXPECT_EQ(rig.Ip(), 0x405u);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    rig.session->RebuildCallStack();
    ASSERT_EQ(rig.session->CallStack().Frames().size(), 1u);
    EXPECT_EQ(rig.session->CallStack().Frames()[0].function, "Assembler Project not supported");
}

// Kyv Reset with "Reload Kyv program? Yes" loads the application and runs to main again: the
// position the views mark is main's line again, not the one the last step reached.
TEST(FrameDebugSession, KyvResetWithAReloadMarksMainAgain) {
    SessionRig rig(true);
    ASSERT_TRUE(rig.ok);
    rig.setup.assemblerProject = true;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    ASSERT_NE(rig.session->SourceRun(), nullptr);
    const std::string mainFile = rig.session->SourceRun()->CurrentFile();
    const int32_t mainLine = rig.session->SourceRun()->CurrentLine();
    ASSERT_GE(mainLine, 0);
    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    ASSERT_NE(rig.session->SourceRun()->CurrentLine(), mainLine);
    rig.sim.Prompt().Answer(PromptYes); // "Reload Kyv program?"
    ASSERT_TRUE(rig.bar->RunCommand(id::KyvReset));
    EXPECT_EQ(rig.session->SourceRun()->CurrentFile(), mainFile);
    EXPECT_EQ(rig.session->SourceRun()->CurrentLine(), mainLine) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.Ip(), 0x403u) << "at main";
}

TEST(FrameDebugSession, APortThatDoesNotOpenStartsNothing) {
    SessionRig rig(true);
    ASSERT_TRUE(rig.ok);
    constexpr unsigned missingPort = 12;
    setenv("QOR_COMPORT_12", "/nonexistent/qor-port", 1);
    rig.setup.kyv.port = missingPort;
    EXPECT_FALSE(rig.session->StartSession());
    unsetenv("QOR_COMPORT_12");
    EXPECT_FALSE(rig.session->Active());
    EXPECT_EQ(rig.bar->Session(), nullptr);
    EXPECT_FALSE(rig.bar->Hooks().runControl);
    EXPECT_FALSE(rig.bar->programLoaded);
    // The failed start is undone by Start Target itself, not asked for again.
    rig.timers.Pump();
    EXPECT_EQ(rig.endRequests, 0);
}

TEST(FrameDebugSession, WithoutAProjectTheChipIsLinkedOnItsOwn) {
    SessionRig rig(false);
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    EXPECT_FALSE(rig.bar->programLoaded);
    EXPECT_FALSE(rig.TranscriptHas("WrBlock"));
    ASSERT_TRUE(rig.bar->Hooks().runControl);
    // A stand-alone session steps by instruction.
    const uint32_t before = rig.Ip();
    ASSERT_TRUE(rig.bar->RunCommand(id::StepInto));
    EXPECT_NE(rig.Ip(), before);
    rig.session->StopSession();
    EXPECT_EQ(rig.bar->Session(), nullptr);
}

TEST(FrameDebugSession, WithoutAProjectTheOpenListingsProgramIsLoadedOnceTheStartSettled) {
    SessionRig rig(false);
    ASSERT_TRUE(rig.ok);
    std::string bytes;
    for (uint16_t i = 0; i < 0x410; ++i) {
        const uint16_t word = static_cast<uint16_t>(i * 7 + 0x1234);
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    test::WriteFileBytes(rig.folder + "prog.bin", bytes);
    rig.setup.kyv.listingPath = rig.folder + "prog.lis";
    int markerRefreshes = 0;
    rig.session->viewMarkersChanged = [&] { ++markerRefreshes; };
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_FALSE(rig.TranscriptHas("WrBlock"));
    markerRefreshes = 0;
    rig.timers.Pump();
    EXPECT_TRUE(rig.TranscriptHas("WrBlock lo=0000 hi=0000 n="));
    EXPECT_TRUE(rig.bar->programLoaded) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    // The views mark where the loaded program stands, as after a step.
    EXPECT_GT(markerRefreshes, 0);
    rig.session->StopSession();
    EXPECT_FALSE(rig.bar->programLoaded);
}

TEST(FrameDebugSession, TheProjectsSettingsAsTheSessionReadsThem) {
    ProjectConfiguration config;
    config.Profile = test::Profile("QORB620");
    config.XdataStack = 0x3000;
    config.StackSize = 0x200;
    config.IramStackLimit = 0x40;
    config.TraceEnabled = 1;
    struct Case {
        const char* keyText;
        bool bySize;
        bool keyRead;
    };
    for (const Case& c : {Case{"", false, false}, Case{"0011-2233-4455-6677-8899-AABB-CCDD-EEFF", true, true},
                          Case{"0011-22zz", false, false}}) {
        SCOPED_TRACE(c.keyText);
        config.AesKeyText = c.keyText;
        config.StackBySize = c.bySize ? 1 : 0;
        const DebugSessionSettings s = ProjectSessionSettings(config, "/p/build/app.hex", "/p/", TrapSettings{});
        EXPECT_EQ(s.files.imagePath, "/p/build/app.hex");
        EXPECT_EQ(s.files.projectFolder, "/p/");
        EXPECT_EQ(s.xdataStackByTopAndSize, c.bySize);
        EXPECT_EQ(s.xdataStackTop, 0x3000u);
        EXPECT_EQ(s.xdataStackSize, 0x200u);
        EXPECT_EQ(s.xdataStackBottom, 0x3000u);
        EXPECT_EQ(s.iramStackGuard, 0x40u);
        EXPECT_TRUE(s.traceActive);
        Key128 key;
        SessionKey expected{};
        if (c.keyRead && key.Parse(c.keyText))
            expected = SessionKeyFromBytes(key.Bytes());
        EXPECT_EQ(s.aesKey, expected);
        EXPECT_EQ(s.aesKey != SessionKey{}, c.keyRead);
    }
}

// The stack the link placed is the one of the image being loaded, as its map names it: a project
// reopened (or built headless) has in its configuration only the top the user entered, which
// would make every halt report the stack out of range. Without those lines in the map (or
// without a map) the configuration's top stays.
TEST(FrameDebugSession, TheStackTopComesFromTheMapOfTheImage) {
    const std::string folder = test::ScratchFolder("stack-top");
    ProjectConfiguration config;
    config.Profile = test::Profile("QORC231");
    config.XdataStack = 0x3000;
    config.StackBySize = 1;
    config.StackSize = 0x200;
    const std::string image = folder + "app.hex";
    EXPECT_EQ(ProjectSessionSettings(config, image, folder, TrapSettings{}).xdataStackTop, 0x3000u);
    test::WriteFileBytes(folder + "app.mp", "__xsph = 0008\r\n__xspl = 7E40\r\nXDATAPAGE = 0008\r\n");
    const DebugSessionSettings s = ProjectSessionSettings(config, image, folder, TrapSettings{});
    EXPECT_EQ(s.xdataStackTop, 0x00087E40u);
    EXPECT_EQ(s.xdataStackSize, 0x200u);
    test::WriteFileBytes(folder + "app.mp", "XDATAPAGE = 0008\r\n");
    EXPECT_EQ(ProjectSessionSettings(config, image, folder, TrapSettings{}).xdataStackTop, 0x3000u);
}

// A project builds C code when it holds a C source that it does not leave out; headers,
// assembler sources and libraries do not count.
TEST(FrameDebugSession, AProjectWithoutCSourcesIsAnAssemblerProject) {
    ProjectFileList files;
    for (const char* path : {"/p/main.s", "/p/defs.h", "/p/lib.a"})
        files.Insert(path, false, 0);
    EXPECT_FALSE(ProjectHasCSources(files));
    files.Insert("/p/app.c", true, 0);
    EXPECT_FALSE(ProjectHasCSources(files)); // left out of the build
    files.SetIgnored("/p/app.c", false);
    EXPECT_TRUE(ProjectHasCSources(files));
}

} // namespace
} // namespace qor
