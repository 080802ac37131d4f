// The frame's debug session with the real debug bar window on the simulated chip: Start Target
// on the app fixture project runs it to main, F10 twice from the bar steps it by source line
// with the execution marker following, and a picture of the bar is taken.
#include "WxTestApp.h"

#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "debug/session/KyvSourceRunControl.h"
#include "platform/ComPortOpener.h"
#include "platform/wx/WxScreenshot.h"
#include "project/ProjectConfiguration.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/ProjectSessionSettings.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/debugviews_wx/support/DebugBarWindow.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <wx/textctrl.h>

using namespace qor;

namespace {

TEST(DebugSessionGui, StartTargetRunsToMainAndF10StepsWithTheBarShown) {
    QOR_REQUIRE_WX();
    // The simulated chip is the same type as the bar window below, whose profile goes to both the
    // link setup and the project configuration.
    test::LinkOnKyvSim sim;
    std::string error;
    ASSERT_TRUE(sim.StartTarget({"--board", "cboard", "--chip", "QORB620", "--banks", "3"}, error)) << error;
    // The test works on a scratch copy of the fixture. The folder keeps its trailing slash because
    // later paths are made by plain concatenation, such as folder + "src/main.s".
    const std::string folder = test::ScratchFolder("session-gui") + "app/";
    std::filesystem::copy(QOR_DEBUG_FIXTURES "/app", folder, std::filesystem::copy_options::recursive);

    test::DebugBarWindow window("QORB620", "Qorlan debug session");
    ASSERT_TRUE(window.parsed);
    test::RecordingView view;
    window.shell.modes.projectMode = true;
    window.shell.modes.projectValid = true;
    window.shell.modes.debugSessionActive = true;
    window.shell.folders.projectFolder = folder;
    window.shell.activeView = &view;
    LineDatabase lines;
    CBuild debug(window.prompt, lines);
    test::FakeDebugBar listingBar;
    test::ScriptedChooser chooser;
    test::RecordingDocuments documents;
    CStep listing(lines, CStepServices{debug, listingBar, chooser, documents});
    // CStep is built over debug and debug reads its listing table through CStep, so this half of
    // the link can only be set once both exist.
    debug.SetListingTableReader(&listing);
    MonotonicClock clock;
    ComPortOpener opener(nullptr);

    FrameSessionSetup setup;
    setup.kyv.port = test::LinkOnKyvSim::PortNumber;
    setup.kyv.profile = window.profile;
    setup.kyv.projectMode = true;
    ProjectConfiguration config;
    config.Profile = window.profile;
    config.XdataStack = 0x2000;
    setup.start = ProjectSessionSettings(config, folder + "build/app.hex", folder, TrapSettings{});
    FrameDebugSessionParts parts(*window.model, window.shell, window.prompt, clock, window.timers, opener, debug,
                                 listing);
    // Opening a document only records its path in the view and reports success, which is what the
    // check for main.s after the start reads.
    parts.openDocument = [&view](const std::string& path) {
        view.path = path;
        return true;
    };
    // The lambda holds setup by reference and returns a copy on each call, so setup must outlive
    // the session.
    parts.setup = [&setup] { return std::optional<FrameSessionSetup>(setup); };
    FrameDebugSession session(std::move(parts));
    window.frame->Show();
    test::SettleWx(100);

    ASSERT_TRUE(session.StartSession());
    EXPECT_EQ(view.path, folder + "src/main.s");
    // Lines count from 0 here, so 7 is the eighth line of main.s.
    EXPECT_EQ(session.SourceRun()->CurrentLine(), 7);
    DebugBarModel& bar = *window.model;
    // The line is checked straight after each command, with no waiting, so a step has to be
    // complete when RunCommand returns.
    for (int32_t line : {8, 9}) {
        ASSERT_TRUE(bar.RunCommand(DebugBarCommandId::StepOver));
        EXPECT_EQ(session.SourceRun()->CurrentLine(), line);
        // The view's calls pile up over the run, so the marker call is looked for anywhere among
        // them; the first pass wants "ShowExecutionLine 8 23".
        EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), "ShowExecutionLine " + std::to_string(line) + " 23"),
                  view.calls.end());
    }
    EXPECT_EQ(bar.GetRunState(), DebugBarModel::Halted);
    // The bar is refreshed by hand and events are then let through, so that the window's controls
    // show the halted state before they are read.
    bar.UpdateControlStates(0);
    test::SettleWx(300);
    EXPECT_TRUE(window.bar->Control(10101)->IsEnabled());
    // The bar's IP field shows where the steps left the core.
    auto* ip = dynamic_cast<wxTextCtrl*>(window.bar->Control(10102));
    // The cast gives null for a missing control or one of another type, and the test must end here
    // before GetValue uses it.
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->GetValue(), "0407");
    EXPECT_TRUE(SaveWindowScreenshot(window.frame, test::ScratchRoot() + "debug-session.png", error)) << error;

    // The session ends while the bar's window still exists; wx delays the destruction of a
    // top-level window, hence the settling after Destroy.
    session.StopSession();
    EXPECT_EQ(bar.GetRunState(), DebugBarModel::NoSession);
    window.frame->Destroy();
    test::SettleWx(50);
}

} // namespace
