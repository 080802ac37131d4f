// The frame's debug session on the simulated target with the debug engine's app fixture
// project copied to a scratch folder, for the tests of the session and of what the frame builds
// over it (the debugger service, the trace capture, the call stack).
#pragma once
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarModel.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "project/ProjectConfiguration.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/ProjectSessionSettings.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor::test {

inline bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The record's checksum again after its data changed.
inline std::string HexRecordWithChecksum(std::string record) {
    unsigned sum = 0;
    for (size_t i = 1; i + 2 < record.size(); i += 2)
        sum += static_cast<unsigned>(std::stoul(record.substr(i, 2), nullptr, 16));
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    record.replace(record.size() - 2, 2, checksum);
    return record;
}

// main (0x403-0x407) and lib_scale (0x410-0x411) as functions of the debug file, and the two
// long IRAM calls (0xD0CF at 0x400 and 0x405) as long XDATA calls (0xC24C), as C code has them.
inline void MakeCFunctions(const std::string& folder) {
    std::string dbg = test::ReadFileBytes(folder + "build/app.dbg");
    ReplaceOnce(dbg, "DEFGLOBAL main 0403 $", "FUNC main 0403 fv");
    ReplaceOnce(dbg, "LINE 10 0407", "LINE 10 0407\nFUNCEND 0407");
    ReplaceOnce(dbg, "DEFGLOBAL lib_scale 0410 $", "FUNC lib_scale 0410 fv");
    ReplaceOnce(dbg, "LINE 6 0411", "LINE 6 0411\nFUNCEND 0411");
    test::WriteFileBytes(folder + "build/app.dbg", dbg);

    std::string hex = test::ReadFileBytes(folder + "build/app.hex");
    const std::string record = hex.substr(0, hex.find_first_of("\r\n"));
    std::string changed = record;
    // Data bytes start at character 9; words 0x400 and 0x405 are the first and sixth.
    for (size_t word : {0u, 5u}) {
        ASSERT_EQ(changed.substr(9 + word * 4, 4), "CFD0");
        changed.replace(9 + word * 4, 4, "4CC2");
    }
    ReplaceOnce(hex, record, HexRecordWithChecksum(changed));
    test::WriteFileBytes(folder + "build/app.hex", hex);
}

// The simulated chip a rig starts and the scratch folder the app fixture is copied to.
struct SessionRigTarget {
    std::vector<std::string> simArgs{"--board", "cboard", "--chip", "QORB620", "--banks", "3"};
    std::string scratchName = "frame-session";
    // The debug engine's fixture project and its chip; its image is build/<project>.hex.
    std::string project = "app";
    std::string chip = "QORB620";
};

// The frame's parts around a session: the simulated chip on COM11, the debugger views' shell
// with one source view that shows whatever the session opens, the bar and the build pane's
// debug information with its listing queries. `connect` adds to the session's parts (the
// trace's hooks) before the session is made. The session reads `setup` at each start, so a
// test may change it after construction.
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

    explicit SessionRig(bool project, const std::function<void(FrameDebugSessionParts&)>& connect = {},
                        const SessionRigTarget& target = {}) {
        std::string error;
        ok = sim.StartTarget(target.simArgs, error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        folder = ScratchFolder(target.scratchName) + target.project + "/";
        std::filesystem::copy(QOR_DEBUG_FIXTURES "/" + target.project, folder,
                              std::filesystem::copy_options::recursive);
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
        setup.kyv.profile = Profile(target.chip);
        setup.kyv.projectMode = project;
        ProjectConfiguration config;
        config.Profile = setup.kyv.profile;
        config.XdataStack = 0x2000;
        setup.start =
            ProjectSessionSettings(config, folder + "build/" + target.project + ".hex", folder, TrapSettings{});
        setup.start.xdataStackSize = 0x400;

        FrameDebugSessionParts parts(*bar, shell, sim.Prompt(), clock, timers, opener, *debug, *listing);
        parts.openDocument = [this](const std::string& path) {
            view.path = path;
            return true;
        };
        parts.setup = [this] { return std::optional<FrameSessionSetup>(setup); };
        parts.endSession = [this] { ++endRequests; };
        parts.refreshDebugViews = [this](bool withStack) { refreshes.push_back(withStack); };
        parts.selectFunction = [this](const std::string& name) { functionsSelected.push_back(name); };
        if (connect)
            connect(parts);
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
    // After MakeCFunctions: lib_scale's frame at XDATA 0x1F00 (called from main at 0x405) and
    // main's at 0x1F10 (called at 0x400), as the next stop will show them: BP, XSPH and XSPL
    // (registers 0x12, 0x11, 0x10), then each frame's caller BP and return address.
    bool PushCFrames() {
        // The frames are scripted: the target stops without running the words between.
        for (const char* command : {"core sweep", "set-reg 12 1F00", "set-reg 11 0", "set-reg 10 1F00",
                                    "set-mem 1F00 1F10 0407", "set-mem 1F10 1F20 0402"})
            if (sim.Control().Ask(command) != "ok")
                return false;
        return true;
    }
    uint32_t Ip() { return session->Access()->GetCoreRegister(CoreRegister::IP); }
};

} // namespace qor::test
