// The frame's debug session on the simulated target with the debug engine's app fixture
// project copied to a scratch folder, for the tests of the session and of what the frame builds
// over it.
#pragma once
#include "build/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/listing/CStep.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarModel.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "project/ProjectConfiguration.h"
#include "shell/FrameDebugSession.h"
#include "shell/ProjectSessionSettings.h"
#include "tests/build/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/debug/support/ParsedProfile.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

// The frame's parts around a session: the simulated chip on COM11, the debugger views' shell
// with one source view that shows whatever the session opens, the bar and the build pane's
// debug information with its listing queries.
struct SessionRig {
    LinkOnKyvSim sim;
    RecordingShell shell;
    RecordingView view;
    ManualClock barClock;
    QueuedTimerHost timers{barClock};
    MonotonicClock clock;
    ComPortOpener opener{nullptr};
    LineDatabase lines;
    std::unique_ptr<CBuild> debug;
    FakeDebugBar listingBar;
    ScriptedChooser chooser;
    RecordingDocuments documents;
    std::unique_ptr<CStep> listing;
    std::unique_ptr<DebugBarModel> bar;
    std::unique_ptr<FrameDebugSession> session;
    FrameSessionSetup setup;
    std::string folder;
    int endRequests = 0;
    // The debug views' refreshes (with the stack or not) and the functions the selector showed.
    std::vector<bool> refreshes;
    std::vector<std::string> functionsSelected;
    bool ok = false;

    explicit SessionRig(bool project) {
        std::string error;
        ok = sim.StartTarget({"--board", "cboard", "--chip", "QORB620", "--banks", "3"}, error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        folder = ScratchFolder("frame-session") + "app/";
        std::filesystem::copy(QOR_DEBUG_FIXTURES "/app", folder, std::filesystem::copy_options::recursive);
        debug = std::make_unique<CBuild>(sim.Prompt(), lines);
        listing = std::make_unique<CStep>(lines, CStepServices{*debug, listingBar, chooser, documents});
        debug->SetListingTableReader(listing.get());
        shell.modes.projectMode = project;
        shell.modes.projectValid = project;
        shell.modes.debugSessionActive = true;
        shell.folders.projectFolder = folder;
        shell.activeView = &view;
        bar = std::make_unique<DebugBarModel>(DebugBarServices{shell, sim.Prompt(), timers});

        setup.kyv.port = LinkOnKyvSim::PortNumber;
        setup.kyv.profile = Profile("QORB620");
        setup.kyv.projectMode = project;
        ProjectConfiguration config;
        config.Profile = setup.kyv.profile;
        config.XdataStack = 0x2000;
        setup.start = ProjectSessionSettings(config, folder + "build/app.hex", folder, TrapSettings{});

        FrameDebugSessionParts parts(*bar, shell, sim.Prompt(), clock, timers, opener, *debug, *listing);
        parts.openDocument = [this](const std::string& path) {
            view.path = path;
            return true;
        };
        parts.setup = [this] { return std::optional<FrameSessionSetup>(setup); };
        parts.endSession = [this] { ++endRequests; };
        parts.refreshDebugViews = [this](bool withStack) { refreshes.push_back(withStack); };
        parts.selectFunction = [this](const std::string& name) { functionsSelected.push_back(name); };
        session = std::make_unique<FrameDebugSession>(std::move(parts));
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& shown : sim.Prompt().Messages())
            texts.push_back(shown.text);
        return texts;
    }
    bool TranscriptHas(const std::string& text) const {
        const auto lines = sim.Transcript();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    uint32_t Ip() { return session->Access()->GetCoreRegister(CoreRegister::IP); }
};

} // namespace qor::test
